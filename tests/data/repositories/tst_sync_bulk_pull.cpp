// A pull that brings a table at least as many rows as it holds (a new PC's first) writes them with
// the table's indexes paused from that page to the end of the pull, and makes them anew once, after
// its last page. What it leaves must be what the same rows written page by page into the indexes as
// they stand leave: the rows, the balances and statuses the payments give, the attempts the calls
// give, the history of removed accounts, the day figures, the search and the schema itself.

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

// Accounts as imported, each with two calls on some of a few days by one of two agents and a
// payment; every tenth account removed, its calls still live (the removal's history rule takes
// them).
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
            for (int day : {i % 7, i % 5}) {
                auto call = test::activityRow(account.uuid.value(), QStringLiteral("call"));
                call.occurredAt = kNow.addDays(-day);
                call.agentUuid = std::optional<QString>(QStringLiteral("agent-%1").arg(i % 2));
                call.connected = std::optional<bool>(i % 3 == 0);
                call.updatedAt = kNow.addSecs(-10);
                c.insert(call);
            }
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
    void aLargePullLeavesWhatPageByPageLeaves_data();
    void aLargePullLeavesWhatPageByPageLeaves();
};

// Pushed in table order: the accounts, then their calls, then their payments.
constexpr int kRows = 4 * kAccounts;

void TestSyncBulkPull::aLargePullLeavesWhatPageByPageLeaves_data()
{
    QTest::addColumn<int>("pageRows");
    QTest::newRow("in one page") << kRows;
    // The accounts pause in the first page and go on paused in the second; the calls pause in the
    // third (as many as the table holds) and go on in the fourth; the payments never bring enough.
    QTest::newRow("in pages") << int(PulledPagePause::kLeastRows);
}

void TestSyncBulkPull::aLargePullLeavesWhatPageByPageLeaves()
{
    QFETCH(const int, pageRows);
    QTemporaryDir dir;
    SyncPc office;
    fillPortfolio(office);
    const QString copy = dir.filePath(QStringLiteral("office.db"));
    office.backUpTo(copy);
    SyncPc sameOffice(copy);

    // One hub answers in pages that pause, the other in pages too small to pause for.
    SyncHubProcess wholeHub({.pageRows = pageRows});
    SyncHubProcess pagedHub({.pageRows = int(PulledPagePause::kLeastRows) / 3});
    office.connect(wholeHub.url());
    sameOffice.connect(pagedHub.url());
    QCOMPARE(office.sync().pushed, kRows);
    QCOMPARE(sameOffice.sync().pushed, kRows);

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
        // The path under test was taken: the indexes went, and came back each once, after the
        // last row of the paused tables.
        const int dropped = log.count(u"DROP INDEX");
        QVERIFY(dropped > 0);
        QCOMPARE(log.count(u"CREATE INDEX"), dropped);
        QVERIFY(log.count(u"DROP TRIGGER") > 0);
        const QStringList statements = log.statements();
        const auto last = [&statements](QStringView fragment) {
            for (qsizetype i = statements.size() - 1; i >= 0; --i) {
                if (statements.at(i).contains(fragment))
                    return i;
            }
            return qsizetype(-1);
        };
        QVERIFY(last(u"INSERT INTO \"collection_activities\"") < log.indexOf(u"CREATE INDEX"));
        QVERIFY(last(u"INSERT INTO \"collection_accounts\"") < log.indexOf(u"CREATE INDEX"));
    }
    // Nothing is left written down as paused.
    QCOMPARE(bulk.count(QStringLiteral("SELECT COUNT(*) FROM app_settings WHERE key LIKE 'paused%'")), 0);
    SyncResult pagedResult;
    {
        const test::SqlStatementLog log(paged.db());
        pagedResult = paged.sync();
        QCOMPARE(log.count(u"DROP INDEX"), 0);
    }
    QVERIFY2(bulkResult.ok, qPrintable(bulkResult.message));
    QCOMPARE(bulkResult.pulled, kRows);
    QCOMPARE(bulkResult.skipped, 0);
    QCOMPARE(pagedResult.pulled, bulkResult.pulled);

    QCOMPARE(schemaOf(bulk), schema);
    QCOMPARE(rowsOf(bulk, QStringLiteral("PRAGMA integrity_check")), QStringList{"ok"});
    for (const auto& [table, count] :
         {std::pair{"collection_accounts", kAccounts}, std::pair{"collection_activities", 2 * kAccounts},
          std::pair{"collection_payments", kAccounts}}) {
        const auto rows = bulk.syncedContent(QString::fromLatin1(table));
        QCOMPARE(int(rows.size()), count);
        QVERIFY2(rows == paged.syncedContent(QString::fromLatin1(table)), table);
    }
    // The payments moved the balances and the statuses; the removals took their accounts' calls.
    QCOMPARE(bulk.count(QStringLiteral("SELECT COUNT(*) FROM collection_accounts WHERE status = 'paid'")),
             kAccounts / 5);
    QCOMPARE(bulk.count(QStringLiteral("SELECT COUNT(*) FROM collection_activities WHERE deleted_at IS NOT NULL")),
             2 * kAccounts / 10);
    // Each live account counts its live calls, and they are numbered in order.
    QCOMPARE(bulk.count(QStringLiteral("SELECT COUNT(*) FROM collection_accounts AS a WHERE a.deleted_at IS NULL AND "
                                       "a.attempts <> 2")),
             0);
    QCOMPARE(bulk.count(QStringLiteral("SELECT COUNT(*) FROM collection_activities WHERE deleted_at IS NULL AND "
                                       "attempt_no NOT IN (1, 2)")),
             0);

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
