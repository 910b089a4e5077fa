// Kills a child process with SIGKILL (TerminateProcess on Windows) in the middle of a schema upgrade
// and in the middle of a masterlist import, then opens the file again: what the interrupted work
// had written must be gone, the rest intact. The child is this same executable, started with
// "--child"; it stops at a chosen SQL statement, says so, and waits to be killed, so each kill
// lands at a known point.

#include "data/database/app_database.h"
#include "data/database/schema_migrator.h"
#include "data/repositories/masterlist_account_batch.h"
#include "data/repositories/masterlist_import.h"
#include "support/collections_rows.h"
#include "support/old_database_file.h"
#include "support/schema_dump.h"
#include "support/temp_database.h"
#include "support/user_rows.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <sqlite3.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <optional>
#include <thread>

using namespace virav;

namespace {

constexpr char kPaused[] = "paused at the statement";
const Actor kActor{QStringLiteral("user-1"), QStringLiteral("Ana Cruz")};

// Counts the statements that SQLite starts on a connection (a prepared statement counts at every
// run); only those whose text begins with `prefix`, when one is given. At the `pauseAt`-th it says
// so on standard output and waits to be killed. Where those beginning with `marked` fall is kept.
class StatementCounter {
public:
    explicit StatementCounter(sqlite3* db, const char* prefix = "", qint64 pauseAt = 0, const char* marked = nullptr)
        : prefix_(prefix),
          pauseAt_(pauseAt),
          marked_(marked)
    {
        sqlite3_trace_v2(db, SQLITE_TRACE_STMT, &StatementCounter::onStatement, this);
    }

    qint64 count() const { return count_; }
    const QList<qint64>& marks() const { return marks_; }

private:
    static bool startsWith(const char* text, const char* prefix)
    {
        return std::strncmp(text, prefix, std::strlen(prefix)) == 0;
    }

    static int onStatement(unsigned, void* context, void*, void* sqlText)
    {
        auto& self = *static_cast<StatementCounter*>(context);
        const char* sql = static_cast<const char*>(sqlText);
        if (!startsWith(sql, self.prefix_))
            return 0;
        ++self.count_;
        if (self.marked_ && startsWith(sql, self.marked_))
            self.marks_ << self.count_;
        if (self.count_ == self.pauseAt_) {
            std::printf("%s %lld\n", kPaused, static_cast<long long>(self.count_));
            std::fflush(stdout);
            for (;;)
                std::this_thread::sleep_for(std::chrono::hours(1));
        }
        return 0;
    }

    const char* prefix_;
    qint64 pauseAt_;
    const char* marked_;
    qint64 count_ = 0;
    QList<qint64> marks_;
};

const AppTables& tables()
{
    static const AppTables instance(nullptr);
    return instance;
}

// A small page cache makes SQLite write changed pages into the file before the transaction ends,
// so that a kill leaves the file itself half changed and only the journal can put it right.
void spillEarly(SqlConnection& connection)
{
    connection.execute(QStringLiteral("PRAGMA cache_size = 8"));
}

// The child of upgradeSurvivesAKill: the opening sequence of AppDatabase on the file.
int upgradeChild(const QString& path, qint64 pauseAt)
{
    SqlConnection connection(path, &tables());
    spillEarly(connection);
    StatementCounter counter(connection.handle(), "", pauseAt);
    SchemaMigrator(tables()).open(connection);
    return 3;  // never paused
}

// The child of importSurvivesAKill: an import that replaces the accounts, paused at an insert.
int importChild(const QString& path, const QString& list, qint64 pauseAt)
{
    std::optional<StatementCounter> counter;  // outlives the connection's last statement
    AppDatabase database(path);
    database.runAndWait([pauseAt, &counter](SqlConnection& c) {
        spillEarly(c);
        counter.emplace(c.handle(), "INSERT OR FAIL INTO \"collection_accounts\"", pauseAt);
    });
    MasterlistImport import(database);
    import.importMasterlistFile(list, kActor, std::nullopt, std::nullopt, {}, true);
    QCoreApplication::exec();
    return 3;
}

int childMain(const QStringList& args)
{
    if (args.size() == 5 && args[2] == u"upgrade")
        return upgradeChild(args[3], args[4].toLongLong());
    if (args.size() == 6 && args[2] == u"import")
        return importChild(args[3], args[4], args[5].toLongLong());
    return 2;
}

// Runs the child until it pauses, then kills it.
void runAndKill(const QStringList& args)
{
    QProcess child;
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.start(QCoreApplication::applicationFilePath(), QStringList{QStringLiteral("--child")} + args);
    QVERIFY(child.waitForStarted());
    QByteArray output;
    const QDeadlineTimer deadline(60'000);
    while (!output.contains(kPaused) && child.state() == QProcess::Running && !deadline.hasExpired()) {
        child.waitForReadyRead(200);
        output += child.readAllStandardOutput();
    }
    QVERIFY2(output.contains(kPaused), output.constData());
    child.kill();
    QVERIFY(child.waitForFinished());
    QCOMPARE(child.exitStatus(), QProcess::CrashExit);
}

void copyFile(const QString& from, const QString& to)
{
    QFile::remove(to);
    QVERIFY(QFile::copy(from, to));
    QVERIFY(QFile::setPermissions(to, QFile::ReadOwner | QFile::WriteOwner));
}

QString integrity(SqlConnection& c)
{
    return *c.selectFirst(QStringLiteral("PRAGMA integrity_check"))->text(u"integrity_check");
}

// Everything an upgrade decides: the schema, the version, the clients and each account's link.
QStringList upgradeOutcome(const QString& path)
{
    AppDatabase database(path);
    return database.runAndWait([](SqlConnection& c) {
        QStringList outcome = test::sqliteMaster(c);
        outcome << QStringLiteral("version %1").arg(c.userVersion()) << integrity(c);
        for (const ResultRow& row : c.select(QStringLiteral("SELECT id, uuid, name FROM clients ORDER BY id")))
            outcome << QStringLiteral("client %1 %2 %3")
                           .arg(*row.integer(u"id"))
                           .arg(*row.text(u"uuid"), *row.text(u"name"));
        for (const ResultRow& row :
             c.select(QStringLiteral("SELECT uuid, client_id FROM collection_accounts ORDER BY id")))
            outcome
                << QStringLiteral("account %1 %2").arg(*row.text(u"uuid")).arg(row.integer(u"client_id").value_or(-1));
        return outcome;
    });
}

// Accounts, activities and the audit trail, as a reader of the file sees them.
QStringList collectionsOutcome(const QString& path)
{
    AppDatabase database(path);
    return database.runAndWait([](SqlConnection& c) {
        QStringList outcome{integrity(c)};
        for (const ResultRow& row :
             c.select(QStringLiteral("SELECT uuid, customer_name FROM collection_accounts ORDER BY id")))
            outcome << *row.text(u"uuid") + u' ' + *row.text(u"customer_name");
        for (const char* table : {"collection_activities", "audit_logs"})
            outcome << QStringLiteral("%1 %2")
                           .arg(QLatin1String(table))
                           .arg(*c.selectFirst(QStringLiteral("SELECT COUNT(*) AS n FROM ") + QLatin1String(table))
                                     ->integer(u"n"));
        return outcome;
    });
}

}  // namespace

class TestKillRecovery : public QObject {
    Q_OBJECT

private slots:
    void upgradeSurvivesAKill();
    void importSurvivesAKill();
};

// A file at version 20 whose accounts name five clients: the upgrade adds columns, creates tables,
// makes the clients and links every account. Killed after any statement of it, the file opens as
// it was and upgrades to what one uninterrupted run gives.
void TestKillRecovery::upgradeSurvivesAKill()
{
    QTemporaryDir dir;
    const QString original = dir.filePath(QStringLiteral("original.db"));
    test::makeOldDatabaseFile(original, 20);
    {
        SqlConnection raw(original);
        Transaction transaction(raw);
        for (int i = 0; i < 400; ++i) {
            raw.execute(QStringLiteral("INSERT INTO collection_accounts (uuid, customer_name, client, raw_data) "
                                       "VALUES (?, 'Debtor', ?, ?)"),
                        {QStringLiteral("a%1").arg(i), QStringLiteral("Client %1").arg(i % 5), QString(300, u'x')});
        }
        transaction.commit();
    }

    const QString straight = dir.filePath(QStringLiteral("straight.db"));
    copyFile(original, straight);
    const QStringList expected = upgradeOutcome(straight);
    QVERIFY(expected.contains(QStringLiteral("client 5 client-migrated-4 Client 4")));
    QVERIFY(expected.contains(QStringLiteral("account a399 5")));

    // Where the statements of the upgrade fall, counted on a copy.
    const QString counted = dir.filePath(QStringLiteral("counted.db"));
    copyFile(original, counted);
    qint64 statements = 0;
    QList<qint64> clientInserts;
    {
        SqlConnection connection(counted, &tables());
        spillEarly(connection);
        StatementCounter counter(connection.handle(), "", 0, "INSERT INTO clients");
        SchemaMigrator(tables()).open(connection);
        statements = counter.count();
        clientInserts = counter.marks();
    }
    QCOMPARE(clientInserts.size(), 5);

    // The first statement, a spread of others, and inside the client backfill: after the second
    // client is made, before any account of it is linked.
    QList<qint64> pauses{1, clientInserts[1] + 1};
    for (int i = 1; i < 10; ++i)
        pauses << statements * i / 10;
    for (const qint64 pauseAt : pauses) {
        const QString killed = dir.filePath(QStringLiteral("killed.db"));
        copyFile(original, killed);
        runAndKill({QStringLiteral("upgrade"), killed, QString::number(pauseAt)});
        if (QTest::currentTestFailed())
            return;
        const QStringList outcome = upgradeOutcome(killed);
        QVERIFY2(outcome == expected,
                 qPrintable(QStringLiteral("killed at statement %1 of %2").arg(pauseAt).arg(statements)));
    }
}

// An import that replaces the accounts deletes them, then inserts the file's, in one transaction:
// killed at any insert, the file opens with the accounts it had, their history and no audit entry.
void TestKillRecovery::importSurvivesAKill()
{
    QTemporaryDir dir;
    test::TempDatabase temp;
    const auto first = test::accountRow(QStringLiteral("Earlier One"));
    test::insertRow(temp, first);
    test::insertRow(temp, test::accountRow(QStringLiteral("Earlier Two")));
    test::insertRow(temp, test::activityRow(first.uuid.value(), QStringLiteral("call")));
    test::storeActor(temp.db(), kActor);  // the import checks who acts
    const QString original = dir.filePath(QStringLiteral("original.db"));
    temp.run([&original](SqlConnection& c) { c.execute(QStringLiteral("VACUUM INTO ?"), {original}); });
    const QStringList expected = collectionsOutcome(original);
    QCOMPARE(expected.size(), 5);

    const QString list = dir.filePath(QStringLiteral("list.csv"));
    {
        QFile file(list);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("Customer Name,OS,Notes\n");
        for (int i = 1; i <= 6000; ++i)
            file.write("Customer " + QByteArray::number(i) + "," + QByteArray::number(i) + "," + QByteArray(200, 'n') +
                       "\n");
    }

    // The accounts go in several to a statement, and the last few of each chunk of the reading one
    // at a time: killed at the first insert, half-way and at the last but one.
    const qint64 chunkRows = MasterlistImport::kReplacingChunkRows;
    const qint64 perStatement = AccountBatchInserter::kRowsPerStatement;
    const qint64 inserts = 6000 / chunkRows * (chunkRows / perStatement + chunkRows % perStatement);
    for (const qint64 pauseAt : {qint64(1), inserts / 2, inserts - 1}) {
        const QString killed = dir.filePath(QStringLiteral("killed.db"));
        copyFile(original, killed);
        runAndKill({QStringLiteral("import"), killed, list, QString::number(pauseAt)});
        if (QTest::currentTestFailed())
            return;
        QCOMPARE(collectionsOutcome(killed), expected);
    }
}

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc > 1 && std::strcmp(argv[1], "--child") == 0)
        return childMain(app.arguments());
    TestKillRecovery test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_kill_recovery.moc"
