// A PC killed while it writes a pulled page loses nothing: the page and its cursor are one
// transaction, so the next synchronisation pulls that page again and ends where the hub is.
//
// The test runs itself a second time as the PC that gets killed ("--apply-child <database> <hub>"):
// that process stops inside the page's transaction, after some of its rows are written, and says so.

#include "core/platform/uuid.h"
#include "support/collections_rows.h"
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
#include <cstring>
#include <thread>

using namespace virav;
using test::SyncHubProcess;
using test::SyncPc;

namespace {

constexpr int kAccounts = 300;
constexpr int kPageRows = 100;
constexpr int kRowsBeforeTheKill = 150;  // in the middle of the second page
const char kMidApply[] = "MID-APPLY\n";

std::atomic<int> writtenAccounts{0};

// Called by SQLite for every row written, inside the running transaction.
void stopInsideTheTransaction(void*, int, const char*, const char* table, sqlite3_int64)
{
    if (std::strcmp(table, "collection_accounts") != 0 || ++writtenAccounts != kRowsBeforeTheKill)
        return;
    [[maybe_unused]] const auto written = ::write(STDOUT_FILENO, kMidApply, sizeof kMidApply - 1);
    for (;;)
        std::this_thread::sleep_for(std::chrono::seconds(1));  // until killed
}

int runChild(const QString& databasePath, const QString& hubUrl)
{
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
    void aKillWhileApplyingAPullConvergesAtTheNextSync();
};

void TestSyncCrash::aKillWhileApplyingAPullConvergesAtTheNextSync()
{
    SyncHubProcess hub({.pageRows = kPageRows});
    SyncPc a;
    a.connect(hub.url());
    for (int i = 0; i < kAccounts; ++i) {
        auto row = CollectionAccountsCompanion::insert(platform::newUuid(), QStringLiteral("Account %1").arg(i));
        row.outstandingCents = 1000 + i;
        test::insertRow(a.temp(), row);
    }
    QCOMPARE(a.sync().pushed, kAccounts);

    SyncPc b;  // its database file is opened by the child first
    QProcess child;
    child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--apply-child"), b.temp().path(), hub.url()});
    QVERIFY(QTest::qWaitFor(
        [&] { return child.readAllStandardOutput().contains("MID-APPLY") || child.state() == QProcess::NotRunning; },
        60000));
    QCOMPARE(child.state(), QProcess::Running);
    child.kill();  // SIGKILL: no clean-up of any kind
    QVERIFY(child.waitForFinished(10000));

    // The first page is in with its cursor; nothing of the second survived the kill.
    QCOMPARE(b.state().lastPulledSeq, qint64(kPageRows));
    const auto written = test::allRows<CollectionAccount>(b.temp());
    QCOMPARE(int(written.size()), kPageRows);

    b.connect(hub.url());
    const SyncResult result = b.sync();
    QVERIFY2(result.ok, qPrintable(result.message));
    QCOMPARE(result.pulled, kAccounts - kPageRows);
    QCOMPARE(result.serverSeq, qint64(kAccounts));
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
    if (argc == 4 && std::strcmp(argv[1], "--apply-child") == 0)
        return runChild(QString::fromLocal8Bit(argv[2]), QString::fromLocal8Bit(argv[3]));
    TestSyncCrash test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_sync_crash.moc"
