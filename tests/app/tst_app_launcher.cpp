/*
 * Drives AppLauncher end to end with an in-memory secure store and a database in a temporary
 * folder, checking the window a launch ends on, the start-up log read back through
 * startupLogMessages and, after a good start, the seeded rows. Each test points the log folder
 * into the fixture's directory with ScopedEnvironment, launches through Fixture::launch and waits
 * for a window. WorkerGate holds the database worker so that a step outlasts its timeout, either
 * as an upgrade the runner waits on or as a failure.
 */
#include "app/app_launcher.h"
#include "app/startup_error_page.h"
#include "app/startup_log.h"
#include "app/virav_app.h"
#include "core/providers/encryption_service_provider.h"
#include "core/state/state.h"
#include "data/database/app_database.h"
#include "data/database/key_service.h"
#include "data/database/schema_migrator.h"
#include "features/auth/login_screen.h"
#include "features/common/app_database_provider.h"
#include "features/common/session_provider.h"
#include "features/shell/app_shell.h"
#include "scoped_environment.h"
#include "startup_log_reader.h"
#include "support/memory_secure_store.h"
#include "support/worker_gate.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QScopeGuard>
#include <QStyle>
#include <QTemporaryDir>
#include <QTest>

#include <future>

using namespace virav;
using namespace std::chrono_literals;

namespace {

// The log of one successful launch: the header, then each step between BEGIN and END, from reading
// the key to the mounted widget tree; a second launch appends the same list again.
const QStringList kLaunchEntries{"=== launch === (main entered)",
                                 "BEGIN key",
                                 "END key",
                                 "BEGIN seed-auth",
                                 "END seed-auth",
                                 "BEGIN seed-expenses",
                                 "END seed-expenses",
                                 "BEGIN seed-collections",
                                 "END seed-collections",
                                 "BEGIN seed-roles",
                                 "END seed-roles",
                                 "BEGIN runApp",
                                 "END runApp (widget tree mounted)"};

struct Fixture {
    QTemporaryDir dir;
    test::MemorySecureStore store;
    // Tests reset it to make seed-auth fail for want of a password.
    std::optional<QString> seedPassword = QStringLiteral("abcd1234");

    QString databasePath() const { return dir.filePath(QStringLiteral("virav.db")); }

    StartupSequence::Options options() const
    {
        // Both lambdas copy the path and password when options() is called, so a change to
        // seedPassword must come before that call.
        return {.makeDatabase = [path = databasePath()] { return std::make_shared<AppDatabase>(path); },
                .seedPassword = [password = seedPassword] { return password; }};
    }

    std::unique_ptr<AppLauncher> launch(const StartupSequence::Options& options)
    {
        // start() runs before the launcher is returned, so tests get a launch already under way
        // and wait for window().
        auto launcher = std::make_unique<AppLauncher>(store, options);
        launcher->start();
        return launcher;
    }
};

// What the seeding and the sign-ins wrote: row counts of the seeded tables and the audit trail.
QStringList snapshot(AppDatabase& database)
{
    // runAndWait runs the counts on the database worker and blocks until they come back.
    return database.runAndWait([](SqlConnection& c) {
        QStringList counts;
        for (const char* table : {"users", "expense_categories", "message_templates", "roles", "audit_logs"})
            counts << QStringLiteral("%1=%2")
                          .arg(QLatin1String(table))
                          .arg(c.selectFirst(QStringLiteral("SELECT COUNT(*) AS n FROM ") + QLatin1String(table))
                                   ->integer(u"n")
                                   .value_or(-1));
        // The schema version is included so that a launch migrating a second time would change the
        // snapshot.
        counts << QStringLiteral("version=%1").arg(c.userVersion());
        return counts;
    });
}

}  // namespace

class TestAppLauncher : public QObject {
    Q_OBJECT

private slots:
    // First: it needs the look of an application that no launch has themed yet.
    void aKeyringFailureShowsTheErrorPageInTheUnthemedLook();
    void nothingIsShownWhileTheKeyIsRead();
    void aLongDatabaseUpgradeOutlastsTheStepTimeout();
    void firstAndSecondLaunch_data();
    void firstAndSecondLaunch();
    void aFailingStartShowsTheErrorPage_data();
    void aFailingStartShowsTheErrorPage();
    void aTimedOutStepShowsTheErrorPage();
    void startupGoesOnWithoutALogFolder();
};

void TestAppLauncher::aKeyringFailureShowsTheErrorPageInTheUnthemedLook()
{
    Fixture f;
    // The log path is resolved from LOCALAPPDATA, so the log lands in the temporary directory.
    test::ScopedEnvironment environment{{"LOCALAPPDATA", f.dir.path()}};
    f.store.setFailing(test::MemorySecureStore::Operation::Read);
    // Taken before the launch, to compare after it.
    const QString style = QApplication::style()->name();
    const QPalette palette = QApplication::palette();
    const QFont font = QApplication::font();

    auto launcher = f.launch(f.options());
    // The launch goes on asynchronously; QTRY keeps the event loop running for up to 30 s until a
    // window exists.
    QTRY_VERIFY_WITH_TIMEOUT(launcher->window(), 30000);
    QVERIFY(launcher->failed());
    QVERIFY(qobject_cast<StartupErrorPage*>(launcher->window()));
    const QStringList log = test::startupLogMessages(startup::logPath());
    // Only the first two entries are checked: the key step began, and no END follows before the
    // failure line.
    QCOMPARE(test::firstLines(log).mid(0, 2), (QStringList{"=== launch === (main entered)", "BEGIN key"}));
    QVERIFY2(log.last().startsWith(QStringLiteral("STARTUP FAILURE: ")), qPrintable(log.last()));
    // The theme went on while the key was read; the error page must not get it.
    QCOMPARE(QApplication::style()->name(), style);
    QCOMPARE(QApplication::palette(), palette);
    QCOMPARE(QApplication::font(), font);
    QCOMPARE(qApp->styleSheet(), QString());
}

void TestAppLauncher::nothingIsShownWhileTheKeyIsRead()
{
    Fixture f;
    test::ScopedEnvironment environment{{"LOCALAPPDATA", f.dir.path()}};
    // With the key read left pending, one round of events must leave no window, container or
    // visible top-level widget.
    f.store.setUnanswered();
    auto launcher = f.launch(f.options());
    QCoreApplication::processEvents();
    QVERIFY(!launcher->window());
    QVERIFY(!launcher->container());
    for (QWidget* widget : QApplication::topLevelWidgets())
        QVERIFY2(!widget->isVisible(), qPrintable(widget->objectName()));
}

void TestAppLauncher::aLongDatabaseUpgradeOutlastsTheStepTimeout()
{
    Fixture f;
    test::ScopedEnvironment environment{{"LOCALAPPDATA", f.dir.path()}};
    test::WorkerGate gate;
    // Only the step under test has a short time, so no other step can run out of it on a slow
    // machine.
    StartupSequence::Options options = f.options();
    // Any step not named here keeps its normal timeout.
    options.stepTimeouts = {{QStringLiteral("seed-auth"), 300ms}};
    options.makeDatabase = [&gate, path = f.databasePath()] {
        auto database = std::make_shared<AppDatabase>(path);
        gate.block(*database);  // the upgrade: held until the step's time is up
        return database;
    };
    // The runner asks only once the step's time is up; the upgrade, and the seeding after it,
    // then go on for as long as this machine takes, reported as upgrading throughout.
    options.databaseUpgrading = [&gate](const AppDatabase&) {
        gate.release();
        return true;
    };

    auto launcher = f.launch(options);
    const auto openGate = qScopeGuard([&gate] { gate.release(); });  // closing waits for the held job
    QTRY_VERIFY_WITH_TIMEOUT(launcher->window(), 30000);
    QVERIFY(!launcher->failed());
    // The start finished at the sign-in page despite the held step, and the encryption service got
    // registered.
    QVERIFY(qobject_cast<LoginScreen*>(qobject_cast<ViravApp*>(launcher->window())->page()));
    QVERIFY(launcher->container()->read(encryptionServiceProvider));
    const QStringList log = test::startupLogMessages(startup::logPath());
    // Above 0 because entry 0 is the launch header.
    const qsizetype begin = log.indexOf(QStringLiteral("BEGIN seed-auth"));
    QVERIFY(begin > 0);
    // A WAIT entry between BEGIN and END shows the step ran past its 300 ms and was still allowed
    // to finish.
    QCOMPARE(log.mid(begin, 3),
             (QStringList{"BEGIN seed-auth", "WAIT seed-auth (still at work after 300ms)", "END seed-auth"}));
    QCOMPARE(log.last(), QStringLiteral("END runApp (widget tree mounted)"));
}

void TestAppLauncher::firstAndSecondLaunch_data()
{
    QTest::addColumn<QString>("logBase");  // where the log is expected, relative to the fixture
    // Each row sets only the variable it names; variable() yields nullopt for the others, which
    // ScopedEnvironment unsets, so the row tests which folder the log falls back to.
    QTest::newRow("LOCALAPPDATA") << "local";
    QTest::newRow("APPDATA") << "roaming";
#ifdef Q_OS_WIN
    QTest::newRow("temporary directory") << "tmp";
#else
    QTest::newRow("user state folder, not the shared temporary one") << "state";
#endif
}

void TestAppLauncher::firstAndSecondLaunch()
{
    QFETCH(QString, logBase);
    Fixture f;
    QVERIFY(QDir(f.dir.path()).mkpath(QStringLiteral("tmp")));
    const auto variable = [&](const char* base) {
        return logBase == QLatin1String(base) ? std::optional(f.dir.filePath(QLatin1String(base))) : std::nullopt;
    };
    test::ScopedEnvironment environment{{"LOCALAPPDATA", variable("local")},
                                        {"APPDATA", variable("roaming")},
                                        {"TMPDIR", f.dir.filePath(QStringLiteral("tmp"))},
                                        {"XDG_STATE_HOME", f.dir.filePath(QStringLiteral("state"))}};
    const QString log = f.dir.filePath(logBase + QStringLiteral("/ViRAV/startup_error.log"));
    // Checked before launching; absolute paths make the comparison ignore relative parts and
    // separators.
    QCOMPARE(QFileInfo(startup::logPath()).absoluteFilePath(), QFileInfo(log).absoluteFilePath());

    QStringList seeded;
    {
        auto launcher = f.launch(f.options());
        QTRY_VERIFY_WITH_TIMEOUT(launcher->window(), 30000);
        // A fresh log holds exactly one launch's entries.
        QCOMPARE(test::startupLogMessages(log), kLaunchEntries);
        QVERIFY(!launcher->failed());
        // A missing key entry yields an empty string, so the length check also fails when no key
        // was stored.
        QCOMPARE(f.store.entry(KeyService::entryName()).value_or(QString()).size(), 43);

        auto* root = qobject_cast<ViravApp*>(launcher->window());
        QVERIFY(root);
        QCOMPARE(root->windowTitle(), QStringLiteral("ViRAV — Collection & Recovery System"));
        QVERIFY(qobject_cast<LoginScreen*>(root->page()));

        AppDatabase& database = *launcher->container()->read(appDatabaseProvider);
        seeded = snapshot(database);
        // What a fresh seeding leaves, schema at the current version.
        QCOMPARE(seeded,
                 (QStringList{"users=1", "expense_categories=13", "message_templates=5", "roles=2", "audit_logs=4",
                              QStringLiteral("version=%1").arg(SchemaMigrator::kSchemaVersion)}));

        // Signing in shows the shell; signing out brings a fresh sign-in page back.
        // (The session continues on this thread, so the test waits with the event loop running.)
        auto& session = launcher->container()->notifier(sessionProvider);
        session.login(QStringLiteral("admin"), QStringLiteral("abcd1234"));
        QTRY_VERIFY(qobject_cast<AppShell*>(root->page()));
        session.logout();
        QTRY_VERIFY(qobject_cast<LoginScreen*>(root->page()));
        // Taken again after signing in and out, since those write audit rows; the second launch
        // must find the same counts, so it seeded nothing more.
        seeded = snapshot(database);
    }

    // An unchanged count after the second launch shows it reused the stored key instead of writing
    // a new one.
    const int keyWrites = f.store.writeCount();
    auto second = f.launch(f.options());
    QTRY_VERIFY_WITH_TIMEOUT(second->window(), 30000);
    // The second launch appends to the log rather than overwriting it.
    QCOMPARE(test::startupLogMessages(log), kLaunchEntries + kLaunchEntries);
    QCOMPARE(snapshot(*second->container()->read(appDatabaseProvider)), seeded);
    QCOMPARE(f.store.writeCount(), keyWrites);
}

void TestAppLauncher::aFailingStartShowsTheErrorPage_data()
{
    QTest::addColumn<QString>("storedKey");
    QTest::addColumn<bool>("seedPassword");
    QTest::addColumn<QStringList>("entriesBefore");
    QTest::addColumn<QString>("errorText");
    // "short" in Base64: 5 bytes where 32 are needed.
    QTest::newRow("key of fewer than 32 bytes")
        << "c2hvcnQ" << true << QStringList{"BEGIN key", "END key"} << "Encryption key must be at least 256 bits.";
    // The key passes, seed-auth begins and fails for want of a password.
    QTest::newRow("no seed password") << QString() << false << QStringList{"BEGIN key", "END key", "BEGIN seed-auth"}
                                      << "set VIRAV_SEED_PASSWORD to 8 lower-case letters and digits.";
}

void TestAppLauncher::aFailingStartShowsTheErrorPage()
{
    QFETCH(QString, storedKey);
    QFETCH(bool, seedPassword);
    QFETCH(QStringList, entriesBefore);
    QFETCH(QString, errorText);
    Fixture f;
    test::ScopedEnvironment environment{{"LOCALAPPDATA", f.dir.path()}};
    // An empty storedKey leaves the store empty, so the key step makes a fresh key.
    if (!storedKey.isEmpty())
        f.store.setEntry(KeyService::entryName(), storedKey);
    if (!seedPassword)
        f.seedPassword.reset();

    auto launcher = f.launch(f.options());
    QTRY_VERIFY_WITH_TIMEOUT(launcher->window(), 30000);
    QVERIFY(launcher->failed());

    const QStringList log = test::startupLogMessages(startup::logPath());
    // mid(1, …) skips the launch header.
    QCOMPARE(test::firstLines(log).mid(1, entriesBefore.size()), entriesBefore);
    // Header, listed entries and the failure line: for the short key, 1 + 2 + 1 = 4.
    QCOMPARE(log.size(), entriesBefore.size() + 2);
    QVERIFY2(log.last().startsWith(QStringLiteral("STARTUP FAILURE: ")), qPrintable(log.last()));
    QVERIFY2(log.last().contains(errorText), qPrintable(log.last()));

    auto* page = qobject_cast<StartupErrorPage*>(launcher->window());
    QVERIFY(page);
    QVERIFY(page->failure().errorText.contains(errorText));
    // The error page points to the same log the launch wrote.
    QCOMPARE(page->failure().logPath, startup::logPath());
    QVERIFY(page->isVisible());
}

void TestAppLauncher::aTimedOutStepShowsTheErrorPage()
{
    Fixture f;
    test::ScopedEnvironment environment{{"LOCALAPPDATA", f.dir.path()}};
    test::WorkerGate gate;
    StartupSequence::Options options = f.options();
    options.stepTimeouts = {{QStringLiteral("seed-auth"), 1s}};
    options.makeDatabase = [&gate, path = f.databasePath()] {
        auto database = std::make_shared<AppDatabase>(path);
        // The file is made first: while its schema is being written the step waits on as for an
        // upgrade, and on a busy machine that outlasts the second the step is given here.
        database->runAndWait([](SqlConnection&) {});
        // No databaseUpgrading hook opens the gate here, so the step stays held until its second
        // runs out.
        gate.block(*database);
        return database;
    };

    {
        auto launcher = f.launch(options);
        // The step still runs in the background, and closing waits for it and joins the worker:
        // the gate opens before the launcher goes, however this block is left (a failed check too).
        const auto openGate = qScopeGuard([&gate] { gate.release(); });
        QTRY_VERIFY_WITH_TIMEOUT(launcher->window(), 30000);
        const QStringList log = test::startupLogMessages(startup::logPath());
        // The failure follows BEGIN seed-auth directly, with no WAIT and no END.
        QCOMPARE(
            test::firstLines(log),
            (QStringList{
                "=== launch === (main entered)", "BEGIN key", "END key", "BEGIN seed-auth",
                "STARTUP FAILURE: virav::startup::StepTimeoutError: Startup step \"seed-auth\" timed out after 1s"}));
        auto* page = qobject_cast<StartupErrorPage*>(launcher->window());
        QVERIFY(page);
        QVERIFY(page->failure().errorText.contains(QStringLiteral("Startup step \"seed-auth\" timed out")));
    }
    // After the gate opened and the launcher closed, the timed-out step left the database file in
    // place.
    QVERIFY(QFileInfo::exists(f.databasePath()));
}

void TestAppLauncher::startupGoesOnWithoutALogFolder()
{
    Fixture f;
    // A plain file where the log folder should be, so the folder can't be made.
    const QString blocker = f.dir.filePath(QStringLiteral("not-a-folder"));
    QFile file(blocker);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.close();
    test::ScopedEnvironment environment{{"LOCALAPPDATA", blocker}};

    auto launcher = f.launch(f.options());
    QTRY_VERIFY_WITH_TIMEOUT(launcher->window(), 30000);
    QVERIFY(!launcher->failed());
    QVERIFY(qobject_cast<ViravApp*>(launcher->window()));
    // No log was written, yet the start still ended at the app window.
    QVERIFY(!QFileInfo::exists(startup::logPath()));
}

// With widgets in use, QTEST_MAIN creates a QApplication, which the style, palette and window
// checks need.
QTEST_MAIN(TestAppLauncher)
#include "tst_app_launcher.moc"
