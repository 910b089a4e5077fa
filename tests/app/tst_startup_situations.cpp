/*
 * Drives the real AppLauncher through failing start-ups, each built by the Pc helper from a
 * Keyring, Database and LogFolder choice plus an optional seed password. Pc fills a temporary
 * folder with a database folder, a log base that LOCALAPPDATA is pointed at, and a victim file. It
 * also fills an in-memory secure store with the database key in a good or a spoiled form. Each row
 * checks the StartupErrorPage's explanation and labels, whether the log ends with a matching
 * STARTUP FAILURE entry, and that the key, the database bytes and the victim are unchanged. A
 * second test shows that the next start completes a start that failed for want of a password.
 */
#include "app/app_launcher.h"
#include "app/startup_error_page.h"
#include "app/startup_log.h"
#include "app/virav_app.h"
#include "core/security/keychain_secure_store.h"
#include "core/state/state.h"
#include "data/database/app_database.h"
#include "data/database/key_service.h"
#include "data/repositories/auth_repository.h"
#include "features/common/app_database_provider.h"
#include "scoped_environment.h"
#include "startup_log_reader.h"
#include "support/await_future.h"
#include "support/memory_secure_store.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>
#include <unistd.h>

using namespace virav;
using namespace std::chrono_literals;

namespace {

const QString kStoredKey = QStringLiteral("q0Zb3_x-Yk2WvN8tL5rP1sD7fH9jK4mC6gE2aB0uT3o");
const QString kPassword = QStringLiteral("abcd1234");

// How the secure store behaves: working, unreachable for want of a session bus, never answering,
// refusing reads as locked, or holding a key that is not Base64 or is too short.
enum class Keyring { Working, NoSessionBus, NeverAnswers, Refuses, KeyNotBase64, KeyTooShort };
// What is at the database path before the start: nothing, a seeded database, a schema without
// accounts, plain text, or a folder the database cannot be written to.
enum class Database { None, Seeded, HalfMade, Garbage, ReadOnlyFolder };
// How the log's ViRAV folder is prepared: left to logStartup, owned by another uid, a symbolic
// link to the temporary folder, or holding a log file that links to the victim.
enum class LogFolder { Ours, OwnedBySomeoneElse, SymbolicLink, LogIsSymbolicLink };

// Returns an empty array when the file cannot be opened, so a missing database compares equal to
// another missing one.
QByteArray contents(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// True only when the file opens and every byte is written.
bool writeFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// One PC as the start-up finds it: a secure store, a database folder, a log folder, each in the
// state the test row asks for.
struct Pc {
    // Holds every file of the situation and is removed with the Pc.
    QTemporaryDir dir;
    test::MemorySecureStore memoryStore;
    // Used only for NoSessionBus, where the real keychain has to fail to reach the bus.
    KeychainSecureStore keychainStore;
    Keyring keyring = Keyring::Working;
    std::optional<QString> seedPassword = kPassword;

    QString databaseFolder() const { return dir.filePath(QStringLiteral("data")); }
    QString databasePath() const { return databaseFolder() + QStringLiteral("/virav.db"); }
    QString logBase() const { return dir.filePath(QStringLiteral("log")); }
    QString victim() const { return dir.filePath(QStringLiteral("victim.txt")); }

    // The key text the keyring holds: the good one, or one that someone or something spoiled.
    QString storedKey() const
    {
        switch (keyring) {
        case Keyring::KeyNotBase64:
            // Puts '*', a character outside the Base64 alphabet, in place of one character.
            return QString(kStoredKey).replace(10, 1, QLatin1Char('*'));
        case Keyring::KeyTooShort:
            return kStoredKey.left(20);  // 15 bytes
        default:
            return kStoredKey;
        }
    }

    SecureStore& store()
    {
        // Every keyring situation except NoSessionBus uses the in-memory store, whose behaviour
        // prepare() sets up.
        return keyring == Keyring::NoSessionBus ? static_cast<SecureStore&>(keychainStore) : memoryStore;
    }

    StartupSequence::Options options() const
    {
        // seedPassword returns the copy captured at this call, so a later change to the member
        // only takes effect through a new options() call.
        return {.makeDatabase = [path = databasePath()] { return std::make_shared<AppDatabase>(path); },
                .seedPassword = [password = seedPassword] { return password; },
                // Short only where the wait is the situation: making a new file takes its time.
                .stepTimeout = keyring == Keyring::NeverAnswers ? 500ms : startup::kStepTimeout};
    }

    // False when this machine cannot set the situation up (an owner change needs root).
    bool prepare(Database database, LogFolder log)
    {
        // The key entry is written before any failure is switched on, so the store holds the
        // expected text even when reads fail or never answer.
        memoryStore.setEntry(KeyService::entryName(), storedKey());
        if (keyring == Keyring::NeverAnswers)
            memoryStore.setUnanswered();
        if (keyring == Keyring::Refuses)
            memoryStore.setFailing(test::MemorySecureStore::Operation::Read, true, SecureStoreError::Reason::Locked);
        // Creates both folders and the victim for every row; LogFolder::Ours then leaves the ViRAV
        // folder for logStartup to make inside logBase.
        if (!QDir().mkpath(databaseFolder()) || !QDir().mkpath(logBase()) || !writeFile(victim(), "victim\n"))
            return false;
        return prepareDatabase(database) && prepareLog(log);
    }

    bool prepareDatabase(Database database)
    {
        switch (database) {
        case Database::None:
            return true;
        case Database::Seeded:
        case Database::HalfMade: {
            // Seeded runs ensureSeeded with kPassword, which creates the account; HalfMade only
            // runs an empty job on the database.
            AppDatabase db(databasePath());
            if (database == Database::Seeded)
                test::await(AuthRepository(db, [] { return std::optional(kPassword); }).ensureSeeded());
            else
                db.runAndWait([](SqlConnection&) {});  // opened: the schema without any account
            return true;
        }
        case Database::Garbage:
            // Forty copies of one plain-text line, so the file is neither empty nor a database.
            return writeFile(databasePath(),
                             QByteArray("These are the minutes of a meeting, not a database.\n").repeated(40));
        case Database::ReadOnlyFolder:
            // Root writes into a read-only folder all the same; where the folder is a file it cannot.
            if (::geteuid() == 0)
                return QDir(databaseFolder()).removeRecursively() && writeFile(databaseFolder(), "not a folder");
            // Leaves the owner read and execute only, so no database file can be created inside.
            // situation() gives write permission back at its end.
            return QFile::setPermissions(databaseFolder(), QFileDevice::ReadOwner | QFileDevice::ExeOwner);
        }
        // Reached only for a value outside the enum.
        return false;
    }

    bool prepareLog(LogFolder log)
    {
        const QString folder = logBase() + QStringLiteral("/ViRAV");
        switch (log) {
        case LogFolder::Ours:
            return true;
        case LogFolder::OwnedBySomeoneElse:
            // Fails without root, and situation() turns that into a skip for this row.
            return QDir().mkdir(folder) && ::chown(QFile::encodeName(folder).constData(), 65534, 65534) == 0;
        case LogFolder::SymbolicLink:
            // The ViRAV folder links back to the temporary folder, so a followed link would write
            // startup_error.log next to the victim; situation() checks that no such file appears.
            return QFile::link(dir.path(), folder);
        case LogFolder::LogIsSymbolicLink:
            // A log file linked to the victim; any write through it would change the victim's
            // line.
            return QDir().mkdir(folder) && QFile::link(victim(), folder + QStringLiteral("/startup_error.log"));
        }
        return false;
    }
};

}  // namespace

// Every way a real PC fails to start, as a user meets it: what the error page says, whether the
// log holds the failure, and that nothing that was there is lost.
class TestStartupSituations : public QObject {
    Q_OBJECT

private slots:
    void situation_data();
    void situation();
    void aHalfMadeDatabaseIsSeededByTheNextStart();
};

void TestStartupSituations::situation_data()
{
    // said lists phrases the explanation must contain; logged says whether the log must end with
    // the failure.
    QTest::addColumn<Keyring>("keyring");
    QTest::addColumn<Database>("database");
    QTest::addColumn<std::optional<QString>>("seedPassword");
    QTest::addColumn<LogFolder>("log");
    QTest::addColumn<QStringList>("said");  // parts of what the page tells the user
    QTest::addColumn<bool>("logged");

    const QStringList keyringUnreachable{"could not reach the desktop keyring", "start or unlock the keyring",
                                         "Then start ViRAV again."};
    const QStringList keyringLocked{"The desktop keyring is locked", "Unlock the desktop keyring.",
                                    "Then start ViRAV again."};
    const QStringList needsPassword{"needs a first password", "VIRAV_SEED_PASSWORD", "Then start ViRAV again."};
    const QStringList badPassword{"needs a first password", "VIRAV_SEED_PASSWORD is not a valid first password",
                                  "it has 4 characters instead of 8"};
    // Unset, valid, and a four-character password, which the explanation measures against the
    // eight it needs.
    const auto none = std::optional<QString>();
    const auto good = std::optional(kPassword);
    const auto bad = std::optional(QStringLiteral("abcd"));

    // Listed first: the first use of the session bus in this process must find none.
    QTest::newRow("no session bus") << Keyring::NoSessionBus << Database::Seeded << good << LogFolder::Ours
                                    << keyringUnreachable << true;
    // The 500 ms step timeout that options() gives this row is the figure the explanation must
    // quote.
    QTest::newRow("keyring never answers") << Keyring::NeverAnswers << Database::Seeded << good << LogFolder::Ours
                                           << QStringList{"did not answer within 500 milliseconds", "probably locked",
                                                          "Unlock the desktop keyring", "Then start ViRAV again."}
                                           << true;
    QTest::newRow("keyring refuses") << Keyring::Refuses << Database::Seeded << good << LogFolder::Ours << keyringLocked
                                     << true;
    QTest::newRow("key in the keyring is no Base64")
        << Keyring::KeyNotBase64 << Database::Seeded << good << LogFolder::Ours
        << QStringList{"in its entry virav_db_key, is damaged: it is not Base64 text", "left it untouched",
                       "delete the entry virav_db_key", "makes a new key at its next start", "Then start ViRAV again."}
        << true;
    QTest::newRow("key in the keyring too short")
        << Keyring::KeyTooShort << Database::Seeded << good << LogFolder::Ours
        << QStringList{"in its entry virav_db_key, is damaged: it is too short", "32 bytes",
                       "delete the entry virav_db_key", "makes a new key at its next start", "Then start ViRAV again."}
        << true;
    QTest::newRow("garbage database") << Keyring::Working << Database::Garbage << good << LogFolder::Ours
                                      << QStringList{"is not a ViRAV database", "left it untouched",
                                                     "Then start ViRAV again."}
                                      << true;
    // No database file existed before this row, so it is left out of the byte comparison at the
    // end.
    QTest::newRow("read-only folder") << Keyring::Working << Database::ReadOnlyFolder << good << LogFolder::Ours
                                      << QStringList{"cannot open or write its database file",
                                                     "writable for your account"}
                                      << true;
    QTest::newRow("seed password unset, fresh")
        << Keyring::Working << Database::None << none << LogFolder::Ours << needsPassword << true;
    QTest::newRow("seed password malformed, fresh")
        << Keyring::Working << Database::None << bad << LogFolder::Ours << badPassword << true;
    QTest::newRow("seed password unset, half-made")
        << Keyring::Working << Database::HalfMade << none << LogFolder::Ours << needsPassword << true;
    QTest::newRow("seed password malformed, half-made")
        << Keyring::Working << Database::HalfMade << bad << LogFolder::Ours << badPassword << true;
    // The three log rows use a refusing keyring only to make the start fail. logged is false
    // because the log place is refused, so the page shows no log path.
    QTest::newRow("log folder owned by someone else")
        << Keyring::Refuses << Database::Seeded << good << LogFolder::OwnedBySomeoneElse << keyringLocked << false;
    QTest::newRow("symbolic link for the log folder")
        << Keyring::Refuses << Database::Seeded << good << LogFolder::SymbolicLink << keyringLocked << false;
    QTest::newRow("symbolic link for the log file")
        << Keyring::Refuses << Database::Seeded << good << LogFolder::LogIsSymbolicLink << keyringLocked << false;
}

void TestStartupSituations::situation()
{
    QFETCH(Keyring, keyring);
    QFETCH(Database, database);
    QFETCH(std::optional<QString>, seedPassword);
    QFETCH(LogFolder, log);
    QFETCH(QStringList, said);
    QFETCH(bool, logged);

    Pc pc;
    pc.keyring = keyring;
    pc.seedPassword = seedPassword;
    // Only the foreign-owner row without root is skipped; any other setup failure stops the test.
    if (!pc.prepare(database, log)) {
        if (log == LogFolder::OwnedBySomeoneElse && ::geteuid() != 0)
            QSKIP("giving a folder to another user needs root");
        QFAIL("could not set the situation up");
    }
    // The database bytes before the start, empty when there is no file.
    const QByteArray databaseBefore = contents(pc.databasePath());
    test::ScopedEnvironment environment{{"LOCALAPPDATA", pc.logBase()}};
    std::optional<test::ScopedEnvironment> noBus;
    // Points the session bus at a socket path in the temporary folder that nothing listens on, so
    // the real keychain cannot connect.
    if (keyring == Keyring::NoSessionBus)
        noBus.emplace(std::initializer_list<test::ScopedEnvironment::Entry>{
            {"DBUS_SESSION_BUS_ADDRESS", QStringLiteral("unix:path=") + pc.dir.filePath(QStringLiteral("no-bus"))}});

    {
        // The launcher is destroyed at the end of this block, before the store and the files are
        // checked.
        AppLauncher launcher(pc.store(), pc.options());
        launcher.start();
        // A failed start still ends with a window, the error page, within 30 seconds.
        QTRY_VERIFY_WITH_TIMEOUT(launcher.window(), 30000);
        QVERIFY(launcher.failed());

        // The message shown: what is wrong and what to do, with the technical error kept below.
        auto* page = qobject_cast<StartupErrorPage*>(launcher.window());
        QVERIFY(page);
        const QString explanation = page->failure().explanation;
        for (const QString& part : said)
            QVERIFY2(explanation.contains(part),
                     qPrintable(explanation + QStringLiteral(" / ") + page->failure().errorText));
        QVERIFY(!page->failure().errorText.isEmpty());
        const auto* shown = page->findChild<QLabel*>(QStringLiteral("startupErrorExplanation"));
        QVERIFY(shown && shown->text() == explanation);
        if (database == Database::Garbage)
            QVERIFY2(explanation.contains(pc.databasePath()), qPrintable(explanation));

        // The log: the page points at it exactly when it holds the failure.
        const QStringList entries = test::startupLogMessages(startup::logPath());
        // The failure counts as logged only when the last entry starts with STARTUP FAILURE and
        // contains the whole explanation.
        const bool failureLogged = !entries.isEmpty() &&
                                   entries.last().startsWith(QStringLiteral("STARTUP FAILURE: ")) &&
                                   entries.last().contains(explanation);
        QCOMPARE(failureLogged, logged);
        // The page holds a log path, and its label begins with Log file, exactly when the failure
        // was logged.
        QCOMPARE(page->failure().logPath, logged ? startup::logPath() : QString());
        const auto* logLine = page->findChild<QLabel*>(QStringLiteral("startupErrorLogPath"));
        QVERIFY(logLine);
        QCOMPARE(logLine->text().startsWith(QStringLiteral("Log file: ")), logged);
    }

    // Nothing lost: the key and every byte of an existing database are as they were, and a log
    // path pointed elsewhere wrote nowhere.
    QCOMPARE(pc.memoryStore.entry(KeyService::entryName()), std::optional(pc.storedKey()));
    // No row may write to the secure store, so start-up never replaces a damaged key.
    QCOMPARE(pc.memoryStore.writeCount(), 0);
    // None has nothing to compare, and ReadOnlyFolder never had a file. Every other database must
    // be byte-identical to its snapshot.
    if (database != Database::None && database != Database::ReadOnlyFolder)
        QVERIFY(contents(pc.databasePath()) == databaseBefore);
    QCOMPARE(contents(pc.victim()), QByteArray("victim\n"));
    // A followed folder link would have left the log here.
    QVERIFY(!QFileInfo::exists(pc.dir.filePath(QStringLiteral("startup_error.log"))));
    // Gives back the owner's write permission that prepareDatabase took away; under root the
    // folder was replaced by a file instead.
    if (database == Database::ReadOnlyFolder && ::geteuid() != 0)
        QFile::setPermissions(pc.databaseFolder(),
                              QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
}

// A first start that failed for want of a password leaves the schema without accounts; the next
// start with a password makes the account, so the installation recovers without help.
void TestStartupSituations::aHalfMadeDatabaseIsSeededByTheNextStart()
{
    Pc pc;
    // Starts from no database, with the password unset just below, so the first start fails.
    QVERIFY(pc.prepare(Database::None, LogFolder::Ours));
    test::ScopedEnvironment environment{{"LOCALAPPDATA", pc.logBase()}};
    pc.seedPassword.reset();
    {
        // The first launcher is destroyed at the end of its block, before the second starts on the
        // same database file.
        AppLauncher failed(pc.store(), pc.options());
        failed.start();
        QTRY_VERIFY_WITH_TIMEOUT(failed.window(), 30000);
        QVERIFY(failed.failed());
    }
    // options() is called again after this line, so the second launcher sees the password.
    pc.seedPassword = kPassword;
    AppLauncher second(pc.store(), pc.options());
    second.start();
    QTRY_VERIFY_WITH_TIMEOUT(second.window(), 30000);
    QVERIFY(!second.failed());
    QVERIFY(qobject_cast<ViravApp*>(second.window()));
    // Reads through the second launcher's container. Exactly one user, admin, shows the half-made
    // file was seeded once.
    const auto users = test::await(AuthRepository(*second.container()->read(appDatabaseProvider)).allUsers());
    QCOMPARE(users.size(), size_t(1));
    QCOMPARE(users.front().username, QStringLiteral("admin"));
}

QTEST_MAIN(TestStartupSituations)
#include "tst_startup_situations.moc"
