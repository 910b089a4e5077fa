// A PC killed while it writes a pulled page loses nothing: the page and its cursor are one
// transaction, so the next synchronisation pulls that page again and ends where the hub is. A page
// large enough to write with the indexes and triggers paused leaves them as they were.
//
// The test runs itself a second time as the PC that gets killed ("--apply-child <database> <hub>
// <rows>"): that process stops inside the page's transaction, after some of its rows are written,
// and says so.

#include "core/platform/uuid.h"
#include "data/repositories/pulled_page_pause.h"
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

std::atomic<int> writtenAccounts{0};
int rowsBeforeTheKill = 0;

// Called by SQLite for every row written, inside the running transaction.
void stopInsideTheTransaction(void*, int, const char*, const char* table, sqlite3_int64)
{
    if (std::strcmp(table, "collection_accounts") != 0 || ++writtenAccounts != rowsBeforeTheKill)
        return;
    [[maybe_unused]] const auto written = ::write(STDOUT_FILENO, kMidApply, sizeof kMidApply - 1);
    for (;;)
        std::this_thread::sleep_for(std::chrono::seconds(1));  // until killed
}

int runChild(const QString& databasePath, const QString& hubUrl, int rows)
{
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
    // Killed in the middle of the second page.
    QTest::newRow("small pages") << 100;
    // The second page brings the table as many rows as it holds: written with its indexes paused.
    QTest::newRow("pages that pause the indexes") << int(PulledPagePause::kLeastRows);
}

void TestSyncCrash::aKillWhileApplyingAPullConvergesAtTheNextSync()
{
    QFETCH(const int, pageRows);
    const int accountCount = 3 * pageRows;
    SyncHubProcess hub({.pageRows = pageRows});
    SyncPc a;
    a.connect(hub.url());
    a.temp().run([accountCount](SqlConnection& c) {
        Transaction transaction(c);
        for (int i = 0; i < accountCount; ++i) {
            auto row = CollectionAccountsCompanion::insert(platform::newUuid(), QStringLiteral("Account %1").arg(i));
            row.outstandingCents = 1000 + i;
            c.insert(row);
        }
        transaction.commit();
    });
    QCOMPARE(a.sync().pushed, accountCount);

    SyncPc b;  // its database file is opened by the child first
    const auto schemaOf = [](SyncPc& pc) {
        QStringList schema = pc.temp().run([](SqlConnection& c) { return test::sqliteMaster(c); });
        schema.sort();  // indexes made anew take new places
        return schema;
    };
    const QStringList schema = schemaOf(a);
    QProcess child;
    child.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("--apply-child"), b.temp().path(), hub.url(), QString::number(pageRows * 3 / 2)});
    QVERIFY(QTest::qWaitFor(
        [&] { return child.readAllStandardOutput().contains("MID-APPLY") || child.state() == QProcess::NotRunning; },
        60000));
    QCOMPARE(child.state(), QProcess::Running);
    child.kill();  // SIGKILL: no clean-up of any kind
    QVERIFY(child.waitForFinished(10000));

    // The first page is in with its cursor; nothing of the second survived the kill, and the
    // indexes and triggers are all there.
    QCOMPARE(b.state().lastPulledSeq, qint64(pageRows));
    const auto written = test::allRows<CollectionAccount>(b.temp());
    QCOMPARE(int(written.size()), pageRows);
    QCOMPARE(schemaOf(b), schema);
    QCOMPARE(b.temp().run([](SqlConnection& c) {
        return c.selectFirst(QStringLiteral("PRAGMA integrity_check"))->text(u"integrity_check");
    }),
             std::optional<QString>(QStringLiteral("ok")));

    b.connect(hub.url());
    const SyncResult result = b.sync();
    QVERIFY2(result.ok, qPrintable(result.message));
    QCOMPARE(result.pulled, accountCount - pageRows);
    QCOMPARE(result.serverSeq, qint64(accountCount));
    auto accounts = [](SyncPc& pc) {
        std::vector<std::pair<QString, qint64>> values;
        for (const CollectionAccount& account : test::allRows<CollectionAccount>(pc.temp()))
            values.emplace_back(account.uuid, account.outstandingCents);
        std::sort(values.begin(), values.end());
        return values;
    };
    QCOMPARE(accounts(b), accounts(a));
}

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc == 5 && std::strcmp(argv[1], "--apply-child") == 0)
        return runChild(QString::fromLocal8Bit(argv[2]), QString::fromLocal8Bit(argv[3]), std::atoi(argv[4]));
    TestSyncCrash test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_sync_crash.moc"
