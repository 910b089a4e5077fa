// Times the accounts workspace over a large collections database: one refresh of everything the
// account list shows, a search keystroke, and the per-account history look-ups, first on the
// schema alone and then with the performance indexes. Prints the figures and the peak memory.
//
//   bench_collections_workspace [accounts] [activities] [database file]
//
// Defaults: 200000 accounts, 2000000 activities, a temporary file. A database file that already
// holds accounts is measured as it is, without generating anything (its performance indexes are
// dropped for the first round and created again for the second). With VIRAV_BENCH_INDEXED_ONLY set,
// only the second round runs.

#include "core/collections/sort_rule.h"
#include "core/platform/local_time_zone.h"
#include "data/database/account_search_index.h"
#include "data/database/app_database.h"
#include "data/database/performance_indexes.h"
#include "data/repositories/account_filter.h"
#include "data/repositories/clients_repository.h"
#include "data/repositories/collections_lookups.h"
#include "data/repositories/collections_query.h"
#include "data/repositories/collections_summaries.h"
#include "support/bench_timing.h"
#include "support/collections_dataset.h"
#include "support/event_waits.h"
#include "support/sql_floor.h"

#include <QCoreApplication>
#include <QRegularExpression>

#include <cstdio>
#include <functional>
#include <random>
#include <vector>

using namespace virav;
using namespace virav::bench;

namespace {

// Two hundred accounts drawn at random, with repeats allowed, for each per-account look-up below;
// the same count appears in that section's heading.
constexpr int kLookupAccounts = 200;

// Takes each index name from its own creation statement rather than from a separate list, so the
// drops follow whatever performanceIndexStatements holds. IF EXISTS makes the drop harmless on a
// file that never had the index.
void dropPerformanceIndexes(SqlConnection& c)
{
    // Captures the single word after "IF NOT EXISTS", which is taken to be the index name.
    const QRegularExpression name(QStringLiteral("IF NOT EXISTS (\\w+)"));
    for (const QString& statement : performanceIndexStatements())
        c.execute(QStringLiteral("DROP INDEX IF EXISTS ") + name.match(statement).captured(1));
}

// The pages in use, in MiB (a dropped index leaves free pages behind, which are not counted).
double fileMiB(SqlConnection& c)
{
    auto pragma = [&c](const QString& name) {
        return double(c.selectFirst(QStringLiteral("PRAGMA ") + name)->integer(name).value_or(0));
    };
    // Used pages only. For example, 10000 pages with 2000 on the free list at a page size of 4096
    // give 8000 × 4096 / 1048576 = 31.25 MiB.
    const double pages = pragma(QStringLiteral("page_count")) - pragma(QStringLiteral("freelist_count"));
    return pages * pragma(QStringLiteral("page_size")) / (1024.0 * 1024.0);
}

// Bundles the repositories over one database so that every measurement goes through the same
// worker. The referenced AppDatabase must outlive this bundle. The members are built in
// declaration order, so database is set before the repositories.
struct Repositories {
    explicit Repositories(AppDatabase& db) : database(db), query(db), summaries(db), lookups(db), clients(db) {}
    AppDatabase& database;
    CollectionsQuery query;
    CollectionsSummaries summaries;
    CollectionsLookups lookups;
    ClientsRepository clients;
};

// One refresh of the workspace as the account list's state objects run it: every job submitted at
// once to the database worker, done when the last one is.
void refresh(const Repositories& r, const AccountsQuery& query, const AccountScope& scope)
{
    // All eight jobs are submitted before any wait, so the worker can run them back to back. The
    // waits that follow only end the timing once the last job is done, so their order does not
    // change the measured total.
    auto page = r.query.accounts(query, scope);
    auto count = r.query.accountsCount(query, scope);
    auto dpd = r.summaries.dpdSummary(query, scope);
    auto campaigns = r.query.distinctCampaigns(query.clientId);
    auto due = r.summaries.dueCount();
    auto teams = r.summaries.teamCounts();
    auto today = r.summaries.segregationToday();
    auto perClient = r.clients.accountCounts();
    waitForJob(page, "the accounts page");
    waitForJob(count, "the match count");
    waitForJob(dpd, "the DPD summary");
    waitForJob(campaigns, "the campaigns");
    waitForJob(due, "the due count");
    waitForJob(teams, "the team counts");
    waitForJob(today, "today's segregation");
    waitForJob(perClient, "the account counts per client");
}

// A search keystroke as the workspace ran it before the routes it now takes: the page by the index
// whenever that names at most kIndexedSearchLimit accounts, the cards and count by a scan of every
// account. The same statements as the repositories ran then.
void keystrokeBefore(const Repositories& r, const AccountsQuery& query, const AccountScope& scope)
{
    // First of the two old jobs, the page. The search route is chosen from the connection and the
    // search text. The inner select orders and cuts the ids, and the outer select then reads the
    // full rows and orders them again. %2 is used twice, for both orderings.
    runJob(r.database, [&query, &scope](SqlConnection& c) {
        const QDateTime now = QDateTime::currentDateTime();
        const SqlCondition pageWhere =
            SqlCondition::allOf({AccountFilter::accountsFilter(query, now, AccountFilter::searchRoute(c, query.search)),
                                 AccountFilter::scopeExpr(scope)});
        // The condition's parameters come first, then LIMIT and OFFSET. That order matches the two
        // trailing placeholders, with OFFSET 0 for the first page.
        SqlParams params = pageWhere.params();
        params.push_back(qint64(AccountsQuery::kPageSize));
        params.push_back(qint64(0));
        const QString order = AccountFilter::orderBy(query.sortRule);
        c.selectRows<CollectionAccount>(
            QStringLiteral("SELECT * FROM collection_accounts WHERE id IN (SELECT id FROM collection_accounts WHERE %1"
                           " ORDER BY %2 LIMIT ? OFFSET ?) ORDER BY %2")
                .arg(pageWhere.sql(), order),
            params);
    });
    // Second old job, the cards and count. The DPD filter is cleared so every bucket is counted,
    // and no search route is passed, so this is the scan of every account. The rows are thrown
    // away, because only the time matters.
    runJob(r.database, [&query, &scope](SqlConnection& c) {
        const SqlCondition where = SqlCondition::allOf(
            {AccountFilter::accountsFilter(query.copyWith({.clearDpd = true}), QDateTime::currentDateTime()),
             AccountFilter::scopeExpr(scope)});
        c.forEachRow(QStringLiteral("SELECT dpd_bucket, COUNT(*) AS n, SUM(outstanding_cents) AS balance"
                                    " FROM collection_accounts WHERE %1 GROUP BY dpd_bucket")
                         .arg(where.sql()),
                     where.params(), [](const ResultRow&) {});
    });
}

// The same keystroke as the workspace runs it now: its page, then its cards and count.
void keystrokeNow(const Repositories& r, const AccountsQuery& query, const AccountScope& scope)
{
    // The breakdown is not submitted until the page is done. This runs the two jobs one after the
    // other, unlike refresh, which submits everything at once.
    waitForJob(r.query.accounts(query, scope), "the searched page");
    waitForJob(r.summaries.dpdBreakdown(query, scope), "the searched cards and count");
}

void runMeasurements(const Repositories& r, const Dataset& data, SqlFloor& floor)
{
    // Each row beside its floor: the same statements alone on a bare connection to the file.
    const auto row = [&floor](const char* what, const std::function<void()>& action, double aim) {
        // Times the action through the application. floorOf then times the same action on the bare
        // connection, and the row prints both beside the aim in ms.
        const Stats application = measure(action);
        printRowWithFloor(what, application, floor.floorOf(action), aim);
    };
    const AccountScope superAdmin = AccountScope::unrestricted();
    // Restricted to client ids 1 and 2, with no agent restriction, matching the "admin of 2
    // clients" label.
    const AccountScope admin{std::set<qint64>{1, 2}, std::nullopt};
    // An agent sees the accounts assigned to them, whatever their clients.
    const AccountScope agent{std::nullopt, data.agentUuids[0]};
    // A default query, with the first page, no filters and the default sort. Every case below
    // derives from it by copyWith, which changes only the fields it names.
    const AccountsQuery defaults;

    std::printf("  %-52s %9s %9s\n", "workspace refresh (page, count and 6 summaries)", "median ms", "max ms");
    std::printf("  %-52s %9s %9s   %14s %6s\n", "", "", "", "floor ms", "ratio");
    row(
        "super admin, no filter", [&] { refresh(r, defaults, superAdmin); }, 150);
    row(
        "admin of 2 clients, no filter", [&] { refresh(r, defaults, admin); }, 150);
    row(
        "agent, own accounts, no filter", [&] { refresh(r, defaults, agent); }, 150);
    row(
        "super admin, client + DPD + callable",
        [&] {
            refresh(r, defaults.copyWith({.dpd = QStringLiteral("90"), .clientId = 3, .callableOnly = true}),
                    superAdmin);
        },
        150);
    row(
        "super admin, due today, follow-up sort",
        [&] {
            refresh(r, defaults.copyWith({.dueOnly = true, .sortRule = QStringLiteral("followup_asc")}), superAdmin);
        },
        150);
    // The same unfiltered refresh, but fifty pages deep, so the page's OFFSET grows.
    row(
        "super admin, page 50", [&] { refresh(r, defaults.copyWith({.page = 50}), superAdmin); }, 150);

    std::printf("  search keystroke (a refresh with the search text)\n");
    row(
        "super admin, \"del\" (3 letters)",
        [&] { refresh(r, defaults.copyWith({.search = QStringLiteral("del")}), superAdmin); }, 150);
    // The label records that a two-letter search gets no index; the route is chosen in the
    // repository.
    row(
        "super admin, \"de\" (2 letters: no index)",
        [&] { refresh(r, defaults.copyWith({.search = QStringLiteral("de")}), superAdmin); }, 150);
    row(
        "super admin, \"dela c\"",
        [&] { refresh(r, defaults.copyWith({.search = QStringLiteral("dela c")}), superAdmin); }, 150);
    row(
        "super admin, \"ACC-0012\"",
        [&] { refresh(r, defaults.copyWith({.search = QStringLiteral("ACC-0012")}), superAdmin); }, 150);
    row(
        "agent, \"santos\"", [&] { refresh(r, defaults.copyWith({.search = QStringLiteral("santos")}), agent); }, 150);

    std::printf("  search keystroke, its page and its cards and count, before and now\n");
    // Only the last entry uses the agent scope. The loop below relies on this to label that entry.
    const std::vector<std::pair<QString, AccountScope>> typed{
        {QStringLiteral("d"), superAdmin},      {QStringLiteral("del"), superAdmin},
        {QStringLiteral("dela c"), superAdmin}, {QStringLiteral("ACC-0012"), superAdmin},
        {QStringLiteral("zzz"), superAdmin},    {QStringLiteral("santos"), agent}};
    for (const auto& [text, scope] : typed) {
        const AccountsQuery q = defaults.copyWith({.search = text});
        // Compares addresses, because scope refers into the vector element itself. Only the last
        // pair is labelled "agent", whatever scope the other pairs hold.
        const QByteArray who = &scope == &typed.back().second ? QByteArray("agent") : QByteArray("super admin");
        // Both labels are kept in QByteArrays for the whole iteration, because row receives only
        // their const char* data.
        const QByteArray before = QStringLiteral("%1, \"%2\", before").arg(QString::fromUtf8(who), text).toUtf8();
        const QByteArray now = QStringLiteral("%1, \"%2\", now").arg(QString::fromUtf8(who), text).toUtf8();
        // For each text, the old route is measured and then the current one, so the two can be
        // compared row by row.
        row(
            before.constData(), [&] { keystrokeBefore(r, q, scope); }, 100);
        row(
            now.constData(), [&] { keystrokeNow(r, q, scope); }, 100);
    }

    std::printf("  single jobs of a search keystroke (super admin, \"dela c\")\n");
    const AccountsQuery searched = defaults.copyWith({.search = QStringLiteral("dela c")});
    row(
        "accounts page", [&] { waitForJob(r.query.accounts(searched, superAdmin), "the searched page"); }, 100);
    row(
        "match count", [&] { waitForJob(r.query.accountsCount(searched, superAdmin), "the searched count"); }, 100);
    row(
        "DPD summary", [&] { waitForJob(r.summaries.dpdSummary(searched, superAdmin), "the searched DPD summary"); },
        100);
    row(
        "DPD breakdown (the workspace's cards and count)",
        [&] { waitForJob(r.summaries.dpdBreakdown(searched, superAdmin), "the searched DPD breakdown"); }, 100);

    std::printf("  single jobs of the default refresh (super admin)\n");
    row(
        "accounts page", [&] { waitForJob(r.query.accounts(defaults, superAdmin), "the accounts page"); }, 150);
    row(
        "match count", [&] { waitForJob(r.query.accountsCount(defaults, superAdmin), "the match count"); }, 150);
    row(
        "DPD summary", [&] { waitForJob(r.summaries.dpdSummary(defaults, superAdmin), "the DPD summary"); }, 150);
    row(
        "campaigns", [&] { waitForJob(r.query.distinctCampaigns(std::nullopt), "the campaigns"); }, 150);
    row(
        "due count", [&] { waitForJob(r.summaries.dueCount(), "the due count"); }, 150);
    row(
        "team counts", [&] { waitForJob(r.summaries.teamCounts(), "the team counts"); }, 150);
    row(
        "today's segregation", [&] { waitForJob(r.summaries.segregationToday(), "today's segregation"); }, 150);
    row(
        "account counts per client", [&] { waitForJob(r.clients.accountCounts(), "the account counts per client"); },
        150);
    row(
        "status summary (dashboard)", [&] { waitForJob(r.summaries.statusSummary(), "the status summary"); }, 150);

    std::printf("  page of every sort rule (super admin, no filter)\n");
    // One row per sort rule code, printed without a floor.
    for (const QString& rule : SortRule::codes()) {
        const QByteArray label = rule.toUtf8();
        printRow(label.constData(), measure([&] {
                     waitForJob(r.query.accounts(defaults.copyWith({.sortRule = rule}), superAdmin), "a sorted page");
                 }),
                 150);
    }

    std::printf("  per-account look-ups, %d accounts each\n", kLookupAccounts);
    // The fixed seed gives the same sample in both rounds and in every run, so the rounds time the
    // same accounts.
    std::mt19937 random(7);
    std::vector<QString> sample;
    for (int i = 0; i < kLookupAccounts; ++i)
        sample.push_back(data.accountUuids[random() % data.accountUuids.size()]);
    // measureEach runs the look-up once for each sampled uuid and returns statistics over those
    // single times.
    auto perAccount = [&sample](const std::function<void(const QString&)>& lookup) {
        return measureEach(sample, lookup);
    };
    printRow("activities", perAccount([&](const QString& uuid) {
                 waitForJob(r.lookups.activities(uuid), "the activities of an account");
             }),
             10);
    printRow("visits",
             perAccount([&](const QString& uuid) { waitForJob(r.lookups.visits(uuid), "the visits of an account"); }),
             10);
    printRow("skip traces", perAccount([&](const QString& uuid) {
                 waitForJob(r.lookups.skiptraces(uuid), "the skip traces of an account");
             }),
             10);
    printRow("latest arrangement", perAccount([&](const QString& uuid) {
                 waitForJob(r.lookups.latestArrangement(uuid), "the latest arrangement");
             }),
             10);
    printRow("account by uuid",
             perAccount([&](const QString& uuid) { waitForJob(r.query.account(uuid), "an account"); }), 10);
}

}  // namespace

int main(int argc, char** argv)
{
    // Local time as the application has it: the system zone read once, not per conversion.
    platform::pinLocalTimeZone();
    QCoreApplication app(argc, argv);
    // Takes the command line, which holds the account and activity counts and an optional database
    // file.
    PortfolioDatabase portfolio(argc, argv);
    AppDatabase& db = portfolio.db();
    // Opens or generates the dataset using the current time in seconds since the epoch.
    const Dataset data = portfolio.open(QDateTime::currentSecsSinceEpoch());
    const Repositories repositories(db);
    // Gives the bare connection to the same file that each row's floor runs on.
    SqlFloor floor(db);

    auto start = SteadyClock::now();
    // The rebuild runs inside one transaction and commits at the end, as an upgrade builds the
    // index.
    runJob(db, [](SqlConnection& c) {
        Transaction transaction(c);
        AccountSearchIndex::rebuild(c);
        transaction.commit();
    });
    std::printf("\nthe search index of %lld accounts rebuilt in %.1f s (as an upgrade builds it); file %.0f MiB\n",
                static_cast<long long>(data.accountUuids.size()), secondsSince(start), runJob(db, fileMiB));

    // Unset or set to an empty value both count as empty, so the first round runs unless the
    // variable holds some text.
    if (qEnvironmentVariableIsEmpty("VIRAV_BENCH_INDEXED_ONLY")) {
        // The indexes are dropped before the first round, including on an existing file that
        // already had them.
        runJob(db, [](SqlConnection& c) { dropPerformanceIndexes(c); });
        std::printf("\nwithout the performance indexes (aim: refresh 150 ms, look-up 10 ms)\n");
        runMeasurements(repositories, data, floor);
    }

    // Measured after the drops. Free pages are not counted, so the growth printed next comes from
    // the new indexes alone.
    const double sizeBefore = runJob(db, fileMiB);
    start = SteadyClock::now();
    runJob(db, [](SqlConnection& c) { createPerformanceIndexes(c); });
    std::printf("\ncreated %lld performance indexes in %.1f s; the file grew from %.0f to %.0f MiB\n",
                static_cast<long long>(performanceIndexStatements().size()), millisecondsSince(start) / 1000.0,
                sizeBefore, runJob(db, fileMiB));
    start = SteadyClock::now();
    // A second creation runs when the indexes already exist, so the IF NOT EXISTS statements find
    // them. This times what a later opening of the database pays.
    runJob(db, [](SqlConnection& c) { createPerformanceIndexes(c); });
    std::printf("a later opening finds them in %.2f ms\n", millisecondsSince(start));

    std::printf("\nwith the performance indexes\n");
    runMeasurements(repositories, data, floor);

    // The peak covers the whole process, including the dataset's generation and both rounds.
    std::printf("\npeak memory (max RSS): %ld MiB\n", peakMemoryMiB());
    return 0;
}
