// A pull that brings a table at least as many rows as it holds (a new PC's first) writes them with
// the table's indexes and triggers paused and makes them anew in the page's transaction. What it
// leaves must be what the same rows written page by page into the indexes as they stand leave:
// the rows, the balances and statuses the payments give, the history of removed accounts, the day
// figures, the search and the schema itself.

#include "core/platform/uuid.h"
#include "data/database/activity_day_figures.h"
#include "data/repositories/collections_query.h"
#include "data/repositories/pulled_page_pause.h"
#include "support/await_future.h"
#include "support/collections_rows.h"
#include "support/schema_dump.h"
#include "support/sql_statement_log.h"
#include "support/sync_hub_process.h"
#include "support/sync_pc.h"
#include "tables/collection_payments_table.h"

#include <QTemporaryDir>
#include <QTest>

#include <type_traits>
#include <variant>

using namespace virav;
using test::await;
using test::SyncHubProcess;
using test::SyncPc;

namespace {

// Above the least a page must bring a table for its indexes to be paused.
constexpr int kAccounts = int(PulledPagePause::kLeastRows) + 200;
const QDateTime kNow = QDateTime::fromSecsSinceEpoch(1760000000);

// Accounts as imported, each with a call on one of a few days by one of two agents and a payment;
// every tenth account removed, its call still live (the removal's history rule takes it).
void fillPortfolio(SyncPc& pc)
{
    pc.temp().run([](SqlConnection& c) {
        Transaction transaction(c);
        for (int i = 0; i < kAccounts; ++i) {
            auto account = test::accountRow(QStringLiteral("Dela Cruz %1").arg(i));
            account.accountNo = std::optional<QString>(QStringLiteral("AC-%1").arg(i));
            account.outstandingCents = 100000 + i;
            account.balanceBeforePaymentsCents = std::optional<qint64>(100000 + i);
            account.updatedAt = kNow;
            if (i % 10 == 9)
                account.deletedAt = std::optional<QDateTime>(kNow);
            c.insert(account);
            auto call = test::activityRow(account.uuid.value(), QStringLiteral("call"));
            call.occurredAt = kNow.addDays(-(i % 7));
            call.agentUuid = std::optional<QString>(QStringLiteral("agent-%1").arg(i % 2));
            call.connected = std::optional<bool>(i % 3 == 0);
            call.updatedAt = kNow.addSecs(-10);
            c.insert(call);
            auto payment = CollectionPaymentsCompanion::insert(platform::newUuid(), account.uuid.value(), kNow);
            // Every fifth pays the account off.
            payment.amountCents = i % 5 == 0 ? 100000 + i : 1000;
            payment.updatedAt = kNow;
            c.insert(payment);
        }
        transaction.commit();
    });
}

// The day figures; a day whose first activity left keeps its counts and forgets which it was.
const QString kDays = QStringLiteral(
    "SELECT day, agent_key, first_id IS NOT NULL, activities, attempts, connected, unconnected, rpc, tpc, ptp, "
    "ptp_kept, ptp_broken FROM collection_activity_days ORDER BY day, agent_key");
const QString kDayCounts =
    QStringLiteral("SELECT day, agent_key, activities, attempts, connected, unconnected, rpc, tpc, ptp, ptp_kept, "
                   "ptp_broken FROM collection_activity_days ORDER BY day, agent_key");

QStringList rowsOf(SyncPc& pc, const QString& sql)
{
    return pc.temp().run([sql](SqlConnection& c) { return test::selectedRows(c, sql); });
}

QStringList searchFor(SyncPc& pc, const QString& text)
{
    const CollectionsQuery query(pc.db(), [] { return kNow; });
    QStringList names = test::customerNames(
        await(query.accounts(AccountsQuery().copyWith({.search = text}), AccountScope::unrestricted())));
    names.sort();
    return names;
}

}  // namespace

class TestSyncBulkPull : public QObject {
    Q_OBJECT

private slots:
    void aLargePullLeavesWhatPageByPageLeaves();
};

void TestSyncBulkPull::aLargePullLeavesWhatPageByPageLeaves()
{
    QTemporaryDir dir;
    SyncPc office;
    fillPortfolio(office);
    const QString copy = dir.filePath(QStringLiteral("office.db"));
    office.backUpTo(copy);
    SyncPc sameOffice(copy);

    // One hub answers the whole portfolio in one page, the other in pages too small to pause for.
    SyncHubProcess wholeHub({.pageRows = 3 * kAccounts});
    SyncHubProcess pagedHub({.pageRows = int(PulledPagePause::kLeastRows) / 3});
    office.connect(wholeHub.url());
    sameOffice.connect(pagedHub.url());
    QCOMPARE(office.sync().pushed, 3 * kAccounts);
    QCOMPARE(sameOffice.sync().pushed, 3 * kAccounts);

    SyncPc bulk;
    SyncPc paged;
    bulk.connect(wholeHub.url());
    paged.connect(pagedHub.url());
    // In any order: the indexes made anew take new places in the schema.
    const auto schemaOf = [](SyncPc& pc) {
        QStringList schema = pc.temp().run([](SqlConnection& c) { return test::sqliteMaster(c); });
        schema.sort();
        return schema;
    };
    const QStringList schema = schemaOf(bulk);
    SyncResult bulkResult;
    {
        const test::SqlStatementLog log(bulk.db());
        bulkResult = bulk.sync();
        // The path under test was taken: the indexes went and came back in the page.
        QVERIFY(log.count(u"DROP INDEX") > 0);
        QVERIFY(log.count(u"DROP TRIGGER") > 0);
    }
    SyncResult pagedResult;
    {
        const test::SqlStatementLog log(paged.db());
        pagedResult = paged.sync();
        QCOMPARE(log.count(u"DROP INDEX"), 0);
    }
    QVERIFY2(bulkResult.ok, qPrintable(bulkResult.message));
    QCOMPARE(bulkResult.pulled, 3 * kAccounts);
    QCOMPARE(bulkResult.skipped, 0);
    QCOMPARE(pagedResult.pulled, bulkResult.pulled);

    QCOMPARE(schemaOf(bulk), schema);
    QCOMPARE(rowsOf(bulk, QStringLiteral("PRAGMA integrity_check")), QStringList{"ok"});
    for (const QString table : {"collection_accounts", "collection_activities", "collection_payments"}) {
        const auto rows = bulk.syncedContent(table);
        QCOMPARE(int(rows.size()), kAccounts);
        QVERIFY2(rows == paged.syncedContent(table), qPrintable(table));
    }
    // The payments moved the balances and the statuses; the removals took their accounts' calls.
    QCOMPARE(bulk.count(QStringLiteral("SELECT COUNT(*) FROM collection_accounts WHERE status = 'paid'")),
             kAccounts / 5);
    QCOMPARE(bulk.count(QStringLiteral("SELECT COUNT(*) FROM collection_activities WHERE deleted_at IS NOT NULL")),
             kAccounts / 10);

    const QStringList days = rowsOf(bulk, kDays);
    QVERIFY(!days.isEmpty());
    QCOMPARE(days, rowsOf(paged, kDays));
    const QStringList counts = rowsOf(bulk, kDayCounts);
    bulk.temp().run([](SqlConnection& c) { ActivityDayFigures::rebuild(c); });
    QCOMPARE(rowsOf(bulk, kDayCounts), counts);

    // The search finds the new accounts, as a plain scan does.
    const QStringList found = searchFor(bulk, QStringLiteral("AC-12"));
    QCOMPARE(found, searchFor(paged, QStringLiteral("AC-12")));
    QCOMPARE(found.size(), bulk.count(QStringLiteral("SELECT COUNT(*) FROM collection_accounts WHERE deleted_at IS "
                                                     "NULL AND account_no LIKE '%AC-12%'")));
    QVERIFY(found.size() > 1);

    // The next page that brings fewer rows than the tables hold writes into the indexes as they stand.
    auto late = test::accountRow(QStringLiteral("Late Debtor"));
    late.updatedAt = kNow.addSecs(60);
    test::insertRow(office.temp(), late);
    QCOMPARE(office.sync().pushed, 1);
    const test::SqlStatementLog log(bulk.db());
    QCOMPARE(bulk.sync().pulled, 1);
    QCOMPARE(log.count(u"DROP INDEX"), 0);
    QCOMPARE(searchFor(bulk, QStringLiteral("Late Debtor")), QStringList{"Late Debtor"});
}

QTEST_MAIN(TestSyncBulkPull)
#include "tst_sync_bulk_pull.moc"
