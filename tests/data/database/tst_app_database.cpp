/*
 * Tests AppDatabase, which opens its SQLite file lazily and runs each job on a SqlConnection on
 * its own worker thread, handing back a QFuture. A new file gets the whole schema and user version
 * 33, jobs run in submission order on one thread other than the test's, and a job's DatabaseError
 * comes out of its future while the worker goes on. Reopening a file at the current version runs
 * no upgrade, yet still replaces retired indexes and triggers. The folders and files it makes are
 * for the owner alone, and an unwritable folder or file fails the opening. test::TempDatabase
 * gives a database at a temporary path whose run returns the job's result, and runAndWait does the
 * same on an AppDatabase built directly.
 */
#include "data/database/app_database.h"
#include "support/file_permission_checks.h"
#include "support/schema_dump.h"
#include "support/temp_database.h"
#include "tables/collection_accounts_table.h"
#include "tables/sync_state_table.h"
#include "tables/table_info.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <sqlite3.h>

#include <thread>

using namespace virav;

// QTest runs each private slot as one test, and a slot ending in _data supplies the rows for the
// slot of the same name without it.
class TestAppDatabase : public QObject {
    Q_OBJECT

private slots:
    void newFileHasTheWholeSchema();
    void tablesComeInSchemaOrder();
    void fileOpensOnTheFirstJob();
    void sqliteTemporaryDirectoryIsSet();
    void sqliteCountsNoAllocations();
    void openFailureFailsTheJobAndLaterJobsRetry();
    void jobsRunInOrderOnOneWorkerThread();
    void jobExceptionsReachTheFuture();
    void fileAtCurrentVersionIsLeftAlone();
    void fileAboveCurrentVersionRunsNoUpgrade();
    void newFileTokenIsUniqueButAllowsManyNulls();
    void openingReplacesARetiredIndex();
    void calendarRangesReadOnlyTheDatedAccounts_data();
    void calendarRangesReadOnlyTheDatedAccounts();
    void openingReplacesOutdatedActivityTriggers();
    void newFileIsPrivate();
    void existingFileBecomesPrivate();
    void unwritableFolderOrFileFailsTheOpening_data();
    void unwritableFolderOrFileFailsTheOpening();
};

void TestAppDatabase::newFileHasTheWholeSchema()
{
    test::TempDatabase temp;
    const QStringList actual = temp.run([](SqlConnection& c) { return test::sqliteMaster(c); });

    QFile expectedFile(QStringLiteral(VIRAV_TEST_SOURCE_DIR "/data/database/expected_schema.txt"));
    QVERIFY2(expectedFile.open(QIODevice::ReadOnly | QIODevice::Text), "expected_schema.txt is missing");
    // SkipEmptyParts drops the empty piece after the final newline, so a trailing line break in
    // the file adds no entry.
    const QStringList expected = QString::fromUtf8(expectedFile.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    // Comparing entry by entry names the first differing line, and the size check after the loop
    // then catches entries that are only in one list.
    for (int i = 0; i < std::min(actual.size(), expected.size()); ++i)
        QCOMPARE(actual[i], expected[i]);
    QCOMPARE(actual.size(), expected.size());

    QCOMPARE(temp.run([](SqlConnection& c) { return c.userVersion(); }), 33);
    const auto foreignKeys =
        temp.run([](SqlConnection& c) { return c.selectFirst(QStringLiteral("PRAGMA foreign_keys"))->at(0); });
    QCOMPARE(std::get<qint64>(foreignKeys), qint64(1));
}

void TestAppDatabase::tablesComeInSchemaOrder()
{
    test::TempDatabase temp;
    QStringList expected;
    for (const TableInfo* table : temp.db().allSchemaEntities())
        expected << table->entityName();
    // The order of allSchemaEntities is the order the tables are created in, which the check on
    // test::tableNames below must match.
    QCOMPARE(expected.size(), 39);
    QCOMPARE(expected.first(), QStringLiteral("users"));
    QCOMPARE(expected.last(), QStringLiteral("collection_activity_days"));
    // After them the search index of the accounts: its table and the tables that store it.
    for (const char* part : {"", "_data", "_idx", "_content", "_docsize", "_config", "_pending"})
        expected << QStringLiteral("collection_accounts_search") + QLatin1String(part);
    QCOMPARE(temp.run([](SqlConnection& c) { return test::tableNames(c); }), expected);
    QCOMPARE(temp.db().collectionAccounts().entityName(), QStringLiteral("collection_accounts"));
    QCOMPARE(temp.db().syncState().definition().rowClass, QStringLiteral("SyncStateData"));
}

void TestAppDatabase::fileOpensOnTheFirstJob()
{
    test::TempDatabase temp;
    // Constructing AppDatabase touches no file; the file appears only when a job needs the
    // connection.
    QVERIFY(!QFile::exists(temp.path()));
    temp.run([](SqlConnection&) {});
    QVERIFY(QFile::exists(temp.path()));
}

void TestAppDatabase::sqliteTemporaryDirectoryIsSet()
{
    test::TempDatabase temp;
    temp.run([](SqlConnection&) {});
    QVERIFY(sqlite3_temp_directory != nullptr);
    // sqlite3_temp_directory is a process-wide SQLite global, so the opening sets it, and it must
    // equal the native form of Qt's temporary path.
    QCOMPARE(QString::fromUtf8(sqlite3_temp_directory), QDir::toNativeSeparators(QDir::tempPath()));
}

// Counting them would put every statement of every connection behind one process-wide mutex.
void TestAppDatabase::sqliteCountsNoAllocations()
{
    test::TempDatabase temp;
    temp.run([](SqlConnection& c) { c.execute(QStringLiteral("SELECT COUNT(*) FROM collection_accounts")); });
    // sqlite3_memory_used reports zero when SQLite keeps no memory statistics, so zero after a
    // real statement shows the counting is off.
    QCOMPARE(sqlite3_memory_used(), sqlite3_int64(0));
}

void TestAppDatabase::openFailureFailsTheJobAndLaterJobsRetry()
{
    QTemporaryDir dir;
    // A plain file stands where the database folder should be, so the folder under it can never be
    // made.
    const QString blocked = dir.filePath(QStringLiteral("not-a-folder"));
    {
        QFile file(blocked);
        QVERIFY(file.open(QIODevice::WriteOnly));
    }
    AppDatabase database(blocked + QStringLiteral("/virav.db"));
    // The second job must fail with the same error type as the first, rather than hang or be
    // dropped after the failed open.
    for (int attempt = 0; attempt < 2; ++attempt) {
        auto future = database.run([](SqlConnection& c) { return c.userVersion(); });
        QVERIFY_THROWS_EXCEPTION(DatabaseError, future.waitForFinished());
    }
}

void TestAppDatabase::jobsRunInOrderOnOneWorkerThread()
{
    test::TempDatabase temp;
    std::vector<int> order;
    std::vector<std::thread::id> threads;
    QList<QFuture<void>> futures;
    // The twenty jobs are queued before any is waited on, and they share the two vectors with no
    // lock: only strict one-at-a-time running keeps both lists whole.
    for (int i = 0; i < 20; ++i) {
        futures << temp.db().run([i, &order, &threads](SqlConnection&) {
            order.push_back(i);
            threads.push_back(std::this_thread::get_id());
        });
    }
    for (auto& future : futures)
        future.waitForFinished();
    std::vector<int> expected(20);
    std::iota(expected.begin(), expected.end(), 0);
    QVERIFY(order == expected);
    QVERIFY(std::all_of(threads.begin(), threads.end(), [&](auto id) { return id == threads.front(); }));
    // The worker thread must differ from the thread that queued the jobs.
    QVERIFY(threads.front() != std::this_thread::get_id());
}

void TestAppDatabase::jobExceptionsReachTheFuture()
{
    test::TempDatabase temp;
    auto future =
        temp.db().run([](SqlConnection& c) { return c.select(QStringLiteral("SELECT * FROM no_such_table")).size(); });
    try {
        // waitForFinished rethrows the exception the job stored, so result() is never reached when
        // the job fails.
        future.waitForFinished();
        future.result();
        QFAIL("the job's error was swallowed");
    } catch (const DatabaseError& error) {
        QVERIFY2(error.message().contains(QStringLiteral("no such table")), qPrintable(error.message()));
    }
    // The worker goes on after a failed job.
    QCOMPARE(temp.run([](SqlConnection& c) { return c.userVersion(); }), 33);
}

void TestAppDatabase::fileAtCurrentVersionIsLeftAlone()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("virav.db"));
    QStringList before;
    {
        AppDatabase database(path);
        // The scope destroys the first AppDatabase, closing the file before it is opened again.
        before = database.runAndWait([](SqlConnection& c) {
            c.execute(QStringLiteral("DROP TABLE leads"));  // an upgrade would bring it back
            return test::sqliteMaster(c);
        });
    }
    AppDatabase reopened(path);
    // An identical schema shows the reopening ran no upgrade, since an upgrade would have made the
    // dropped table again.
    QCOMPARE(reopened.runAndWait([](SqlConnection& c) { return test::sqliteMaster(c); }), before);
}

void TestAppDatabase::fileAboveCurrentVersionRunsNoUpgrade()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("virav.db"));
    {
        // A bare SqlConnection makes the file without AppDatabase's schema work.
        SqlConnection raw(path);
        raw.execute(QStringLiteral("CREATE TABLE users (id INTEGER PRIMARY KEY)"));
        raw.setUserVersion(35);
    }
    AppDatabase database(path);
    QCOMPARE(database.runAndWait([](SqlConnection& c) { return test::tableNames(c); }),
             QStringList{QStringLiteral("users")});
    // The version reads 33 afterwards although 35 was stored, while still no tables were added.
    QCOMPARE(database.runAndWait([](SqlConnection& c) { return c.userVersion(); }), 33);
}

void TestAppDatabase::newFileTokenIsUniqueButAllowsManyNulls()
{
    test::TempDatabase temp;
    temp.run([](SqlConnection& c) {
        const QString insert =
            QStringLiteral("INSERT INTO collection_accounts (uuid, customer_name, token) VALUES (?, 'A', ?)");
        // SQLite's unique indexes treat NULLs as distinct from each other, so two rows with an
        // empty SqlValue token both go in.
        c.execute(insert, {QStringLiteral("a"), SqlValue{}});
        c.execute(insert, {QStringLiteral("b"), SqlValue{}});
        c.execute(insert, {QStringLiteral("c"), QStringLiteral("T1")});
    });
    // A second 'T1' token breaks the unique index, and the error reaches the caller of temp.run.
    QVERIFY_THROWS_EXCEPTION(DatabaseError, temp.run([](SqlConnection& c) {
        c.execute(
            QStringLiteral("INSERT INTO collection_accounts (uuid, customer_name, token) VALUES ('d', 'A', 'T1')"));
    }));
}

void TestAppDatabase::openingReplacesARetiredIndex()
{
    test::TempDatabase temp;
    temp.run([](SqlConnection& c) {
        // The current index is dropped and the retired one made, so the file looks like one left
        // by an older build.
        c.execute(QStringLiteral("DROP INDEX idx_collection_activities_range"));
        c.execute(QStringLiteral("CREATE INDEX idx_collection_activities_occurred ON collection_activities ("
                                 "occurred_at, type, deleted_at, connected, disposition_group)"));
    });

    AppDatabase reopened(temp.path());
    const auto names = reopened.runAndWait([](SqlConnection& c) {
        QStringList found;
        c.forEachRow(
            QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'index' AND tbl_name = ? ORDER BY name"),
            {QStringLiteral("collection_activities")}, [&found](const ResultRow& row) { found << *row.text(u"name"); });
        return found;
    });
    // Names are sorted; the autoindex is the one SQLite makes for a UNIQUE or PRIMARY KEY
    // constraint of the table, and the retired name is absent.
    QCOMPARE(names, QStringList({"idx_collection_activities_account", "idx_collection_activities_pending",
                                 "idx_collection_activities_range", "sqlite_autoindex_collection_activities_1"}));
}

void TestAppDatabase::calendarRangesReadOnlyTheDatedAccounts_data()
{
    QTest::addColumn<QString>("retired");  // the index that older builds made instead
    QTest::addColumn<QString>("index");
    QTest::addColumn<QString>("range");  // as the calendar asks for its month
    QTest::newRow("follow-ups") << "idx_collection_accounts_follow_up_events"
                                << "idx_collection_accounts_follow_up_dated"
                                << "SELECT uuid, customer_name, next_follow_up FROM collection_accounts "
                                   "WHERE +deleted_at IS NULL AND next_follow_up BETWEEN ? AND ?";
    QTest::newRow("promises") << "idx_collection_accounts_ptp"
                              << "idx_collection_accounts_ptp_dated"
                              << "SELECT uuid, customer_name, ptp_date, ptp_amount_cents FROM collection_accounts "
                                 "WHERE +deleted_at IS NULL AND ptp_date BETWEEN ? AND ?";
}

void TestAppDatabase::calendarRangesReadOnlyTheDatedAccounts()
{
    QFETCH(QString, retired);
    QFETCH(QString, index);
    QFETCH(QString, range);
    test::TempDatabase temp;
    temp.run([&](SqlConnection& c) {
        // The retired index is made on unrelated columns; only its name must match what the
        // opening looks for.
        c.execute(QStringLiteral("DROP INDEX ") + index);
        c.execute(QStringLiteral("CREATE INDEX %1 ON collection_accounts (uuid, customer_name)").arg(retired));
    });

    AppDatabase reopened(temp.path());
    const auto [indexes, plan] = reopened.runAndWait([&](SqlConnection& c) {
        QStringList found;
        c.forEachRow(QStringLiteral("SELECT name, sql FROM sqlite_master WHERE type = 'index' AND name IN (?, ?)"),
                     {retired, index}, [&found](const ResultRow& row) {
                         found << *row.text(u"name") + QLatin1Char('|') + row.text(u"sql").value_or(QString());
                     });
        QString detail;
        // EXPLAIN QUERY PLAN needs values for both placeholders; 0 and 1 serve, and the detail
        // lines are joined into one string to search.
        c.forEachRow(QStringLiteral("EXPLAIN QUERY PLAN ") + range, {qint64(0), qint64(1)},
                     [&detail](const ResultRow& row) { detail += row.text(u"detail").value_or(QString()); });
        return std::pair(found, detail);
    });
    // The retired index is gone, and the new one leaves the undated accounts out.
    QCOMPARE(indexes.size(), 1);
    QVERIFY2(indexes.front().startsWith(index + QLatin1Char('|')), qPrintable(indexes.front()));
    // The stored CREATE INDEX must end in its WHERE clause, making it a partial index that holds
    // only accounts with a date set.
    QVERIFY2(indexes.front().endsWith(QStringLiteral(" IS NOT NULL")), qPrintable(indexes.front()));
    QVERIFY2(plan.contains(QStringLiteral("USING COVERING INDEX ") + index), qPrintable(plan));
}

// A file from before the day-figure triggers were spelt out gets today's triggers when it opens:
// the IN lists they held made every insert of activities crawl.
void TestAppDatabase::openingReplacesOutdatedActivityTriggers()
{
    const auto activityTriggers = [](SqlConnection& c) {
        QStringList found;
        c.forEachRow(QStringLiteral("SELECT name, sql FROM sqlite_master WHERE type = 'trigger' AND tbl_name = "
                                    "'collection_activities' ORDER BY name"),
                     {}, [&found](const ResultRow& row) { found << *row.text(u"name") + u'|' + *row.text(u"sql"); });
        return found;
    };
    test::TempDatabase fresh;
    const QStringList current = fresh.run(activityTriggers);
    // A fresh file has four triggers on collection_activities; their names and text are what the
    // repaired file must match.
    QCOMPARE(current.size(), 4);

    test::TempDatabase temp;
    temp.run([](SqlConnection& c) {
        c.execute(QStringLiteral("DROP TRIGGER collection_activity_days_update_new"));
        // The planted trigger keeps its name but uses an IN list in its body.
        c.execute(QStringLiteral(
            "CREATE TRIGGER collection_activity_days_update_new AFTER UPDATE OF type ON collection_activities "
            "WHEN NEW.deleted_at IS NULL BEGIN UPDATE collection_activity_days SET attempts = attempts + "
            "(NEW.type IN ('call', 'sms', 'field')) WHERE day = NEW.occurred_at / 86400; END"));
    });
    // The planted trigger must differ from today's, or the final comparison would prove nothing.
    QVERIFY(temp.run(activityTriggers) != current);

    AppDatabase reopened(temp.path());
    QCOMPARE(reopened.runAndWait(activityTriggers), current);
}

namespace {

// Execute on a folder lets its owner enter it, so owner-only folders get read, write and execute,
// and files get read and write.
constexpr QFile::Permissions kOwnerOnlyFolder = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner;
constexpr QFile::Permissions kOwnerOnlyFile = QFile::ReadOwner | QFile::WriteOwner;

// Permissions as the file system keeps them, without the current user's view that Qt adds.
QFile::Permissions stored(const QString& path)
{
    return QFile::permissions(path) &
           (QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadGroup | QFile::WriteGroup |
            QFile::ExeGroup | QFile::ReadOther | QFile::WriteOther | QFile::ExeOther);
}

}  // namespace

// The folders it makes, the file and the journal of a write are for the owner alone.
void TestAppDatabase::newFileIsPrivate()
{
#ifndef Q_OS_UNIX
    // QSKIP ends the test here on other systems, as these Unix permission bits do not bind there.
    QSKIP("Permissions are access lists here");
#endif
    QTemporaryDir dir;
    // Neither folder exists yet, so the opening must make both levels.
    const QString folder = dir.filePath(QStringLiteral("data/ViRAV"));
    const QString path = folder + QStringLiteral("/virav.db");
    AppDatabase database(path);
    const QFile::Permissions journal = database.runAndWait([&path](SqlConnection& c) {
        Transaction transaction(c);
        c.execute(QStringLiteral("INSERT INTO app_settings (key, value) VALUES ('k', 'v')"));
        // Read inside the open transaction, while the journal file exists beside the database;
        // after commit it may be gone.
        const QFile::Permissions during = stored(path + QStringLiteral("-journal"));
        transaction.commit();
        return during;
    });
    QCOMPARE(stored(dir.filePath(QStringLiteral("data"))), kOwnerOnlyFolder);
    QCOMPARE(stored(folder), kOwnerOnlyFolder);
    QCOMPARE(stored(path), kOwnerOnlyFile);
    QCOMPARE(journal, kOwnerOnlyFile);
}

void TestAppDatabase::existingFileBecomesPrivate()
{
#ifndef Q_OS_UNIX
    QSKIP("Permissions are access lists here");
#endif
    test::TempDatabase temp;
    {
        // The file is made by a bare connection outside AppDatabase and then widened to group and
        // other read, so the first job must narrow it.
        SqlConnection earlier(temp.path());
    }
    QVERIFY(QFile::setPermissions(temp.path(), kOwnerOnlyFile | QFile::ReadGroup | QFile::ReadOther));
    temp.run([](SqlConnection&) {});
    QCOMPARE(stored(temp.path()), kOwnerOnlyFile);
}

void TestAppDatabase::unwritableFolderOrFileFailsTheOpening_data()
{
    QTest::addColumn<bool>("folderWritable");
    QTest::addColumn<QString>("message");
    QTest::newRow("a folder that cannot be written to")
        << false << QStringLiteral("The database folder %1 cannot be written to");
    // Only a fragment is checked for the unwritable file; %1 becomes the native form of the folder
    // path.
    QTest::newRow("a file that cannot be written to") << true << QStringLiteral("of its folder %1.");
}

// A file at the current version needs no write to open: without the check the opening succeeded
// and the first write, a sign-in, failed with "attempt to write a readonly database".
void TestAppDatabase::unwritableFolderOrFileFailsTheOpening()
{
    QFETCH(bool, folderWritable);
    QFETCH(QString, message);
    QTemporaryDir dir;
    const QString folder = dir.filePath(QStringLiteral("ViRAV"));
    const QString path = folder + QStringLiteral("/virav.db");
    // A temporary AppDatabase makes the file at the current version and closes it at the end of
    // the statement.
    AppDatabase(path).runAndWait([](SqlConnection&) {});
    QVERIFY(QFile::setPermissions(path, QFile::ReadOwner));
    // Read and execute without write leave the folder enterable, so only writing to it fails.
    if (!folderWritable)
        QVERIFY(QFile::setPermissions(folder, QFile::ReadOwner | QFile::ExeOwner));

    test::FilePermissionChecks checks;
    // When checks.active() is false the permissions set above would not be enforced for this
    // process, so the test skips.
    if (!checks.active())
        QSKIP("File permissions cannot be made to bind here");
    AppDatabase database(path);
    try {
        database.runAndWait([](SqlConnection&) {});
        QFAIL("opened without an error");
    } catch (const DatabaseError& error) {
        QVERIFY2(error.message().contains(message.arg(QDir::toNativeSeparators(folder))), qPrintable(error.message()));
    }
    // Gives the owner write access back so the temporary folder can be removed.
    QFile::setPermissions(folder, kOwnerOnlyFolder);
}

// QTEST_GUILESS_MAIN makes a QCoreApplication and runs the slots; the moc include is needed
// because the Q_OBJECT class lives in this file.
QTEST_GUILESS_MAIN(TestAppDatabase)
#include "tst_app_database.moc"
