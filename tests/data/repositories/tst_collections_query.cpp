/*
 * Exercises the collections read side against a temporary SQLite file: the account list and its
 * count, DPD summaries and breakdowns, the search index and how its route is chosen, read stops,
 * sort rules, user scope, the display of unassigned accounts and campaign lists. Each case builds
 * a Fixture whose CollectionsQuery and CollectionsSummaries read through the fixed clock kNow. It
 * fills the fixture with account rows and compares the repositories' answers with hand-traced
 * expectations or with plain SQL run on the same file. Read-only table-driven cases share lazily
 * built fixtures held by the test object, while cases that write build their own. Plan checks
 * capture the statements the repositories run and ask SQLite how it would execute them, with and
 * without planted statistics.
 */
#include "core/collections/account_scope.h"
#include "core/collections/text_trim.h"
#include "data/database/account_search_index.h"
#include "data/database/read_stop_guard.h"
#include "data/repositories/account_filter.h"
#include "data/repositories/blast_audience.h"
#include "data/repositories/clients_repository.h"
#include "data/repositories/collections_bulk.h"
#include "data/repositories/collections_deletion.h"
#include "data/repositories/collections_query.h"
#include "data/repositories/collections_summaries.h"
#include "support/await_future.h"
#include "support/collections_rows.h"
#include "support/sql_statement_log.h"
#include "support/temp_database.h"
#include "support/user_rows.h"
#include "tables/collection_accounts_table.h"
#include "tables/users_table.h"

#include <QSemaphore>
#include <QTest>

#include <sqlite3.h>

#include <array>
#include <atomic>
#include <memory>

using namespace virav;
using test::await;

// These three types travel through QTest data columns, and QFETCH can only read them once they are
// registered as metatypes.
Q_DECLARE_METATYPE(AccountsQueryChange)
Q_DECLARE_METATYPE(AccountFilter::SearchUse)
Q_DECLARE_METATYPE(AccountScope)

namespace {

// The repositories' clock in every fixture. Filter rows sit a second on either side of the
// boundaries derived from it, so an off-by-one in a comparison shows.
const QDateTime kNow(QDate(2026, 3, 15), QTime(10, 0, 0));
// Midnight of kNow's day. The due rows sit one second before it, at the last second of the day
// (plus 24 h minus 1 s) and exactly at the next midnight.
const QDateTime kStartOfToday(QDate(2026, 3, 15), QTime(0, 0, 0));

// Takes the list by value and sorts the copy, so comparisons can ignore the order the query
// returned without touching the caller's list.
QStringList sorted(QStringList names)
{
    names.sort();
    return names;
}

// One temporary database plus the two readers under test, both given kNow as their clock. temp
// must stay declared first: members are built in declaration order, and query and summaries call
// temp.db() in their initialisers.
struct Fixture {
    test::TempDatabase temp;
    CollectionsQuery query{temp.db(), [] { return kNow; }};
    CollectionsSummaries summaries{temp.db(), [] { return kNow; }};

    // Returns the id the new row was stored under, which searchIndexFollowsWrites later targets
    // with raw SQL.
    qint64 add(const CollectionAccountsCompanion& row) { return test::insertRow(temp, row); }

    // Blocks on the asynchronous page read and keeps only the customer names, in the order the
    // query returned them. Callers that do not test order sort both sides first.
    QStringList names(const AccountsQuery& q, const AccountScope& scope = AccountScope::unrestricted())
    {
        return test::customerNames(await(query.accounts(q, scope)));
    }
};

// Six live accounts that each stand out on some filter, and one deleted account that would match
// nearly every filter if deletion were not honoured.
void addFilterAccounts(Fixture& f)
{
    // Ana sits on every boundary that should still include her: a follow-up one second before
    // today began (overdue) and an allocation exactly kFreshSeconds ago (still fresh).
    auto ana = test::accountRow(QStringLiteral("Ana Cruz"));
    ana.dpdBucket = QStringLiteral("30");
    ana.status = QStringLiteral("new");
    ana.assignedTo = QStringLiteral("u1");
    ana.clientId = 1;
    ana.campaign = QStringLiteral("C1");
    ana.address = QStringLiteral("12 Rizal St");
    ana.nextFollowUp = kStartOfToday.addSecs(-1);
    // The fresh window includes its edge. Carla below is one second older and falls to spillover,
    // so the two rows pin the comparison.
    ana.allocationDate = kNow.addSecs(-AccountFilter::kFreshSeconds);
    ana.accountNo = QStringLiteral("ACC-001");
    ana.mobile = QStringLiteral("09171234567");
    f.add(ana);

    // Ben has no address at all (null), unlike Carla's empty one. His follow-up is at 23:59:59
    // today, the last moment that still counts as due.
    auto ben = test::accountRow(QStringLiteral("BEN REYES"));
    ben.dpdBucket = QStringLiteral("60");
    ben.status = QStringLiteral("paid");
    ben.assignedTo = QStringLiteral("u2");
    ben.clientId = 2;
    ben.campaign = QStringLiteral("C2");
    ben.endorsedTeam = QStringLiteral("tele");
    ben.nextFollowUp = kStartOfToday.addSecs(24 * 3600 - 1);
    ben.cardNo = QStringLiteral("4111-2222");
    f.add(ben);

    auto carla = test::accountRow(QStringLiteral("Carla Dizon"));
    carla.dpdBucket = QStringLiteral("30");
    carla.status = QStringLiteral("in_progress");
    carla.clientId = 1;
    carla.address = QStringLiteral("");
    carla.endorsedTeam = QStringLiteral("digital");
    // Exactly the next midnight, which is tomorrow and so not due; it marks the exclusive end of
    // today.
    carla.nextFollowUp = kStartOfToday.addSecs(24 * 3600);
    // With her in_progress status Carla would be callable, but this flag takes her out of the
    // callable filter.
    carla.doNotContact = true;
    carla.allocationDate = kNow.addSecs(-AccountFilter::kFreshSeconds - 1);
    carla.phone = QStringLiteral("02-555-0101");
    f.add(carla);

    // Dan has no follow-up date and an allocation one day old, so he is fresh but never due.
    auto dan = test::accountRow(QStringLiteral("Dan Uy"));
    dan.dpdBucket = QStringLiteral("90");
    dan.status = QStringLiteral("ptp");
    dan.assignedTo = QStringLiteral("u1");
    dan.campaign = QStringLiteral("C1");
    dan.address = QStringLiteral("Makati");
    dan.endorsedTeam = QStringLiteral("legal");
    dan.allocationDate = kNow.addDays(-1);
    f.add(dan);

    // Eve and Gina carry no DPD bucket, allocation or follow-up. They show only where a filter
    // keeps such rows: no filter, spillover, or tele for Gina.
    auto eve = test::accountRow(QStringLiteral("Eve Tan"));
    eve.status = QStringLiteral("lost");
    eve.clientId = 2;
    eve.address = QStringLiteral("Pasig");
    eve.endorsedTeam = QStringLiteral("field");
    f.add(eve);

    auto gina = test::accountRow(QStringLiteral("Gina O'Brien"));
    gina.status = QStringLiteral("endorsed");
    gina.address = QStringLiteral("Cebu");
    gina.endorsedTeam = QStringLiteral("tele");
    f.add(gina);

    // Copies Ana's values almost field for field, so any filter that keeps Ana would also keep
    // this row if deleted_at were ignored. No expected list names it.
    auto gone = test::accountRow(QStringLiteral("Ana Deleted"));
    gone.dpdBucket = QStringLiteral("30");
    gone.status = QStringLiteral("new");
    gone.assignedTo = QStringLiteral("u1");
    gone.clientId = 1;
    gone.campaign = QStringLiteral("C1");
    gone.nextFollowUp = kStartOfToday;
    gone.allocationDate = kNow;
    gone.mobile = QStringLiteral("09171234567");
    gone.deletedAt = std::optional<QDateTime>(kNow.addDays(-2));
    f.add(gone);
}

// Accounts whose searched fields hold what a search pattern can trip on: letters beyond ASCII in
// both cases, quotes, the wildcard characters themselves, characters outside the basic plane,
// numbers and dashes, a term that only spans two fields, and a deleted account.
void addSearchAccounts(Fixture& f)
{
    // added counts the rows added so far. Row n goes to bucket n mod 3 with balance 1000 + n; for
    // example the fourth call (n = 3) lands in current with 1003 cents.
    const QStringList buckets{QStringLiteral("current"), QStringLiteral("30"), QStringLiteral("90")};
    int added = 0;
    auto add = [&f, &buckets, &added](const char* name, const char* accountNo, const char* cardNo, const char* mobile,
                                      const char* phone, bool deleted = false) {
        auto row = test::accountRow(QString::fromUtf8(name));
        // Spread over three buckets with distinct balances, so the totals tell the rows apart.
        row.dpdBucket = buckets.at(added % buckets.size());
        row.outstandingCents = 1000 + added;
        ++added;
        row.accountNo = QString::fromUtf8(accountNo);
        row.cardNo = QString::fromUtf8(cardNo);
        row.mobile = QString::fromUtf8(mobile);
        row.phone = QString::fromUtf8(phone);
        if (deleted)
            row.deletedAt = std::optional<QDateTime>(kNow);
        f.add(row);
    };
    // Both Marias hold mobiles containing 1234567 and phones starting 02-555-01, which the digit
    // and dash cases count as two matches.
    add("Maria dela Cruz", "ACC-00012", "4111-0001", "09171234567", "02-555-0101");
    add("MARIA DELA CRUZ JR", "ACC-00120", "4111-0002", "09181234567", "02-555-0102");
    add("José Peña", "acc-99", "5500", "0919", "");
    add("JOSÉ PEÑA", "ACC-X", "", "0920", "");
    // The name starts with an accented capital. SQLite's LIKE folds only ASCII case, so a search
    // in lowercase accents misses it.
    add("Ñino Élan", "B_1", "", "", "");
    add("Gina O'Brien", "100% PAID", "", "", "");
    add("Say \"Hi\" Co", "A_B_C", "", "", "");
    add("Tess 😀😀😀 Lim", "XYZ", "", "", "");
    add("Rosa", "", "", "0918", "");
    // A deleted copy of the first row's account number and mobile, under a name only it contains,
    // so "delacruz" tests deletion alone.
    add("Gone Delacruz", "ACC-00012", "", "09171234567", "", true);
}

// What the search answered before the index: the LIKE terms over every live account.
const QString kPlainScanWhere = QStringLiteral(" WHERE deleted_at IS NULL AND (customer_name LIKE ?1"
                                               " OR account_no LIKE ?1 OR card_no LIKE ?1"
                                               " OR mobile LIKE ?1 OR phone LIKE ?1)");

// Returns the names sorted. The search is trimmed like the query's but not escaped, so % and _ act
// as wildcards here too, and the wildcard cases rely on that.
QStringList plainScanNames(Fixture& f, const QString& search)
{
    // For example "  cruz jr " plus a non-breaking space becomes "%cruz jr%", which the trimming
    // case expects to match one live row.
    const QString pattern = QLatin1Char('%') + trimText(search) + QLatin1Char('%');
    return f.temp.run([pattern](SqlConnection& c) {
        QStringList names;
        for (const ResultRow& row :
             c.select(QStringLiteral("SELECT customer_name FROM collection_accounts") + kPlainScanWhere, {pattern}))
            names << *row.text(u"customer_name");
        names.sort();
        return names;
    });
}

// The workspace's totals of the same plain scan, per stored bucket: "bucket:count/balance" in
// bucket order.
QString plainScanTotals(Fixture& f, const QString& search)
{
    // Built the same way as in plainScanNames, so the names and the totals cover exactly the same
    // rows.
    const QString pattern = QLatin1Char('%') + trimText(search) + QLatin1Char('%');
    return f.temp.run([pattern](SqlConnection& c) {
        QStringList groups;
        for (const ResultRow& row :
             c.select(QStringLiteral("SELECT dpd_bucket, COUNT(*) AS n,"
                                     " SUM(outstanding_cents) AS balance"
                                     " FROM collection_accounts") +
                          kPlainScanWhere + QStringLiteral(" GROUP BY dpd_bucket ORDER BY dpd_bucket"),
                      {pattern}))
            groups << QStringLiteral("%1:%2/%3")
                          .arg(row.text(u"dpd_bucket").value_or(QStringLiteral("null")))
                          .arg(row.integer(u"n").value_or(0))
                          .arg(row.integer(u"balance").value_or(0));
        groups.sort();  // in breakdownText's order
        return groups.join(QLatin1Char(' '));
    });
}

// Renders the entries in the order given, without sorting, so a comparison also checks the order
// of the buckets. scope expects all seven buckets from current to 180, zeros included.
QString dpdText(const std::vector<DpdSummary>& summary)
{
    QStringList parts;
    for (const DpdSummary& entry : summary)
        parts << QStringLiteral("%1:%2/%3").arg(entry.bucket).arg(entry.count).arg(entry.balanceCents);
    return parts.join(QLatin1Char(' '));
}

// Same "bucket:count/balance" shape as plainScanTotals, with a missing bucket written as "null",
// so the two strings are equal exactly when the groups agree.
QString breakdownText(const DpdBreakdown& breakdown)
{
    // Sorted by text rather than by swapping the groups: GCC 12 takes a swapped std::optional<QString>
    // for uninitialised.
    QStringList texts;
    for (const auto& group : breakdown.groups)
        texts << QStringLiteral("%1:%2/%3")
                     .arg(group.bucket.value_or(QStringLiteral("null")))
                     .arg(group.count)
                     .arg(group.balanceCents);
    texts.sort();
    return texts.join(QLatin1Char(' '));
}

// The plan SQLite chooses for a statement, one step a line. Its parameters stay unbound: without
// statistics the plan does not depend on their values.
QString queryPlan(SqlConnection& c, const QString& sql)
{
    // Each EXPLAIN QUERY PLAN row carries one step, and column 3 holds its detail text.
    const QByteArray text = (QStringLiteral("EXPLAIN QUERY PLAN ") + sql).toUtf8();
    sqlite3_stmt* raw = nullptr;
    // A statement that fails to prepare returns a marker text instead of a plan. The plan tests
    // fail on "not prepared" and print the whole text.
    if (sqlite3_prepare_v2(c.handle(), text.constData(), int(text.size()), &raw, nullptr) != SQLITE_OK)
        return QStringLiteral("not prepared: ") + QString::fromUtf8(sqlite3_errmsg(c.handle()));
    // Finalises the statement on every return from this point on.
    const std::unique_ptr<sqlite3_stmt, decltype(&sqlite3_finalize)> statement(raw, &sqlite3_finalize);
    QString plan;
    // Stops at the first result that is not a row, whether the statement is done or failed. A
    // failure only shortens the plan.
    while (sqlite3_step(raw) == SQLITE_ROW)
        plan += QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(raw, 3))) + QLatin1Char('\n');
    return plan;
}

// What ANALYZE wrote for the accounts' indexes of a 200,000-account portfolio. Deleted accounts
// carry distinct deletion times, so every index with deleted_at second reads as if "deleted_at IS
// NULL" named a hundred rows.
constexpr std::array<std::pair<const char*, const char*>, 23> kLargePortfolioStatistics{{
    {"idx_collection_accounts_worklist", "200000 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1"},
    {"idx_collection_accounts_uuid_name", "200000 1 1"},
    {"idx_collection_accounts_team", "200000 40000 99"},
    {"idx_collection_accounts_status", "200000 33334 99"},
    {"idx_collection_accounts_sort_last_attempt", "200000 2 1 1"},
    {"idx_collection_accounts_sort_follow_up", "200000 3 1 1"},
    {"idx_collection_accounts_sort_due", "200000 1 1 1"},
    {"idx_collection_accounts_sort_attempts", "200000 6452 1 1"},
    {"idx_collection_accounts_sort_alloc_desc", "200000 1 1 1"},
    {"idx_collection_accounts_sort_alloc", "200000 1 1 1"},
    {"idx_collection_accounts_sort_aging", "200000 500 1 1"},
    {"idx_collection_accounts_ptp_dated", "200 200 67 1 1 1"},
    {"idx_collection_accounts_pending", "200000 1"},
    {"idx_collection_accounts_follow_up_dated", "79788 1 1 1 1"},
    {"idx_collection_accounts_follow_up", "200000 3 3"},
    {"idx_collection_accounts_dpd", "200000 28572 99 1"},
    {"idx_collection_accounts_client", "200000 40000 4445 97"},
    {"idx_collection_accounts_campaign", "200000 4879 98"},
    {"idx_collection_accounts_buckets", "200000 28572 99 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1"},
    {"idx_collection_accounts_blast", "200000 100000 100 99 99 91 62 20 1 1"},
    {"idx_collection_accounts_agent", "200000 4879 98 1 1 1"},
    {"sqlite_autoindex_collection_accounts_2", "200000 200000"},
    {"sqlite_autoindex_collection_accounts_1", "200000 1"},
}};

// Gives the file the statistics of a large portfolio and makes the connection plan with them.
void analyseAsLargePortfolio(SqlConnection& c)
{
    // A plain ANALYZE first makes sure sqlite_stat1 exists and holds the file's own measurements.
    // The next statement then drops those measurements for the accounts table.
    c.execute(QStringLiteral("ANALYZE"));
    c.execute(QStringLiteral("DELETE FROM sqlite_stat1 WHERE tbl = 'collection_accounts'"));
    // Replaces them with the large-portfolio rows, one per index. Other tables keep what ANALYZE
    // measured.
    for (const auto& [index, stat] : kLargePortfolioStatistics)
        c.execute(QStringLiteral("INSERT INTO sqlite_stat1 (tbl, idx, stat) VALUES ('collection_accounts', ?, ?)"),
                  {QString::fromLatin1(index), QString::fromLatin1(stat)});
    // Analysing the schema table reloads every table's statistics into the connection.
    c.execute(QStringLiteral("ANALYZE sqlite_master"));
}

// The steps of a plan that start with the prefix, one per line.
QStringList stepsStartingWith(const QString& plan, const QString& prefix)
{
    // Splitting skips empty parts, so the trailing newline that queryPlan leaves adds no blank
    // step.
    QStringList steps;
    for (const QString& step : plan.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        if (step.startsWith(prefix))
            steps << step;
    }
    return steps;
}

}  // namespace

// Holds the slots QTest runs. Each *_data slot feeds the slot of the same name row by row, and
// lazily built fixtures are shared by read-only cases for the test object's lifetime.
class TestCollectionsQuery : public QObject {
    Q_OBJECT

private slots:
    void filter_data();
    void filter();
    void searchTextIsBoundNotSpliced();
    void indexedSearchMatchesPlainScan_data();
    void indexedSearchMatchesPlainScan();
    void searchIndexFollowsWrites();
    void searchRoute_data();
    void searchRoute();
    void searchRouteOfTotalsFollowsTheAccounts();
    void pageRoute_data();
    void pageRoute();
    void readsGivenUpBeforeTheyRunEndWithAnError();
    void readsGivenUpBeforeTheyRunMakeNoSearchIndexLookUp();
    void aStopEndsTheRunningStatement();
    void searchMatchQuery_data();
    void searchMatchQuery();
    void sortRules_data();
    void sortRules();
    void workspaceReadsNeverFetchRowsThroughAnIndexScan_data();
    void workspaceReadsNeverFetchRowsThroughAnIndexScan();
    void workspacePlansHoldUnderStatistics_data();
    void workspacePlansHoldUnderStatistics();
    void pagingAndCount();
    void scope_data();
    void scope();
    void anAgentSeesTheAccountsDistributedToThem();
    void accountByUuid();
    void accountsOfNobodysWorkShowAsUnassigned();
    void distinctCampaigns();
    void distinctCampaignsMatchPlainScan_data();
    void distinctCampaignsMatchPlainScan();

private:
    // Read-only fixtures shared by the rows of one table of cases.
    Fixture& filterFixture();
    // The filter accounts in a file that holds the statistics of a large portfolio.
    Fixture& analysedFilterFixture();
    Fixture& sortFixture();
    Fixture& searchFixture();
    Fixture& routeFixture();
    Fixture& campaignFixture();

    // Each stays null until its accessor first builds it. After that every row of a table reuses
    // the same file, so a case that writes to one must undo its change.
    std::unique_ptr<Fixture> filterFixture_;
    std::unique_ptr<Fixture> analysedFilterFixture_;
    std::unique_ptr<Fixture> searchFixture_;
    std::unique_ptr<Fixture> routeFixture_;
    std::unique_ptr<Fixture> sortFixture_;
    std::unique_ptr<Fixture> campaignFixture_;
};

// Builds and fills the fixture on the first call only. Later rows get the same file without the
// rows being added again.
Fixture& TestCollectionsQuery::filterFixture()
{
    if (!filterFixture_) {
        filterFixture_ = std::make_unique<Fixture>();
        addFilterAccounts(*filterFixture_);
    }
    return *filterFixture_;
}

Fixture& TestCollectionsQuery::analysedFilterFixture()
{
    if (!analysedFilterFixture_) {
        analysedFilterFixture_ = std::make_unique<Fixture>();
        addFilterAccounts(*analysedFilterFixture_);
        // The statistics go in after the rows, so the planted sqlite_stat1 replaces what ANALYZE
        // measured on these few rows.
        analysedFilterFixture_->temp.run([](SqlConnection& c) { analyseAsLargePortfolio(c); });
    }
    return *analysedFilterFixture_;
}

void TestCollectionsQuery::filter_data()
{
    QTest::addColumn<AccountsQueryChange>("change");
    QTest::addColumn<QStringList>("expected");

    // The six live accounts. "Ana Deleted" must appear in no expectation.
    const QStringList everyone{"Ana Cruz", "BEN REYES", "Carla Dizon", "Dan Uy", "Eve Tan", "Gina O'Brien"};
    QTest::newRow("no filter: live accounts only") << AccountsQueryChange{} << everyone;
    QTest::newRow("dpd") << AccountsQueryChange{.dpd = "30"} << QStringList{"Ana Cruz", "Carla Dizon"};
    QTest::newRow("status") << AccountsQueryChange{.status = "paid"} << QStringList{"BEN REYES"};
    // Ana and Dan are assigned to u1; the deleted row is too, and is left out.
    QTest::newRow("assigned") << AccountsQueryChange{.assignedTo = "u1"} << QStringList{"Ana Cruz", "Dan Uy"};
    QTest::newRow("client") << AccountsQueryChange{.clientId = 1} << QStringList{"Ana Cruz", "Carla Dizon"};
    QTest::newRow("campaign") << AccountsQueryChange{.campaign = "C1"} << QStringList{"Ana Cruz", "Dan Uy"};
    // Ben's address is null and Carla's is empty, and both count as no address.
    QTest::newRow("no address: null or empty")
        << AccountsQueryChange{.noAddress = true} << QStringList{"BEN REYES", "Carla Dizon"};
    // Ana has no endorsed team and so belongs to tele, alongside Ben and Gina.
    QTest::newRow("team tele includes never endorsed")
        << AccountsQueryChange{.team = "tele"} << QStringList{"Ana Cruz", "BEN REYES", "Gina O'Brien"};
    QTest::newRow("team digital") << AccountsQueryChange{.team = "digital"} << QStringList{"Carla Dizon"};
    // Ana is overdue by one second and Ben is due at the day's last second. Carla's next-midnight
    // follow-up is left out.
    QTest::newRow("due: overdue and today 23:59:59, not tomorrow")
        << AccountsQueryChange{.dueOnly = true} << QStringList{"Ana Cruz", "BEN REYES"};
    // Only new (Ana) and ptp (Dan) remain. The paid, lost and endorsed rows drop out, and Carla's
    // in_progress row drops for doNotContact.
    QTest::newRow("callable: not closed, not do-not-contact")
        << AccountsQueryChange{.callableOnly = true} << QStringList{"Ana Cruz", "Dan Uy"};
    // Ana at exactly kFreshSeconds and Dan at one day old are fresh. Carla, one second older, is
    // not.
    QTest::newRow("fresh: 30 days to the second")
        << AccountsQueryChange{.batch = "fresh"} << QStringList{"Ana Cruz", "Dan Uy"};
    QTest::newRow("spillover: older or no allocation")
        << AccountsQueryChange{.batch = "spillover"}
        << QStringList{"BEN REYES", "Carla Dizon", "Eve Tan", "Gina O'Brien"};
    // An unrecognised batch value leaves the list unfiltered rather than empty.
    QTest::newRow("unknown batch adds nothing") << AccountsQueryChange{.batch = "stale"} << everyone;
    // Spaces and a non-breaking space trim to nothing, so no search is applied at all.
    QTest::newRow("blank search adds nothing")
        << AccountsQueryChange{.search = QString::fromUtf8(" \u00A0 ")} << everyone;
    QTest::newRow("search name ignores ASCII case")
        << AccountsQueryChange{.search = " ben "} << QStringList{"BEN REYES"};
    // "acc-0" matches Ana's ACC-001 only.
    QTest::newRow("search account number") << AccountsQueryChange{.search = "acc-0"} << QStringList{"Ana Cruz"};
    QTest::newRow("search card number") << AccountsQueryChange{.search = "4111"} << QStringList{"BEN REYES"};
    QTest::newRow("search mobile") << AccountsQueryChange{.search = "0917"} << QStringList{"Ana Cruz"};
    QTest::newRow("search phone") << AccountsQueryChange{.search = "555"} << QStringList{"Carla Dizon"};
    QTest::newRow("search with a quote") << AccountsQueryChange{.search = "o'brien"} << QStringList{"Gina O'Brien"};
    // LIKE's underscore matches any single character, so "d_n" matches "Dan".
    QTest::newRow("search underscore is a wildcard") << AccountsQueryChange{.search = "d_n"} << QStringList{"Dan Uy"};
    QTest::newRow("dpd and client and no address")
        << AccountsQueryChange{.dpd = "30", .clientId = 1, .noAddress = true} << QStringList{"Carla Dizon"};
    QTest::newRow("dpd and callable") << AccountsQueryChange{.dpd = "30", .callableOnly = true}
                                      << QStringList{"Ana Cruz"};
    // Of the tele accounts, Ana and Ben are due, and the expectation keeps only Ana once "a" is
    // searched too.
    QTest::newRow("team, due and search")
        << AccountsQueryChange{.search = "a", .team = "tele", .dueOnly = true} << QStringList{"Ana Cruz"};
    QTest::newRow("campaign, assigned and fresh")
        << AccountsQueryChange{.assignedTo = "u1", .campaign = "C1", .batch = "fresh"}
        << QStringList{"Ana Cruz", "Dan Uy"};
    // A paid account is not callable, so the conjunction is empty and the count must be 0.
    QTest::newRow("contradicting conditions")
        << AccountsQueryChange{.status = "paid", .callableOnly = true} << QStringList{};
}

void TestCollectionsQuery::filter()
{
    QFETCH(AccountsQueryChange, change);
    QFETCH(QStringList, expected);
    Fixture& f = filterFixture();
    // copyWith applies only the fields the change sets, on top of a default query.
    const AccountsQuery q = AccountsQuery().copyWith(change);
    QCOMPARE(sorted(f.names(q)), sorted(expected));
    // The count reaches the same filter through its own statement, so it must equal the list's
    // length.
    QCOMPARE(await(f.query.accountsCount(q, AccountScope::unrestricted())), qint64(expected.size()));
}

void TestCollectionsQuery::searchTextIsBoundNotSpliced()
{
    Fixture& f = filterFixture();
    // Each text would widen or alter the statement if it were spliced into the SQL. Bound as a
    // value it matches nothing, and neither does the quoted campaign.
    for (const QString& hostile :
         {QStringLiteral("' OR '1'='1"), QStringLiteral("x'); DELETE FROM collection_accounts; --"),
          QStringLiteral("%' OR 1=1 --")}) {
        const AccountsQuery q =
            AccountsQuery().copyWith({.search = hostile, .campaign = QStringLiteral("C1' OR '1'='1")});
        QCOMPARE(f.names(q), QStringList());
        QCOMPARE(await(f.query.accountsCount(q, AccountScope::unrestricted())), qint64(0));
    }
    // All six live accounts still count afterwards, so the DELETE text never ran as SQL.
    QCOMPARE(await(f.query.accountsCount({}, AccountScope::unrestricted())), qint64(6));
}

Fixture& TestCollectionsQuery::searchFixture()
{
    if (!searchFixture_) {
        searchFixture_ = std::make_unique<Fixture>();
        addSearchAccounts(*searchFixture_);
    }
    return *searchFixture_;
}

// One rare account and one more common one than the index route allows.
Fixture& TestCollectionsQuery::routeFixture()
{
    if (!routeFixture_) {
        routeFixture_ = std::make_unique<Fixture>();
        routeFixture_->temp.run([](SqlConnection& c) {
            // Inserted first, so it has the lowest id and is the only row that "rare" finds.
            c.execute(QStringLiteral("INSERT INTO collection_accounts (uuid, customer_name) VALUES ('r', 'Rare')"));
            // The recursion yields i from 1 to kIndexedSearchLimit + 1, because a new row is added
            // while i <= limit. "common" thus has one candidate more than the limit.
            c.execute(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i <= ?)"
                                     " INSERT INTO collection_accounts (uuid, customer_name)"
                                     " SELECT 'c' || i, 'Common ' || i FROM n"),
                      {AccountFilter::kIndexedSearchLimit});
        });
    }
    return *routeFixture_;
}

void TestCollectionsQuery::indexedSearchMatchesPlainScan_data()
{
    QTest::addColumn<QString>("search");
    // How many live accounts the plain scan finds: keeps each case honest about what it covers.
    QTest::addColumn<int>("matches");

    // Two letters give no run long enough for the index (see searchMatchQuery), yet both Marias
    // must still be found.
    QTest::newRow("two letters: no trigram") << "de" << 2;
    QTest::newRow("three letters") << "dela" << 2;
    QTest::newRow("ASCII case folded") << "mArIa DeLa" << 2;
    QTest::newRow("words with a blank") << "dela c" << 2;
    // Trimming removes the non-breaking space as well as the ordinary blanks.
    QTest::newRow("surrounding blanks trimmed") << "  cruz jr \u00A0" << 1;
    QTest::newRow("account number prefix") << "ACC-0012" << 1;
    // Both Marias' mobiles contain the digits; the deleted row's mobile does too and is left out.
    QTest::newRow("digits in mobile") << "1234567" << 2;
    QTest::newRow("dashes in phone") << "555-01" << 2;
    // "Peña" matches "José Peña" but not "JOSÉ PEÑA", because LIKE does not fold the case of ñ.
    QTest::newRow("accent as stored, ASCII case folded") << "Peña" << 1;
    QTest::newRow("accent of the other row") << "peÑa" << 1;
    // The stored name begins with an accented capital that LIKE does not fold, so the lowercase
    // search finds nothing.
    QTest::newRow("letter beyond ASCII, small") << "élan" << 0;
    QTest::newRow("letter beyond ASCII, as stored") << "Élan" << 1;
    QTest::newRow("single quote") << "o'brien" << 1;
    QTest::newRow("double quotes") << "\"hi\"" << 1;
    QTest::newRow("quote alone") << "\"" << 1;
    QTest::newRow("percent in the middle") << "mar%cruz" << 2;
    // A lone % matches every live account: nine of the ten rows, with the deleted one left out.
    QTest::newRow("percent only") << "%" << 9;
    QTest::newRow("percent typed after text") << "100%" << 1;
    QTest::newRow("underscore in the middle") << "jos_ pe" << 2;
    QTest::newRow("underscore between short runs") << "a_b_c" << 1;
    // Four underscores match any four characters, so every live row with a field of that length
    // matches: nine.
    QTest::newRow("underscores only") << "____" << 9;
    QTest::newRow("underscore stands for the dash") << "acc_00012" << 1;
    // Matches ACC-00120, with the dash standing for the underscore, but not ACC-00012, whose
    // digits after the dash begin 0001.
    QTest::newRow("underscore stands for one character only") << "acc_0012" << 1;
    QTest::newRow("runs on both sides of a wildcard") << "maria%jr" << 1;
    QTest::newRow("characters outside the basic plane") << QString::fromUtf8("😀😀😀") << 1;
    // Rosa's name and mobile together spell the term, but each field is matched on its own.
    QTest::newRow("term across two fields") << "rosa0918" << 0;
    // Only "Gone Delacruz" contains the term, and it is deleted.
    QTest::newRow("only a deleted account matches") << "delacruz" << 0;
    QTest::newRow("nothing matches") << "zzz" << 0;
}

void TestCollectionsQuery::indexedSearchMatchesPlainScan()
{
    QFETCH(QString, search);
    QFETCH(int, matches);
    Fixture& f = searchFixture();
    // The plain scan is the reference. Its size is checked first, so a case cannot pass through
    // both sides finding the wrong rows.
    const QStringList expected = plainScanNames(f, search);
    QCOMPARE(expected.size(), matches);
    const AccountsQuery q = AccountsQuery().copyWith({.search = search});
    QCOMPARE(sorted(f.names(q)), expected);
    // The count reaches the search through its own statement and must agree with the list and the
    // scan.
    QCOMPARE(await(f.query.accountsCount(q, AccountScope::unrestricted())), qint64(matches));
    // The DPD cards and the match count of the workspace, which take their own route.
    QCOMPARE(breakdownText(await(f.summaries.dpdBreakdown(q, AccountScope::unrestricted()))),
             plainScanTotals(f, search));
}

void TestCollectionsQuery::searchIndexFollowsWrites()
{
    // A fresh fixture, because this case rewrites and deletes rows.
    Fixture f;
    const qint64 id = f.add(test::accountRow(QStringLiteral("Original Name")));
    f.add(test::accountRow(QStringLiteral("Hard Deleted")));
    auto search = [&f](const char* text) { return f.names(AccountsQuery().copyWith({.search = text})); };
    // Searched once before the writes, so the index already knows the original name when the rows
    // change.
    QCOMPARE(search("original"), QStringList{"Original Name"});

    // Renames the first row and changes its mobile, and removes the second row outright rather
    // than marking it deleted.
    f.temp.run([id](SqlConnection& c) {
        c.execute(QStringLiteral("UPDATE collection_accounts SET customer_name = 'Renamed Person', mobile = '0999'"
                                 " WHERE id = ?"),
                  {id});
        c.execute(QStringLiteral("DELETE FROM collection_accounts WHERE customer_name = 'Hard Deleted'"));
    });
    QCOMPARE(search("original"), QStringList());
    QCOMPARE(search("renamed"), QStringList{"Renamed Person"});
    QCOMPARE(search("0999"), QStringList{"Renamed Person"});
    // A hard-deleted row must vanish from the index as well as from the table.
    QCOMPARE(search("hard del"), QStringList());

    // A row replaced under the same id by a write that fires no delete trigger: the index must
    // name it by its new values, not only its old ones.
    f.temp.run([id](SqlConnection& c) {
        c.execute(QStringLiteral("INSERT OR REPLACE INTO collection_accounts (id, uuid, customer_name)"
                                 " VALUES (?, 'replaced-uuid', 'Replacement Row')"),
                  {id});
    });
    QCOMPARE(search("replacement"), QStringList{"Replacement Row"});
    QCOMPARE(search("renamed"), QStringList());

    // The index holds only what the accounts hold: a rebuild from scratch answers the same.
    f.temp.run([](SqlConnection& c) { AccountSearchIndex::rebuild(c); });
    QCOMPARE(search("replacement"), QStringList{"Replacement Row"});

    // Clearing every account empties the index with them, and the accounts added after it are
    // found again.
    f.temp.run([](SqlConnection& c) {
        Transaction transaction(c);
        CollectionsDeletion::deleteAll(c, kNow);
        transaction.commit();
    });
    // Reads the search table directly. A missing count would read -1, so only a truly empty table
    // gives 0.
    QCOMPARE(f.temp.run([](SqlConnection& c) {
        return c.selectFirst(QStringLiteral("SELECT COUNT(*) AS n FROM collection_accounts_search"))
            ->integer(u"n")
            .value_or(-1);
    }),
             qint64(0));
    f.add(test::accountRow(QStringLiteral("After Clearing")));
    // Search still works after clearing, and the replaced row from before does not come back.
    QCOMPARE(search("after clear"), QStringList{"After Clearing"});
    QCOMPARE(search("replacement"), QStringList());
}

void TestCollectionsQuery::searchRoute_data()
{
    QTest::addColumn<QString>("search");
    QTest::addColumn<AccountFilter::SearchUse>("use");
    QTest::addColumn<bool>("indexed");

    using Use = AccountFilter::SearchUse;
    // The route cases run against routeFixture: one "Rare" row and kIndexedSearchLimit + 1
    // "Common" rows.
    QTest::newRow("blank") << "  " << Use::Page << false;
    QTest::newRow("two characters") << "ab" << Use::Page << false;
    QTest::newRow("two characters, totals") << "ab" << Use::Totals << false;
    // "rare" has a single candidate, well within the limit.
    QTest::newRow("a rare run") << "rare" << Use::Page << true;
    QTest::newRow("a rare run, totals") << "rare" << Use::Totals << true;
    // The wildcards split the pattern into runs, and "rare" is long enough to query the index.
    QTest::newRow("a rare run between wildcards") << "x%rare_" << Use::Page << true;
    // A run with no candidates still takes the index, because zero is within the limit.
    QTest::newRow("a run no account holds") << "zzz" << Use::Page << true;
    // "common" has kIndexedSearchLimit + 1 candidates, one too many.
    QTest::newRow("a run in more accounts than the limit") << "common" << Use::Page << false;
    QTest::newRow("totals: more than the limit and more than a share of the accounts")
        << "common" << Use::Totals << false;
}

void TestCollectionsQuery::searchRoute()
{
    QFETCH(QString, search);
    QFETCH(bool, indexed);
    QFETCH(AccountFilter::SearchUse, use);
    Fixture& f = routeFixture();
    const auto route =
        f.temp.run([search, use](SqlConnection& c) { return AccountFilter::searchRoute(c, search, use); });
    QCOMPARE(route == AccountFilter::SearchRoute::Index, indexed);
}

void TestCollectionsQuery::searchRouteOfTotalsFollowsTheAccounts()
{
    // The same candidates as above, but among many more accounts (ids reach far beyond them):
    // totals now take the index, a page still scans.
    Fixture& f = routeFixture();
    // With the candidates fixed at kIndexedSearchLimit + 1, the new highest id is kTotalsScanShare
    // × (limit + 2), which is more than kTotalsScanShare times the candidate count.
    const qint64 farId = AccountFilter::kTotalsScanShare * (AccountFilter::kIndexedSearchLimit + 2);
    const auto routes = f.temp.run([farId](SqlConnection& c) {
        c.execute(QStringLiteral("INSERT INTO collection_accounts (id, uuid, customer_name) VALUES (?, 'far', 'Far')"),
                  {farId});
        const auto totals = AccountFilter::searchRoute(c, u"common", AccountFilter::SearchUse::Totals);
        const auto page = AccountFilter::searchRoute(c, u"common", AccountFilter::SearchUse::Page);
        // Removed within the same run, so later cases of the shared routeFixture see the rows they
        // expect.
        c.execute(QStringLiteral("DELETE FROM collection_accounts WHERE id = ?"), {farId});
        return std::pair(totals, page);
    });
    QCOMPARE(routes.first, AccountFilter::SearchRoute::Index);
    QCOMPARE(routes.second, AccountFilter::SearchRoute::Scan);
}

void TestCollectionsQuery::pageRoute_data()
{
    QTest::addColumn<AccountsQueryChange>("change");
    QTest::addColumn<AccountScope>("scope");
    QTest::addColumn<bool>("indexed");

    // "ommon 1" names "Common 1", "Common 10".."Common 19" and so on: over half the accounts, within
    // the index's limit, so a walk of the balance order meets a hundred of them within some 200 rows.
    const AccountScope everyone = AccountScope::unrestricted();
    // "ab" has no run of three, so there is nothing to look up.
    QTest::newRow("no trigram") << AccountsQueryChange{.search = "ab"} << everyone << false;
    QTest::newRow("more candidates than the limit") << AccountsQueryChange{.search = "common"} << everyone << false;
    QTest::newRow("few candidates") << AccountsQueryChange{.search = "rare"} << everyone << true;
    QTest::newRow("many candidates, only the search narrows")
        << AccountsQueryChange{.search = "ommon 1"} << everyone << false;
    QTest::newRow("many candidates, balance ascending")
        << AccountsQueryChange{.search = "ommon 1", .sortRule = "balance_asc"} << everyone << false;
    QTest::newRow("many candidates, a page far down")
        << AccountsQueryChange{.search = "ommon 1", .page = 200} << everyone << true;
    QTest::newRow("many candidates, another filter narrows")
        << AccountsQueryChange{.search = "ommon 1", .clientId = 1} << everyone << true;
    QTest::newRow("many candidates, an order no index walks")
        << AccountsQueryChange{.search = "ommon 1", .sortRule = "dpd_desc"} << everyone << true;
    QTest::newRow("many candidates, within a scope")
        << AccountsQueryChange{.search = "ommon 1"} << AccountScope{std::set<qint64>{1}, std::nullopt} << true;
}

void TestCollectionsQuery::pageRoute()
{
    QFETCH(AccountsQueryChange, change);
    QFETCH(AccountScope, scope);
    QFETCH(bool, indexed);
    Fixture& f = routeFixture();
    const AccountsQuery q = AccountsQuery().copyWith(change);
    // q and scope are copied into the task, which runs on the worker after this frame has moved on
    // to waiting.
    const auto route = f.temp.run([q, scope](SqlConnection& c) { return AccountFilter::pageRoute(c, q, scope); });
    QCOMPARE(route == AccountFilter::SearchRoute::Index, indexed);
}

void TestCollectionsQuery::readsGivenUpBeforeTheyRunEndWithAnError()
{
    // One account, so the unstopped reads at the end have a known answer.
    Fixture f;
    f.add(test::accountRow(QStringLiteral("Ana")));
    const ReadStop stop;
    // The worker is held, so both reads wait in its queue while their asker gives them up.
    QSemaphore gate;
    // The task blocks the worker on gate until it is released, so the next two reads queue behind
    // it.
    auto held = f.temp.db().run([&gate](SqlConnection&) { gate.acquire(); });
    auto page = f.query.accounts(AccountsQuery(), AccountScope::unrestricted(), stop);
    auto totals = f.summaries.dpdBreakdown(AccountsQuery(), AccountScope::unrestricted(), stop);
    // The stop is requested before the worker is freed, so both queued reads find it set when they
    // start.
    stop.request();
    gate.release();
    // Waits for the blocking task to finish. gate is released first, or this wait would never
    // return.
    await(held);
    QVERIFY_THROWS_EXCEPTION(DatabaseError, await(page));
    QVERIFY_THROWS_EXCEPTION(DatabaseError, await(totals));
    // Reads without a stop still answer on the same connection.
    QCOMPARE(f.names(AccountsQuery()), QStringList{"Ana"});
    QCOMPARE(await(f.summaries.dpdBreakdown(AccountsQuery(), AccountScope::unrestricted())).matchCount(std::nullopt),
             qint64(1));
}

void TestCollectionsQuery::readsGivenUpBeforeTheyRunMakeNoSearchIndexLookUp()
{
    Fixture f;
    f.add(test::accountRow(QStringLiteral("Ana")));
    // This first search brings the index up to date with Ana, so the next add is the only pending
    // change.
    QCOMPARE(f.names(AccountsQuery().copyWith({.search = QStringLiteral("ana")})), QStringList{"Ana"});
    // Noted for the index, which reads it again before it is next searched.
    f.add(test::accountRow(QStringLiteral("Anabel")));
    // Logging starts only now, so the count below covers only the stopped reads.
    const test::SqlStatementLog log(f.temp.db());
    const ReadStop stop;
    const AccountsQuery search = AccountsQuery().copyWith({.search = QStringLiteral("anab")});
    QSemaphore gate;
    auto held = f.temp.db().run([&gate](SqlConnection&) { gate.acquire(); });
    auto page = f.query.accounts(search, AccountScope::unrestricted(), stop);
    auto totals = f.summaries.dpdBreakdown(search, AccountScope::unrestricted(), stop);
    stop.request();
    gate.release();
    await(held);
    QVERIFY_THROWS_EXCEPTION(DatabaseError, await(page));
    QVERIFY_THROWS_EXCEPTION(DatabaseError, await(totals));
    // Counting the candidates of a common run is the long part of choosing a route on a large file.
    QCOMPARE(log.count(u"collection_accounts_search"), 0);
    // The next read that is wanted brings the index up to date.
    QCOMPARE(sorted(f.names(AccountsQuery().copyWith({.search = QStringLiteral("ana")}))),
             QStringList({"Ana", "Anabel"}));
}

void TestCollectionsQuery::aStopEndsTheRunningStatement()
{
    Fixture f;
    const ReadStop stop;
    std::atomic<bool> started{false};
    // stop is copied into the task. The test relies on the copy seeing the request made through
    // the test's own object below.
    auto counted = f.temp.db().run([&started, stop](SqlConnection& c) {
        // The guard ties the stop to this connection while it lives. The second statement shows it
        // no longer acts once it is destroyed.
        const ReadStopGuard guard(c, stop);
        // Set before the long statement starts. The test waits for it, so the stop lands in the
        // middle of the statement rather than before it.
        started = true;
        // Far longer than the test may take, unless it is stopped.
        return c
            .selectFirst(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n"
                                        " WHERE i < 1000000000) SELECT COUNT(*) AS n FROM n"))
            ->integer(u"n")
            .value_or(0);
    });
    // QTRY_VERIFY polls through the event loop until started is true or its timeout passes.
    QTRY_VERIFY(started.load());
    stop.request();
    // The stopped statement ends with DatabaseError instead of a count.
    QVERIFY_THROWS_EXCEPTION(DatabaseError, await(counted));
    // The guard left with its read: the next statement runs to its end although the stop stays requested.
    const qint64 next = f.temp.run([](SqlConnection& c) {
        return c
            .selectFirst(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n"
                                        " WHERE i < 100000) SELECT COUNT(*) AS n FROM n"))
            ->integer(u"n")
            .value_or(0);
    });
    // The recursion counts from 1 to 100000, so a full run gives exactly that number.
    QCOMPARE(next, qint64(100000));
}

void TestCollectionsQuery::searchMatchQuery_data()
{
    QTest::addColumn<QString>("pattern");
    QTest::addColumn<QString>("query");  // empty: the index cannot help

    // Runs shorter than three characters give no index query, and "ab" has two.
    QTest::newRow("two characters") << "%ab%"
                                    << "";
    // One run of three becomes one quoted term.
    QTest::newRow("three characters") << "%abc%"
                                      << "\"abc\"";
    QTest::newRow("short runs around a wildcard") << "%ab_cd%"
                                                  << "";
    // The runs are ab, cde and fghi. Only those of three or more become quoted terms, joined by
    // AND.
    QTest::newRow("only the long runs") << "%ab_cde%fghi%"
                                        << "\"cde\" AND \"fghi\"";
    // Inside a quoted term a double quote is written twice.
    QTest::newRow("double quote doubled") << "%a\"b%"
                                          << "\"a\"\"b\"";
    // Two emoji are four UTF-16 units but only two characters, too short for a term.
    QTest::newRow("surrogate pairs count once") << QString::fromUtf8("%😀😀%") << "";
    QTest::newRow("three characters outside the basic plane")
        << QString::fromUtf8("%😀😀😀%") << QString::fromUtf8("\"😀😀😀\"");
    // Quoting keeps OR and * as plain text rather than full-text operators.
    QTest::newRow("full-text syntax stays literal") << "%a OR b*%"
                                                    << "\"a OR b*\"";
}

void TestCollectionsQuery::searchMatchQuery()
{
    QFETCH(QString, pattern);
    QFETCH(QString, query);
    QCOMPARE(AccountSearchIndex::matchQuery(pattern).value_or(QString()), query);
}

void TestCollectionsQuery::sortRules_data()
{
    QTest::addColumn<QString>("rule");
    QTest::addColumn<QStringList>("expected");

    // S2 has 300 and S4 has 200. S1 and S3 tie at 100, and the higher id S3 comes first.
    QTest::newRow("balance_desc, ties by id desc") << "balance_desc" << QStringList{"S2", "S4", "S3", "S1"};
    // S3 and S1 tie at 100 (S3 first by its higher id), then S4 at 200 and S2 at 300.
    QTest::newRow("balance_asc, ties by id desc") << "balance_asc" << QStringList{"S3", "S1", "S4", "S2"};
    // Aging days: S2 and S3 tie at 30 (S3 first by its higher id), then S1 at 10 and S4 at 5.
    QTest::newRow("dpd_desc") << "dpd_desc" << QStringList{"S3", "S2", "S1", "S4"};
    // S1 has no due date. S2 and S4 share t1, and S4 leads by its higher id; S3's t2 is last.
    QTest::newRow("due_asc, no date first") << "due_asc" << QStringList{"S1", "S4", "S2", "S3"};
    // S2 has no allocation date. S4 and S1 share t1, with S4 first, and S3's t2 comes last.
    QTest::newRow("alloc_asc, no date first") << "alloc_asc" << QStringList{"S2", "S4", "S1", "S3"};
    // The reverse of alloc_asc's dated part, with the undated S2 moved to the end.
    QTest::newRow("alloc_desc, no date last") << "alloc_desc" << QStringList{"S3", "S4", "S1", "S2"};
    // S2 has no follow-up and comes first. S4 and S3 share t1, with S4 first, and S1 at t2 is
    // last.
    QTest::newRow("followup_asc, no date first") << "followup_asc" << QStringList{"S2", "S4", "S3", "S1"};
    // Attempts run 0 (S2), 1 (S4), 2 and 2; S3 comes before S1 by its higher id.
    QTest::newRow("attempts_asc") << "attempts_asc" << QStringList{"S2", "S4", "S3", "S1"};
    // S4 and S1 were never attempted, with S4 first by id. S2 at t1 comes before S3 at t2.
    QTest::newRow("lastattempt_asc, never attempted first") << "lastattempt_asc" << QStringList{"S4", "S1", "S2", "S3"};
    // The rule text is never spliced into SQL; an unknown value falls back to the balance_desc
    // order.
    QTest::newRow("unknown rule sorts as the default")
        << "name; DROP TABLE users" << QStringList{"S2", "S4", "S3", "S1"};
}

void TestCollectionsQuery::sortRules()
{
    QFETCH(QString, rule);
    QFETCH(QStringList, expected);
    // The whole portfolio may walk the order's own index; a filtered list (here one that keeps
    // every account) chooses its page another way, in the same order.
    QCOMPARE(sortFixture().names(AccountsQuery().copyWith({.sortRule = rule})), expected);
    QCOMPARE(sortFixture().names(AccountsQuery().copyWith({.callableOnly = true, .sortRule = rule})), expected);
}

// Four accounts inserted as S1..S4, so a higher number is a higher id; every sort rule meets a tie
// or a missing value among them.
Fixture& TestCollectionsQuery::sortFixture()
{
    if (sortFixture_)
        return *sortFixture_;
    sortFixture_ = std::make_unique<Fixture>();
    Fixture& f = *sortFixture_;
    // t1 is earlier than t2, so ascending date orders put t1 first.
    const QDateTime t1 = kNow.addDays(-10);
    const QDateTime t2 = kNow.addDays(-5);
    auto s1 = test::accountRow(QStringLiteral("S1"));
    s1.outstandingCents = 100;
    s1.agingDays = 10;
    s1.allocationDate = t1;
    s1.nextFollowUp = t2;
    s1.attempts = 2;
    auto s2 = test::accountRow(QStringLiteral("S2"));
    s2.outstandingCents = 300;
    s2.agingDays = 30;
    s2.paymentDueDate = t1;
    s2.attempts = 0;
    s2.lastAttemptAt = t1;
    auto s3 = test::accountRow(QStringLiteral("S3"));
    s3.outstandingCents = 100;
    s3.agingDays = 30;
    s3.paymentDueDate = t2;
    s3.allocationDate = t2;
    s3.nextFollowUp = t1;
    s3.attempts = 2;
    s3.lastAttemptAt = t2;
    auto s4 = test::accountRow(QStringLiteral("S4"));
    s4.outstandingCents = 200;
    s4.agingDays = 5;
    s4.paymentDueDate = t1;
    s4.allocationDate = t1;
    s4.nextFollowUp = t1;
    s4.attempts = 1;
    for (const auto& row : {s1, s2, s3, s4})
        f.add(row);

    return f;
}

void TestCollectionsQuery::workspaceReadsNeverFetchRowsThroughAnIndexScan_data()
{
    QTest::addColumn<AccountsQueryChange>("change");
    QTest::addColumn<AccountScope>("scope");
    // An index that holds only the accounts the filter asks for may be walked row by row.
    QTest::addColumn<QString>("narrowIndex");
    // An index that every read must search (an agent's reads start from their own accounts).
    QTest::addColumn<QString>("searchedIndex");
    const AccountScope all = AccountScope::unrestricted();
    const AccountScope agent{std::nullopt, QStringLiteral("agent-1")};
    // The index that every plan of an agent case must search.
    const QString agentIndex = QStringLiteral("idx_collection_accounts_agent");
    QTest::newRow("client, DPD and callable")
        << AccountsQueryChange{.dpd = "90", .clientId = 3, .callableOnly = true} << all << QString() << QString();
    QTest::newRow("client, last attempt order")
        << AccountsQueryChange{.clientId = 3, .sortRule = "lastattempt_asc"} << all << QString() << QString();
    // The due filter may walk the partial follow-up index, which holds only accounts that have a
    // follow-up date.
    QTest::newRow("due, due date order: the accounts with a follow-up date")
        << AccountsQueryChange{.dueOnly = true, .sortRule = "due_asc"} << all
        << QStringLiteral("idx_collection_accounts_follow_up_dated") << QString();
    QTest::newRow("whole portfolio, DPD order")
        << AccountsQueryChange{.sortRule = "dpd_desc"} << all << QString() << QString();
    // An agent's own accounts with no filter: each plan must search the agent index and scan no
    // index.
    QTest::newRow("agent, every own account") << AccountsQueryChange{} << agent << QString() << agentIndex;
    QTest::newRow("agent, client, DPD and callable")
        << AccountsQueryChange{.dpd = "90", .clientId = 3, .callableOnly = true} << agent << QString() << agentIndex;
    QTest::newRow("agent, DPD order") << AccountsQueryChange{.sortRule = "dpd_desc"} << agent << QString()
                                      << agentIndex;
    // An admin limited to clients 1 and 3, in due date order: no plain index scan is allowed at
    // all.
    QTest::newRow("client-limited admin, due date order")
        << AccountsQueryChange{.sortRule = "due_asc"} << AccountScope{std::set<qint64>{1, 3}, std::nullopt} << QString()
        << QString();
    // The unassigned filter in DPD order may not scan an index either.
    QTest::newRow("unassigned, DPD order")
        << AccountsQueryChange{.assignedTo = AccountsQuery::kUnassigned, .sortRule = "dpd_desc"} << all << QString()
        << QString();
}

// A page, its count and its DPD summary read their accounts from an index that holds every column
// they test, or walk one in order and stop after a page, or search one for the few accounts of an
// agent; none scans an index of every account from end to end fetching each account's row on the
// way, which costs seconds on a large portfolio.
void TestCollectionsQuery::workspaceReadsNeverFetchRowsThroughAnIndexScan()
{
    QFETCH(AccountsQueryChange, change);
    QFETCH(AccountScope, scope);
    QFETCH(QString, narrowIndex);
    QFETCH(QString, searchedIndex);
    Fixture& f = filterFixture();
    const AccountsQuery q = AccountsQuery().copyWith(change);
    QStringList statements;
    {
        const test::SqlStatementLog log(f.temp.db());
        // The page, the count and the DPD summary, with the same filter and scope.
        await(f.query.accounts(q, scope));
        await(f.query.accountsCount(q, scope));
        await(f.summaries.dpdSummary(q, scope));
        // Only statements that read collection_accounts with a WHERE are kept, and exactly three
        // are expected, one per read.
        statements = log.statements().filter(QStringLiteral("FROM collection_accounts WHERE"));
    }
    QCOMPARE(statements.size(), 3);
    // The captured SQL is planned again on the same small file that has no statistics.
    const QStringList plans = f.temp.run([&statements](SqlConnection& c) {
        QStringList each;
        for (const QString& sql : statements)
            each << queryPlan(c, sql);
        return each;
    });
    const QString all = plans.join(QLatin1Char('\n'));
    QVERIFY2(!all.contains(QStringLiteral("not prepared")), qPrintable(all));
    // Matches plain index scans only. "USING COVERING INDEX" steps read no table rows and pass
    // this check.
    const QString scan = QStringLiteral("SCAN collection_accounts USING INDEX ");
    for (const QString& step : all.split(QLatin1Char('\n'))) {
        if (step.startsWith(scan))
            QVERIFY2(!narrowIndex.isEmpty() && step == scan + narrowIndex, qPrintable(all));
    }
    if (searchedIndex.isEmpty())
        return;
    // In agent cases every one of the three plans must search the agent index, covering or not.
    for (const QString& plan : plans) {
        const bool searched =
            plan.contains(QStringLiteral("SEARCH collection_accounts USING INDEX ") + searchedIndex) ||
            plan.contains(QStringLiteral("SEARCH collection_accounts USING COVERING INDEX ") + searchedIndex);
        QVERIFY2(searched, qPrintable(all));
    }
}

void TestCollectionsQuery::workspacePlansHoldUnderStatistics_data()
{
    QTest::addColumn<AccountsQueryChange>("change");
    QTest::addColumn<AccountScope>("scope");
    const AccountScope all = AccountScope::unrestricted();
    const AccountScope agent{std::nullopt, QStringLiteral("u1")};
    QTest::newRow("whole portfolio") << AccountsQueryChange{} << all;
    QTest::newRow("whole portfolio, DPD order") << AccountsQueryChange{.sortRule = "dpd_desc"} << all;
    QTest::newRow("DPD") << AccountsQueryChange{.dpd = "30"} << all;
    QTest::newRow("client, DPD and callable")
        << AccountsQueryChange{.dpd = "90", .clientId = 1, .callableOnly = true} << all;
    QTest::newRow("status, due date order") << AccountsQueryChange{.status = "new", .sortRule = "due_asc"} << all;
    QTest::newRow("search") << AccountsQueryChange{.search = "Cruz"} << all;
    QTest::newRow("due, follow-up order") << AccountsQueryChange{.dueOnly = true, .sortRule = "followup_asc"} << all;
    QTest::newRow("agent, every own account") << AccountsQueryChange{} << agent;
    QTest::newRow("agent, DPD, last attempt order")
        << AccountsQueryChange{.dpd = "30", .sortRule = "lastattempt_asc"} << agent;
    QTest::newRow("client-limited admin, due date order")
        << AccountsQueryChange{.sortRule = "due_asc"} << AccountScope{std::set<qint64>{1, 3}, std::nullopt};
    QTest::newRow("unassigned") << AccountsQueryChange{.assignedTo = AccountsQuery::kUnassigned} << all;
}

// A file may hold statistics (anyone may run ANALYZE on it). Where they rate the live accounts as
// few, the workspace's reads must not follow them into a skip-scan, a pass over an index that
// fetches each row, or a sort the plan without them did not need: at 200,000 accounts each of
// those cost a page change or a count seconds.
void TestCollectionsQuery::workspacePlansHoldUnderStatistics()
{
    QFETCH(AccountsQueryChange, change);
    QFETCH(AccountScope, scope);
    Fixture& f = filterFixture();
    // The statements come from the plain file, and the same SQL is then planned on both files, so
    // any difference comes from the statistics alone.
    Fixture& analysedFile = analysedFilterFixture();
    const AccountsQuery q = AccountsQuery().copyWith(change);
    QStringList statements;
    {
        const test::SqlStatementLog log(f.temp.db());
        await(f.query.accounts(q, scope));
        await(f.query.accountsCount(q, scope));
        await(f.summaries.dpdSummary(q, scope));
        // The unfiltered summaries and the campaign list run too, so their statements are held to
        // the same rules.
        await(f.summaries.dpdSummary());
        await(f.summaries.teamCounts());
        await(f.summaries.statusSummary());
        await(f.summaries.dueCount());
        await(f.query.distinctCampaigns(std::nullopt));
        // The trailing space keeps statements on collection_accounts whether or not a WHERE
        // follows.
        statements = log.statements().filter(QStringLiteral("FROM collection_accounts "));
    }
    QVERIFY(statements.size() >= 8);
    const auto plans = [&statements](Fixture& file) {
        return file.temp.run([&statements](SqlConnection& c) {
            QStringList each;
            for (const QString& sql : statements)
                each << queryPlan(c, sql);
            return each;
        });
    };
    // The statistics do mislead a plain "deleted_at IS NULL", or this test would prove nothing.
    const QString probe = QStringLiteral("SELECT COUNT(*) FROM collection_accounts WHERE deleted_at IS NULL");
    // "ANY(" marks a skip-scan step in SQLite's plan text. The probe must show one on the analysed
    // file, or the planted statistics had no effect.
    QVERIFY2(analysedFile.temp.run([&probe](SqlConnection& c) { return queryPlan(c, probe); })
                 .contains(QStringLiteral("ANY(")),
             "the statistics did not load");
    const QStringList bare = plans(f);
    const QStringList analysed = plans(analysedFile);
    for (qsizetype i = 0; i < statements.size(); ++i) {
        const QString both = statements.at(i) + QStringLiteral("\nwithout statistics:\n") + bare.at(i) +
                             QStringLiteral("with statistics:\n") + analysed.at(i);
        QVERIFY2(!analysed.at(i).contains(QStringLiteral("not prepared")), qPrintable(both));
        // No statement may turn into a skip-scan under the statistics.
        QVERIFY2(!analysed.at(i).contains(QStringLiteral("ANY(")), qPrintable(both));
        const QStringList bareSteps = bare.at(i).split(QLatin1Char('\n'));
        // An index scan under the statistics is allowed only if the plan without them made the
        // very same step.
        for (const QString& step : stepsStartingWith(analysed.at(i), QStringLiteral("SCAN "))) {
            if (step.contains(QStringLiteral(" USING INDEX ")))
                QVERIFY2(bareSteps.contains(step), qPrintable(both));
        }
        const QString sort = QStringLiteral("USE TEMP B-TREE");
        // The statistics may not add temp B-tree sorts that the plain plan did without.
        QVERIFY2(stepsStartingWith(analysed.at(i), sort).size() <= stepsStartingWith(bare.at(i), sort).size(),
                 qPrintable(both));
    }
}

void TestCollectionsQuery::pagingAndCount()
{
    Fixture f;
    f.temp.run([](SqlConnection& c) {
        Transaction transaction(c);
        // Inserted in one transaction as rows P000 to P204, each with a balance equal to its
        // number.
        for (int i = 0; i < 205; ++i) {
            // Zero padding to three digits keeps the names in the same order as the balances.
            auto row = test::accountRow(QStringLiteral("P%1").arg(i, 3, 10, QLatin1Char('0')));
            row.outstandingCents = qint64(i);
            c.insert(row);
        }
        transaction.commit();
    });
    QStringList all;
    // Three pages in ascending balance order are enough to return all 205 rows in order.
    for (int page = 0; page < 3; ++page)
        all += f.names(AccountsQuery().copyWith({.sortRule = QStringLiteral("balance_asc"), .page = page}));
    QCOMPARE(all.size(), 205);
    QCOMPARE(all.first(), QStringLiteral("P000"));
    QCOMPARE(all.at(100), QStringLiteral("P100"));
    QCOMPARE(all.last(), QStringLiteral("P204"));
    // In the default order, page 3 is past the end and holds no rows.
    QCOMPARE(f.names(AccountsQuery().copyWith({.page = 3})), QStringList());
    // The count ignores the page.
    QCOMPARE(await(f.query.accountsCount(AccountsQuery().copyWith({.page = 5}), AccountScope::unrestricted())),
             qint64(205));
}

void TestCollectionsQuery::scope_data()
{
    QTest::addColumn<QString>("role");  // empty: nobody signed in
    // The account's client: "assigned" to the user, "other" (a client the user is not assigned
    // to), or "none" (an account without a client).
    QTest::addColumn<QString>("client");
    // The account's assignee: "me" (the user), "someone else" or "nobody".
    QTest::addColumn<QString>("assignee");
    QTest::addColumn<bool>("seen");

    // With no signed-in user, not even an account assigned to "me" shows.
    QTest::newRow("nobody signed in") << ""
                                      << "assigned"
                                      << "me" << false;
    QTest::newRow("super admin, another's account of no client of theirs") << "super_admin"
                                                                           << "other"
                                                                           << "someone else" << true;
    QTest::newRow("super admin, account without a client") << "super_admin"
                                                           << "none"
                                                           << "nobody" << true;
    QTest::newRow("admin, another's account of an assigned client") << "admin"
                                                                    << "assigned"
                                                                    << "someone else" << true;
    QTest::newRow("admin, unassigned account of an assigned client") << "admin"
                                                                     << "assigned"
                                                                     << "nobody" << true;
    // Accounts dealt to a user are theirs to see, whatever their client.
    QTest::newRow("admin, own account of another client") << "admin"
                                                          << "other"
                                                          << "me" << true;
    QTest::newRow("admin, own account without a client") << "admin"
                                                         << "none"
                                                         << "me" << true;
    QTest::newRow("supervisor, own account of another client") << "supervisor"
                                                               << "other"
                                                               << "me" << true;
    // A manager sees neither another user's account nor one of a client they are not assigned to.
    QTest::newRow("manager, another's account of another client") << "manager"
                                                                  << "other"
                                                                  << "someone else" << false;
    QTest::newRow("manager, unassigned account of an assigned client") << "manager"
                                                                       << "assigned"
                                                                       << "nobody" << true;
    QTest::newRow("supervisor without the client") << "supervisor"
                                                   << "other"
                                                   << "nobody" << false;
    QTest::newRow("agent, own account of an assigned client") << "agent"
                                                              << "assigned"
                                                              << "me" << true;
    QTest::newRow("agent, own account without client assignments") << "agent"
                                                                   << "other"
                                                                   << "me" << true;
    QTest::newRow("agent, own account without a client") << "agent"
                                                         << "none"
                                                         << "me" << true;
    QTest::newRow("agent, another's account of an assigned client") << "agent"
                                                                    << "assigned"
                                                                    << "someone else" << false;
    QTest::newRow("agent, unassigned account of an assigned client") << "agent"
                                                                     << "assigned"
                                                                     << "nobody" << false;
    QTest::newRow("agent, another's account of another client") << "agent"
                                                                << "other"
                                                                << "someone else" << false;
    // A role the code does not know gets an agent's scope: only the user's own accounts.
    QTest::newRow("unknown role reads as agent: own account") << "team_lead"
                                                              << "other"
                                                              << "me" << true;
    QTest::newRow("unknown role reads as agent: unassigned account") << "team_lead"
                                                                     << "assigned"
                                                                     << "nobody" << false;
}

// The list, its count, the DPD cards and the blast recipients all show an account under the
// signed-in user's scope, or none of them does.
void TestCollectionsQuery::scope()
{
    QFETCH(QString, role);
    QFETCH(QString, client);
    QFETCH(QString, assignee);
    QFETCH(bool, seen);
    Fixture f;
    const QString me = QStringLiteral("user-me");
    const qint64 assignedClient = 1;
    const qint64 otherClient = 2;

    auto account = test::accountRow(QStringLiteral("Target"));
    account.dpdBucket = QStringLiteral("60");
    account.outstandingCents = 4200;
    account.mobile = QStringLiteral("0917");
    account.consentSms = true;
    // "none" leaves clientId unset, just as "nobody" leaves assignedTo unset.
    if (client == QStringLiteral("assigned"))
        account.clientId = assignedClient;
    else if (client == QStringLiteral("other"))
        account.clientId = otherClient;
    if (assignee == QStringLiteral("me"))
        account.assignedTo = me;
    else if (assignee == QStringLiteral("someone else"))
        account.assignedTo = QStringLiteral("user-else");
    f.add(account);
    // A deleted account that every scope would show if deletion were not honoured.
    auto gone = test::accountRow(QStringLiteral("Gone"));
    gone.clientId = assignedClient;
    gone.assignedTo = me;
    gone.deletedAt = std::optional<QDateTime>(kNow);
    f.add(gone);

    ClientsRepository clients(f.temp.db());
    const Actor root{QStringLiteral("root"), QStringLiteral("Root")};
    // The actor is stored before the assignment call that names it.
    test::storeActor(f.temp.db(), root);
    // Only client 1 is assigned to the user, so client 2 stays "other".
    await(clients.assignUser(assignedClient, me, root));
    std::optional<User> user;
    if (!role.isEmpty()) {
        user = User{};
        user->uuid = me;
        user->role = role;
    }
    // Client ids are fetched only for roles that need them; other roles get an empty set.
    const auto userClients =
        AccountScope::needsClientAssignments(user) ? await(clients.clientIdsForUser(me)) : std::set<qint64>{};
    const AccountScope scope = AccountScope::forUser(user, userClients);

    const QStringList expected = seen ? QStringList{QStringLiteral("Target")} : QStringList{};
    QCOMPARE(f.names({}, scope), expected);
    QCOMPARE(await(f.query.accountsCount({}, scope)), qint64(expected.size()));
    // Seven buckets in a fixed order, all zero except 60, which holds the target's one account and
    // 4200 cents when it is seen.
    const QString cards = QStringLiteral("current:0/0 30:0/0 60:%1/%2 90:0/0 120:0/0 150:0/0 180:0/0")
                              .arg(seen ? 1 : 0)
                              .arg(seen ? 4200 : 0);
    QCOMPARE(dpdText(await(f.summaries.dpdSummary(AccountsQuery(), scope))), cards);
    QCOMPARE(await(f.summaries.dpdBreakdown(AccountsQuery(), scope)).matchCount(std::nullopt), qint64(expected.size()));
    BlastOptions sms;
    sms.channel = QStringLiteral("sms");
    // The mobile and SMS consent set above make the account's place in the SMS audience depend on
    // scope alone.
    QCOMPARE(await(BlastAudience(f.temp.db()).count(sms, scope)), qint64(expected.size()));
    const BlastAudienceSummary audience = await(BlastAudience(f.temp.db()).summary(sms, scope));
    QCOMPARE(audience.eligible, qint64(expected.size()));
    // The first recipient, if there is one, must be the target.
    QCOMPARE(test::customerNames(audience.first ? std::vector{*audience.first} : std::vector<CollectionAccount>{}),
             expected);
}

// The fault this guards against: Distribute dealt accounts to agents, who are never assigned to
// clients, and the agents then saw none of them.
void TestCollectionsQuery::anAgentSeesTheAccountsDistributedToThem()
{
    Fixture f;
    const Actor supervisor{QStringLiteral("user-boss"), QStringLiteral("Boss")};
    test::insertRow(f.temp, test::userRow(*supervisor.uuid, *supervisor.name, QStringLiteral("super_admin")));
    test::insertRow(f.temp, test::userRow(QStringLiteral("agent-ana"), QStringLiteral("Ana"), QStringLiteral("agent")));
    test::insertRow(f.temp, test::userRow(QStringLiteral("agent-ben"), QStringLiteral("Ben"), QStringLiteral("agent")));
    for (int i = 0; i < 6; ++i) {
        auto row = test::accountRow(QStringLiteral("A%1").arg(i));
        // Balances run from 6000 down to 1000 for A0 to A5. Even indices belong to client 1 and
        // odd ones to client 2.
        row.outstandingCents = 1000 * (6 - i);
        row.clientId = i % 2 == 0 ? 1 : 2;
        row.dpdBucket = QStringLiteral("30");
        f.add(row);
    }
    auto noClient = test::accountRow(QStringLiteral("Without client"));
    noClient.outstandingCents = 10;
    noClient.dpdBucket = QStringLiteral("current");
    f.add(noClient);

    // Dealt by balance: A0, A2, A4 to Ana; A1, A3, A5 to Ben; the last one back to Ana.
    const std::vector<DistributionTarget> targets{{QStringLiteral("Ana"), QStringLiteral("agent-ana")},
                                                  {QStringLiteral("Ben"), QStringLiteral("agent-ben")}};
    const CollectionsBulk bulk(f.temp.db(), [] { return kNow; });
    // An empty query deals every live account to the targets.
    await(bulk.distributeByFilter(AccountsQuery(), supervisor, targets));

    User ana;
    ana.uuid = QStringLiteral("agent-ana");
    ana.role = QStringLiteral("agent");
    QVERIFY(!AccountScope::needsClientAssignments(ana));
    // Agents need no client assignments, so an empty set is passed.
    const AccountScope scope = AccountScope::forUser(ana, {});
    QCOMPARE(f.names(AccountsQuery(), scope), (QStringList{"A0", "A2", "A4", "Without client"}));
    QCOMPARE(await(f.query.accountsCount(AccountsQuery(), scope)), qint64(4));
    // Ana's A0, A2 and A4 hold 6000 + 4000 + 2000 = 12000 in bucket 30, and the clientless
    // account's 10 cents sit in current.
    QCOMPARE(dpdText(await(f.summaries.dpdSummary(AccountsQuery(), scope))),
             QStringLiteral("current:1/10 30:3/12000 60:0/0 90:0/0 120:0/0 150:0/0 180:0/0"));
    // The client filter offers the clients of Ana's accounts: client 2's accounts all went to Ben.
    QCOMPARE(await(ClientsRepository(f.temp.db()).clientIdsOfAccountsAssignedTo(ana.uuid)), std::set<qint64>{1});
}

void TestCollectionsQuery::accountByUuid()
{
    Fixture f;
    auto live = test::accountRow(QStringLiteral("Live"));
    auto gone = test::accountRow(QStringLiteral("Gone"));
    gone.deletedAt = std::optional<QDateTime>(kNow);
    f.add(live);
    f.add(gone);
    QCOMPARE(await(f.query.account(live.uuid.value()))->customerName, QStringLiteral("Live"));
    QCOMPARE(await(f.query.account(gone.uuid.value()))->customerName, QStringLiteral("Gone"));
    QVERIFY(!await(f.query.account(QStringLiteral("no-such-uuid"))));
}

// An account assigned to a removed user, or to one this PC does not know, is nobody's work: listed,
// counted and summed with the unassigned ones and shown unassigned; the stored assignment stays.
void TestCollectionsQuery::accountsOfNobodysWorkShowAsUnassigned()
{
    Fixture f;
    test::insertRow(f.temp, test::userRow(QStringLiteral("u-live"), QStringLiteral("Lea"), QStringLiteral("agent")));
    auto removed = test::userRow(QStringLiteral("u-gone"), QStringLiteral("Gil"), QStringLiteral("agent"));
    // Marked inactive and deleted, so this user counts as removed.
    removed.isActive = false;
    removed.deletedAt = std::optional<QDateTime>(kNow.addDays(-1));
    test::insertRow(f.temp, removed);
    const auto add = [&f](const QString& name, std::optional<QString> assignee, bool deleted = false) {
        auto row = test::accountRow(name);
        row.dpdBucket = QStringLiteral("30");
        row.assignedTo = assignee;
        // Each assigned row also stores a display name, so the reads can be seen blanking it.
        row.assignedName = assignee ? std::optional<QString>(QStringLiteral("named ") + *assignee) : std::nullopt;
        if (deleted)
            row.deletedAt = std::optional<QDateTime>(kNow);
        f.add(row);
        return row.uuid.value();
    };
    add(QStringLiteral("Ana"), QStringLiteral("u-live"));
    const QString ben = add(QStringLiteral("Ben"), QStringLiteral("u-gone"));
    add(QStringLiteral("Carla"), QStringLiteral("u-unknown"));
    add(QStringLiteral("Dan"), std::nullopt);
    // A deleted row assigned to the removed user, which stays out of the three.
    add(QStringLiteral("Gone"), QStringLiteral("u-gone"), true);

    const AccountsQuery unassigned = AccountsQuery().copyWith({.assignedTo = AccountsQuery::kUnassigned});
    const AccountScope all = AccountScope::unrestricted();
    // Ben (removed user), Carla (unknown user) and Dan (no assignee).
    QCOMPARE(sorted(f.names(unassigned)), (QStringList{"Ben", "Carla", "Dan"}));
    QCOMPARE(await(f.query.accountsCount(unassigned, all)), 3);
    qint64 carded = 0;
    for (const DpdSummary& card : await(f.summaries.dpdSummary(unassigned, all)))
        carded += card.count;
    QCOMPARE(carded, 3);
    // Filtering on a known user's id still finds that user's account.
    QCOMPARE(f.names(AccountsQuery().copyWith({.assignedTo = QStringLiteral("u-live")})), QStringList{"Ana"});

    // Every live row but Ana's reads back with no assignee and no name.
    for (const CollectionAccount& account : await(f.query.accounts(AccountsQuery(), all))) {
        const bool lea = account.customerName == QLatin1String("Ana");
        QCOMPARE(account.assignedTo, lea ? std::optional<QString>(QStringLiteral("u-live")) : std::nullopt);
        QCOMPARE(account.assignedName, lea ? std::optional<QString>(QStringLiteral("named u-live")) : std::nullopt);
    }
    const std::optional<CollectionAccount> opened = await(f.query.account(ben));
    QCOMPARE(opened->assignedTo, std::nullopt);
    QCOMPARE(opened->assignedName, std::nullopt);
    // The raw column still holds the removed user's id; only the reads mask it.
    QCOMPARE(f.temp.run([&ben](SqlConnection& c) {
        return c.selectFirst(QStringLiteral("SELECT assigned_to FROM collection_accounts WHERE uuid = ?"), {ben})
            ->text(u"assigned_to");
    }),
             std::optional<QString>(QStringLiteral("u-gone")));
}

void TestCollectionsQuery::distinctCampaigns()
{
    Fixture f;
    auto add = [&f](std::optional<QString> campaign, std::optional<qint64> client, bool deleted = false) {
        auto row = test::accountRow(QStringLiteral("x"));
        row.campaign = campaign;
        row.clientId = client;
        if (deleted)
            row.deletedAt = std::optional<QDateTime>(kNow);
        f.add(row);
    };
    add(QStringLiteral("b-small"), 1);
    add(QStringLiteral("B"), 1);
    add(QStringLiteral("A"), 2);
    add(QStringLiteral("A"), 1);
    add(QStringLiteral(" "), 2);
    add(QStringLiteral(""), 1);
    add(std::nullopt, 1);
    add(QStringLiteral("Deleted"), 1, true);

    // The blank " " is kept while the empty and null campaigns drop. "A" appears once across two
    // clients, and the order puts " " first and "B" before "b-small". The deleted campaign is
    // absent.
    QCOMPARE(await(f.query.distinctCampaigns(std::nullopt)), QStringList({" ", "A", "B", "b-small"}));
    // Client 1 has A, B and b-small; its empty, null and deleted rows add nothing.
    QCOMPARE(await(f.query.distinctCampaigns(1)), QStringList({"A", "B", "b-small"}));
    QCOMPARE(await(f.query.distinctCampaigns(99)), QStringList());
}

// Campaigns that a step from one campaign to the next could miss or repeat: the same campaign in
// several clients and many rows, live and deleted rows of one campaign, a deleted-only campaign
// between two live ones, names that differ only in case, prefixes of one another, blank and
// missing campaigns, and a client with none.
Fixture& TestCollectionsQuery::campaignFixture()
{
    if (campaignFixture_)
        return *campaignFixture_;
    campaignFixture_ = std::make_unique<Fixture>();
    Fixture& f = *campaignFixture_;
    auto add = [&f](std::optional<QString> campaign, std::optional<qint64> client, bool deleted = false) {
        auto row = test::accountRow(QStringLiteral("x"));
        row.campaign = campaign;
        row.clientId = client;
        if (deleted)
            row.deletedAt = std::optional<QDateTime>(kNow);
        f.add(row);
    };
    // Six Spring rows across clients 1 and 2 must still give a single entry.
    for (int i = 0; i < 3; ++i) {
        add(QStringLiteral("Spring"), 1);
        add(QStringLiteral("Spring"), 2);
    }
    add(QStringLiteral("Mixed"), 1, true);
    add(QStringLiteral("Mixed"), 2);
    add(QStringLiteral("Gone"), 2, true);
    add(QStringLiteral("Fall"), 2);
    add(QStringLiteral("Hold"), 2);
    add(QStringLiteral("spring"), 1);
    add(QStringLiteral("Spring 2"), 1);
    add(QStringLiteral("Spr"), 3);
    add(QStringLiteral("\u00C9t\u00E9"), 3);
    add(QStringLiteral("  "), 3);
    add(QStringLiteral(""), 3);
    add(std::nullopt, 3);
    // A campaign on a row with no client shows only in the unfiltered list.
    add(QStringLiteral("No client"), std::nullopt);
    add(QStringLiteral("Deleted only"), 4, true);
    return f;
}

void TestCollectionsQuery::distinctCampaignsMatchPlainScan_data()
{
    QTest::addColumn<std::optional<qint64>>("clientId");
    QTest::addColumn<int>("campaigns");
    // Spring, Mixed, Fall, Hold, spring, Spring 2, Spr, the accented name, the two-space blank and
    // No client make 10. Gone and Deleted only drop out.
    QTest::newRow("every client") << std::optional<qint64>() << 10;
    // Spring, spring and Spring 2; client 1's Mixed row is deleted.
    QTest::newRow("a client with a deleted row of a live campaign") << std::optional<qint64>(1) << 3;
    // Spring, Mixed, Fall and Hold; Gone is deleted.
    QTest::newRow("a client with a deleted-only campaign between live ones") << std::optional<qint64>(2) << 4;
    // Spr, the accented name and the two-space blank; the empty and null campaigns drop out.
    QTest::newRow("a client with blank and missing campaigns") << std::optional<qint64>(3) << 3;
    QTest::newRow("a client whose only campaign is deleted") << std::optional<qint64>(4) << 0;
    QTest::newRow("no such client") << std::optional<qint64>(99) << 0;
}

void TestCollectionsQuery::distinctCampaignsMatchPlainScan()
{
    QFETCH(std::optional<qint64>, clientId);
    QFETCH(int, campaigns);
    Fixture& f = campaignFixture();
    // The list as a plain DISTINCT over every account gives it.
    const QStringList expected = f.temp.run([clientId](SqlConnection& c) {
        // The reference keeps a blank of spaces and drops empty and null campaigns, as the
        // repository is expected to.
        QString sql = QStringLiteral("SELECT DISTINCT campaign FROM collection_accounts WHERE deleted_at IS NULL"
                                     " AND campaign IS NOT NULL AND campaign <> ''");
        SqlParams params;
        if (clientId) {
            sql += QStringLiteral(" AND client_id = ?");
            params.push_back(*clientId);
        }
        QStringList names;
        for (const ResultRow& row : c.select(sql + QStringLiteral(" ORDER BY campaign"), params))
            names << *row.text(u"campaign");
        return names;
    });
    // The size check confirms the reference itself before the contents and order are compared.
    QCOMPARE(expected.size(), campaigns);
    QCOMPARE(await(f.query.distinctCampaigns(clientId)), expected);
}

// Runs the tests with a QCoreApplication rather than a GUI application. The .moc include supplies
// the Q_OBJECT code for this class, which is defined in the .cpp.
QTEST_GUILESS_MAIN(TestCollectionsQuery)
#include "tst_collections_query.moc"
