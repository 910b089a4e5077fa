#include "data/repositories/account_filter.h"

#include "core/collections/account_status.h"
#include "core/collections/sort_rule.h"
#include "core/collections/team.h"
#include "core/collections/text_trim.h"
#include "data/database/account_search_index.h"
#include "data/database/sql_connection.h"
#include "data/repositories/account_assignees.h"

#include <QStringList>

#include <algorithm>
#include <array>

namespace virav {
namespace {

struct SortOrder {
    QStringView rule;
    QStringView sql;
    // An index holds the whole portfolio in this order (performance_indexes.cpp). Only a
    // page of the whole portfolio may walk it: under a filter the walk would read table rows one
    // by one until a page of them passes, all of them when none does.
    bool portfolioIndex = false;
};

// Every ORDER BY the accounts list can run; a rule selects one row here and nothing else.
constexpr std::array<SortOrder, 9> kSortOrders{{
    {u"balance_desc", u"outstanding_cents DESC, id DESC"},
    {u"balance_asc", u"outstanding_cents ASC, id DESC"},
    {u"dpd_desc", u"aging_days DESC, id DESC", true},
    {u"due_asc", u"payment_due_date ASC, id DESC", true},
    {u"alloc_asc", u"allocation_date ASC, id DESC", true},
    {u"alloc_desc", u"allocation_date DESC, id DESC", true},
    {u"followup_asc", u"next_follow_up ASC, id DESC", true},
    {u"attempts_asc", u"attempts ASC, id DESC", true},
    {u"lastattempt_asc", u"last_attempt_at ASC, id DESC", true},
}};

const SortOrder& sortOrderOf(QStringView sortRule)
{
    for (const SortOrder& order : kSortOrders) {
        if (order.rule == sortRule)
            return order;
    }
    return kSortOrders.front();
}

// Filter terms are written "+column": the unary plus keeps a term from driving an index search.
// Without statistics SQLite takes any index on a filtered column for a selective one and then
// reads tens of thousands of table rows one by one; with the plus it answers every filter
// combination with one pass over the covering worklist indexes instead (performance_indexes.cpp).
SqlCondition equals(const char* column, const QString& value)
{
    return SqlCondition(QStringLiteral("+") + QLatin1String(column) + QStringLiteral(" = ?"), {value});
}

std::optional<SqlCondition> batchCondition(QStringView batch, const QDateTime& now)
{
    const qint64 cutOff = now.toSecsSinceEpoch() - AccountFilter::kFreshSeconds;
    if (batch == AccountsQuery::kBatchFresh)
        return SqlCondition(QStringLiteral("+allocation_date IS NOT NULL AND +allocation_date >= ?"), {cutOff});
    if (batch == AccountsQuery::kBatchSpillover)
        return SqlCondition(QStringLiteral("+allocation_date IS NULL OR +allocation_date < ?"), {cutOff});
    return std::nullopt;
}

QString searchPattern(QStringView search)
{
    // "%" and "_" typed by the user stay wildcards; LIKE ignores the case of ASCII letters.
    return QLatin1Char('%') + trimText(search) + QLatin1Char('%');
}

std::optional<SqlCondition> searchCondition(QStringView search, AccountFilter::SearchRoute route)
{
    if (trimText(search).isEmpty())
        return std::nullopt;
    const QString pattern = searchPattern(search);
    SqlCondition like(QStringLiteral("customer_name LIKE ? OR account_no LIKE ? OR card_no LIKE ? "
                                     "OR mobile LIKE ? OR phone LIKE ?"),
                      {pattern, pattern, pattern, pattern, pattern});
    const std::optional<QString> match =
        route == AccountFilter::SearchRoute::Index ? AccountSearchIndex::matchQuery(pattern) : std::nullopt;
    if (!match)
        return like;
    // The index names the candidates, which are read by id; the LIKE terms still decide.
    return SqlCondition::allOf({SqlCondition(QStringLiteral("id IN (SELECT rowid FROM collection_accounts_search "
                                                            "WHERE collection_accounts_search MATCH ?)"),
                                             {*match}),
                                like});
}

// The full-text query of a search text, or none when blank or without a run the index can look up.
std::optional<QString> routeMatchQuery(QStringView search)
{
    if (trimText(search).isEmpty())
        return std::nullopt;
    return AccountSearchIndex::matchQuery(searchPattern(search));
}

// The highest id stands in for the number of accounts: read from the end of the table's b-tree,
// where a COUNT(*) would walk all of it.
qint64 routeHighestAccountId(SqlConnection& connection)
{
    const auto row = connection.selectFirst(QStringLiteral("SELECT MAX(id) AS id FROM collection_accounts"));
    return row ? row->integer(u"id").value_or(0) : 0;
}

// The accounts the index names for the match, counted up to one past limit.
qint64 routeIndexCandidates(SqlConnection& connection, const QString& match, qint64 limit)
{
    const auto row = connection.selectFirst(QStringLiteral("SELECT COUNT(*) AS n FROM (SELECT 1 FROM "
                                                           "collection_accounts_search WHERE "
                                                           "collection_accounts_search MATCH ? LIMIT ?)"),
                                            {match, limit + 1});
    return row ? row->integer(u"n").value_or(0) : 0;
}

}  // namespace

SqlCondition AccountFilter::liveAccounts()
{
    // likely(): deleted accounts are few, which statistics cannot tell. ANALYZE averages the rows
    // per deleted_at value over the distinct deletion times, so it rates "IS NULL" as naming a
    // hundred rows out of 200,000; the planner then skip-scans whichever index has deleted_at
    // second and fetches every row through it, then sorts them. The hint keeps the term's estimate
    // at nearly every row, with or without statistics, and leaves it free to narrow an index
    // search (an agent's accounts by assigned_to and deleted_at, in balance order).
    return SqlCondition(QStringLiteral("likely(deleted_at IS NULL)"));
}

SqlCondition AccountFilter::accountsFilter(const AccountsQuery& query, const QDateTime& now, SearchRoute route)
{
    std::vector<SqlCondition> parts{liveAccounts()};
    if (query.dpd)
        parts.push_back(equals("dpd_bucket", *query.dpd));
    if (query.status)
        parts.push_back(equals("status", *query.status));
    if (query.assignedTo)
        parts.push_back(*query.assignedTo == AccountsQuery::kUnassigned ? AccountAssignees::nobodys()
                                                                        : equals("assigned_to", *query.assignedTo));
    if (query.clientId)
        parts.push_back(SqlCondition(QStringLiteral("+client_id = ?"), {*query.clientId}));
    if (query.campaign)
        parts.push_back(equals("campaign", *query.campaign));
    if (query.noAddress)
        parts.push_back(SqlCondition(QStringLiteral("+address IS NULL OR +address = ''")));
    if (query.dueOnly)
        parts.push_back(SqlCondition(QStringLiteral("+next_follow_up IS NOT NULL AND +next_follow_up <= ?"),
                                     {endOfDaySeconds(now)}));
    if (query.callableOnly) {
        const QStringList& closed = AccountStatus::closedCodes();
        parts.push_back(SqlCondition(QStringLiteral("+do_not_contact = 0 AND +status NOT IN (?, ?, ?)"),
                                     {closed.at(0), closed.at(1), closed.at(2)}));
    }
    if (query.team) {
        if (*query.team == Team::kTele)
            parts.push_back(
                SqlCondition(QStringLiteral("+endorsed_team = ? OR +endorsed_team IS NULL"), {Team::kTele}));
        else
            parts.push_back(equals("endorsed_team", *query.team));
    }
    if (query.batch) {
        if (auto batch = batchCondition(*query.batch, now))
            parts.push_back(*batch);
    }
    if (auto search = searchCondition(query.search, route))
        parts.push_back(*search);
    return SqlCondition::allOf(parts);
}

AccountFilter::SearchRoute AccountFilter::searchRoute(SqlConnection& connection, QStringView search, SearchUse use)
{
    const std::optional<QString> match = routeMatchQuery(search);
    if (!match)
        return SearchRoute::Scan;
    AccountSearchIndex::catchUp(connection);
    const qint64 limit = use == SearchUse::Totals
                             ? std::max(kIndexedSearchLimit, routeHighestAccountId(connection) / kTotalsScanShare)
                             : kIndexedSearchLimit;
    return routeIndexCandidates(connection, *match, limit) <= limit ? SearchRoute::Index : SearchRoute::Scan;
}

void AccountFilter::catchUpSearchIndex(SqlConnection& connection, QStringView search)
{
    if (routeMatchQuery(search))
        AccountSearchIndex::catchUp(connection);
}

AccountFilter::SearchRoute AccountFilter::pageRoute(SqlConnection& connection, const AccountsQuery& query,
                                                    const AccountScope& scope)
{
    const std::optional<QString> match = routeMatchQuery(query.search);
    if (!match)
        return SearchRoute::Scan;
    AccountSearchIndex::catchUp(connection);
    const qint64 candidates = routeIndexCandidates(connection, *match, kIndexedSearchLimit);
    if (candidates > kIndexedSearchLimit)
        return SearchRoute::Scan;
    const bool onlySearchNarrows =
        scope == AccountScope::unrestricted() &&
        query.copyWith({.search = QString(), .sortRule = SortRule::kDefault, .page = 0}) == AccountsQuery() &&
        orderBy(query.sortRule).startsWith(QStringLiteral("outstanding_cents"));
    if (!onlySearchNarrows)
        return SearchRoute::Index;
    // The walk meets a match about once in accounts / candidates rows of the balance order.
    const qint64 wanted = qint64(std::max(query.page, 0) + 1) * AccountsQuery::kPageSize;
    const qint64 walked = wanted * routeHighestAccountId(connection) / std::max<qint64>(candidates, 1);
    return walked <= candidates * kWalkedRowsPerRead ? SearchRoute::Scan : SearchRoute::Index;
}

SqlCondition AccountFilter::scopeExpr(const AccountScope& scope)
{
    std::vector<SqlCondition> parts;
    if (scope.clientIds) {
        // The user's own accounts count whatever their client.
        const std::optional<SqlCondition> own =
            scope.alsoAssignedTo
                ? std::optional(SqlCondition(QStringLiteral("assigned_to = ?"), {*scope.alsoAssignedTo}))
                : std::nullopt;
        if (scope.clientIds->empty())
            return own.value_or(SqlCondition::never());
        QStringList placeholders;
        SqlParams ids;
        for (const qint64 id : *scope.clientIds) {
            placeholders << QStringLiteral("?");
            ids.push_back(id);
        }
        const QString clients = QStringLiteral("+client_id IN (%1)").arg(placeholders.join(QStringLiteral(", ")));
        if (own) {
            ids.push_back(*scope.alsoAssignedTo);
            parts.push_back(SqlCondition(QStringLiteral("%1 OR %2").arg(clients, own->sql()), ids));
        } else {
            parts.push_back(SqlCondition(clients, ids));
        }
    }
    // The one term that drives an index search: an agent's accounts are a small share of the
    // portfolio, which the index of each user's accounts names directly instead of a pass over a
    // worklist index of every account (performance_indexes.cpp).
    if (scope.agentUuid)
        parts.push_back(SqlCondition(QStringLiteral("assigned_to = ?"), {*scope.agentUuid}));
    return SqlCondition::allOf(parts);
}

QString AccountFilter::orderBy(QStringView sortRule)
{
    const SortOrder& order = sortOrderOf(sortRule);
    // The unary plus keeps the order's own index out of a filtered read (see SortOrder); the
    // values, their collation and so the order are those of the bare column.
    return order.portfolioIndex ? QStringLiteral("+") + order.sql.toString() : order.sql.toString();
}

QString AccountFilter::pageOrderBy(const AccountsQuery& query, const AccountScope& scope)
{
    const SortOrder& order = sortOrderOf(query.sortRule);
    const bool wholePortfolio = scope == AccountScope::unrestricted() &&
                                query.copyWith({.sortRule = SortRule::kDefault, .page = 0}) == AccountsQuery();
    return order.portfolioIndex && wholePortfolio ? order.sql.toString() : orderBy(query.sortRule);
}

SqlCondition AccountFilter::followUpDue(const QDateTime& now)
{
    return SqlCondition(QStringLiteral("next_follow_up IS NOT NULL AND next_follow_up <= ?"), {endOfDaySeconds(now)});
}

qint64 AccountFilter::endOfDaySeconds(const QDateTime& now)
{
    // 23:59:59.999 compared as whole seconds, as the column stores them.
    return QDateTime(now.toLocalTime().date(), QTime(23, 59, 59, 999)).toSecsSinceEpoch();
}

}  // namespace virav
