// A PC killed while it writes a pulled page loses nothing: the page and its cursor are one
// transaction, so the next synchronisation pulls that page again and ends where the hub is. A pull
// large enough to write with the indexes paused from page to page leaves a file whose next opening
// makes them whole: indexes, triggers, search notes, day figures and attempts as if never paused.
//
// The test runs itself a second time as the PC that gets killed ("--apply-child <database> <hub>
// <table> <rows>"): that process stops inside a page's transaction, after some of its rows of the
// table are written, and says so.

#include "core/platform/uuid.h"
#include "data/database/activity_day_figures.h"
#include "data/repositories/collections_query.h"
#include "data/repositories/pulled_page_pause.h"
#include "support/await_future.h"
#include "support/collections_rows.h"
#include "support/schema_dump.h"
#include "support/sync_hub_process.h"
#include "support/sync_pc.h"
#include "support/ui_await.h"
#include "tables/collection_accounts_table.h"

#include <QCoreApplication>
#include <QProcess>
#include <QTest>

#include <sqlite3.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <thread>

using namespace virav;
using test::SyncHubProcess;
using test::SyncPc;

namespace {

const char kMidApply[] = "MID-APPLY\n";
const QDateTime kNow = QDateTime::fromSecsSinceEpoch(1760000000);

std::atomic<int> writtenRows{0};
int rowsBeforeTheKill = 0;
QByteArray killedInTable;

// Called by SQLite for every row written, inside the running transaction.
void stopInsideTheTransaction(void*, int, const char*, const char* table, sqlite3_int64)
{
    if (killedInTable != table || ++writtenRows != rowsBeforeTheKill)
        return;
    [[maybe_unused]] const auto written = ::write(STDOUT_FILENO, kMidApply, sizeof kMidApply - 1);
    for (;;)
        std::this_thread::sleep_for(std::chrono::seconds(1));  // until killed
}

int runChild(const QString& databasePath, const QString& hubUrl, const QByteArray& table, int rows)
{
    killedInTable = table;
    rowsBeforeTheKill = rows;
    AppDatabase database(databasePath);
    test::MemorySecureStore secureStore;
    SyncRepository repository(database, secureStore);
    database.runAndWait([](SqlConnection& c) { sqlite3_update_hook(c.handle(), &stopInsideTheTransaction, nullptr); });
    const Actor actor = test::storeSyncOperator(database);
    test::awaitOnUiThread(repository.setServerUrl(hubUrl, actor));
    test::awaitOnUiThread(repository.syncNow(actor), 60000);
    return 1;  // never reached: the parent kills it first
}

}  // namespace

class TestSyncCrash : public QObject {
    Q_OBJECT

private slots:
    void aKillWhileApplyingAPullConvergesAtTheNextSync_data();
    void aKillWhileApplyingAPullConvergesAtTheNextSync();
};

void TestSyncCrash::aKillWhileApplyingAPullConvergesAtTheNextSync_data()
{
    QTest::addColumn<int>("pageRows");
    QTest::addColumn<int>("accountCount");
    QTest::addColumn<int>("callsPerAccount");
    QTest::addColumn<QByteArray>("killedIn");
    QTest::addColumn<int>("killedAt");
    QTest::addColumn<int>("pagesIn");  // written whole before the kill
    // Killed in the middle of the second page.
    QTest::newRow("small pages") << 100 << 300 << 0 << QByteArray("collection_accounts") << 150 << 1;
    // The accounts pause in the first page, the calls in the second (as many as the table holds);
    // killed in the third, which the pause goes on through.
    QTest::newRow("between pages of a paused pull")
        << int(PulledPagePause::kLeastRows) << int(PulledPagePause::kLeastRows) << 3
        << QByteArray("collection_activities") << 3 * int(PulledPagePause::kLeastRows) / 2 << 2;
}

void TestSyncCrash::aKillWhileApplyingAPullConvergesAtTheNextSync()
{
    QFETCH(const int, pageRows);
    QFETCH(const int, accountCount);
    QFETCH(const int, callsPerAccount);
    QFETCH(const QByteArray, killedIn);
    QFETCH(const int, killedAt);
    QFETCH(const int, pagesIn);
    const int rowCount = accountCount * (1 + callsPerAccount);
    SyncHubProcess hub({.pageRows = pageRows});
    SyncPc a;
    a.connect(hub.url());
    a.temp().run([accountCount, callsPerAccount](SqlConnection& c) {
        Transaction transaction(c);
        for (int i = 0; i < accountCount; ++i) {
            auto row = CollectionAccountsCompanion::insert(platform::newUuid(), QStringLiteral("Account %1").arg(i));
            row.outstandingCents = 1000 + i;
            c.insert(row);
            for (int call = 0; call < callsPerAccount; ++call) {
                auto activity = test::activityRow(row.uuid.value(), QStringLiteral("call"));
                activity.occurredAt = kNow.addDays(-((i + call) % 9));
                activity.agentUuid = std::optional<QString>(QStringLiteral("agent-%1").arg(call));
                activity.connected = std::optional<bool>(i % 2 == 0);
                c.insert(activity);
            }
        }
        transaction.commit();
    });
    QCOMPARE(a.sync().pushed, rowCount);

    SyncPc b;  // its database file is opened by the child first
    const auto schemaOf = [](SyncPc& pc) {
        QStringList schema = pc.temp().run([](SqlConnection& c) { return test::sqliteMaster(c); });
        schema.sort();  // indexes made anew take new places
        return schema;
    };
    const QStringList schema = schemaOf(a);
    QProcess child;
    child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--apply-child"), b.temp().path(), hub.url(),
                                                          QString::fromLatin1(killedIn), QString::number(killedAt)});
    QVERIFY(QTest::qWaitFor(
        [&] { return child.readAllStandardOutput().contains("MID-APPLY") || child.state() == QProcess::NotRunning; },
        60000));
    QCOMPARE(child.state(), QProcess::Running);
    child.kill();  // SIGKILL: no clean-up of any kind
    QVERIFY(child.waitForFinished(10000));

    // The pages before the kill are in with their cursor; nothing of the one it stopped survived.
    // Opened again, the file has every index and trigger, and nothing left written down as paused.
    QCOMPARE(b.state().lastPulledSeq, qint64(pagesIn * pageRows));
    QCOMPARE(b.count(QStringLiteral("SELECT COUNT(*) FROM collection_accounts")) +
                 b.count(QStringLiteral("SELECT COUNT(*) FROM collection_activities")),
             pagesIn * pageRows);
    QCOMPARE(schemaOf(b), schema);
    QCOMPARE(b.temp().run([](SqlConnection& c) {
        return c.selectFirst(QStringLiteral("PRAGMA integrity_check"))->text(u"integrity_check");
    }),
             std::optional<QString>(QStringLiteral("ok")));
    QCOMPARE(b.count(QStringLiteral("SELECT COUNT(*) FROM app_settings WHERE key LIKE 'paused%'")), 0);
    // The day figures are those of the calls written, the attempts count them, and the search
    // finds the accounts written.
    const QString dayFigures =
        QStringLiteral("SELECT day, agent_key, activities, attempts, connected, unconnected FROM "
                       "collection_activity_days ORDER BY day, agent_key");
    const QStringList days = b.temp().run([&](SqlConnection& c) { return test::selectedRows(c, dayFigures); });
    QCOMPARE(days.isEmpty(), callsPerAccount == 0);
    b.temp().run([](SqlConnection& c) { ActivityDayFigures::rebuild(c); });
    QCOMPARE(b.temp().run([&](SqlConnection& c) { return test::selectedRows(c, dayFigures); }), days);
    QCOMPARE(b.count(QStringLiteral("SELECT COUNT(*) FROM collection_accounts AS a WHERE a.attempts <> (SELECT "
                                    "COUNT(*) FROM collection_activities WHERE account_uuid = a.uuid)")),
             0);
    const CollectionsQuery query(b.db(), [] { return kNow; });
    const auto found = test::await(query.accounts(AccountsQuery().copyWith({.search = QStringLiteral("Account 12")}),
                                                  AccountScope::unrestricted()));
    QVERIFY(!found.empty());
    QCOMPARE(
        int(test::customerNames(found).size()),
        b.count(QStringLiteral("SELECT COUNT(*) FROM collection_accounts WHERE customer_name LIKE '%Account 12%'")));

    b.connect(hub.url());
    const SyncResult result = b.sync();
    QVERIFY2(result.ok, qPrintable(result.message));
    QCOMPARE(result.pulled, rowCount - pagesIn * pageRows);
    QCOMPARE(result.serverSeq, qint64(rowCount));
    auto accounts = [](SyncPc& pc) {
        std::vector<std::pair<QString, qint64>> values;
        for (const CollectionAccount& account : test::allRows<CollectionAccount>(pc.temp()))
            values.emplace_back(account.uuid, account.outstandingCents);
        std::sort(values.begin(), values.end());
        return values;
    };
    QCOMPARE(accounts(b), accounts(a));
    // The attempts follow the calls written here, whatever count the accounts came with.
    QCOMPARE(b.count(QStringLiteral("SELECT COUNT(*) FROM collection_accounts WHERE attempts <> ")
                         .append(QString::number(callsPerAccount))),
             0);
}

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc == 6 && std::strcmp(argv[1], "--apply-child") == 0)
        return runChild(QString::fromLocal8Bit(argv[2]), QString::fromLocal8Bit(argv[3]), QByteArray(argv[4]),
                        std::atoi(argv[5]));
    TestSyncCrash test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_sync_crash.moc"
