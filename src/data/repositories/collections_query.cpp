#include "data/repositories/collections_query.h"

#include "data/database/app_database.h"
#include "data/database/read_stop_guard.h"
#include "data/repositories/account_assignees.h"
#include "data/repositories/account_filter.h"
#include "data/repositories/actor_scope.h"
#include "tables/collection_accounts_table.h"

namespace virav {

CollectionsQuery::CollectionsQuery(AppDatabase& database, platform::Clock clock)
    : database_(database),
      clock_(std::move(clock))
{}

QFuture<std::vector<CollectionAccount>>
CollectionsQuery::accounts(const AccountsQuery& query, const AccountScope& scope, const ReadStop& stop) const
{
    return database_.run([query, scope, now = clock_(), stop](SqlConnection& c) {
        // A keystroke typed on gives up the read of the one before at once, and from then on
        // mid-statement, choosing the route included; only the index's catch-up, a write, runs whole.
        ReadStopGuard::giveUpIfRequested(stop);
        AccountFilter::catchUpSearchIndex(c, query.search);
        const ReadStopGuard guard(c, stop);
        const AccountFilter::SearchRoute route = AccountFilter::pageRoute(c, query, scope);
        const SqlCondition where =
            SqlCondition::allOf({AccountFilter::accountsFilter(query, now, route), AccountFilter::scopeExpr(scope)});
        SqlParams params = where.params();
        params.push_back(qint64(AccountsQuery::kPageSize));
        params.push_back(qint64(std::max(query.page, 0)) * AccountsQuery::kPageSize);
        // The page's ids are chosen first, from an index that holds every filtered and sorted
        // column, and only those hundred rows are read whole: sorting whole rows would read the
        // entire table.
        const QString order = AccountFilter::pageOrderBy(query, scope);
        const QString sql = QStringLiteral("SELECT * FROM collection_accounts WHERE id IN "
                                           "(SELECT id FROM collection_accounts WHERE %1 ORDER BY %2 LIMIT ? OFFSET ?) "
                                           "ORDER BY %2")
                                .arg(where.sql(), order);
        std::vector<CollectionAccount> page = c.selectRows<CollectionAccount>(sql, params);
        AccountAssignees::showNobodysAsUnassigned(c, page);
        return page;
    });
}

QFuture<qint64> CollectionsQuery::accountsCount(const AccountsQuery& query, const AccountScope& scope) const
{
    return database_.run([query, scope, now = clock_()](SqlConnection& c) -> qint64 {
        const SqlCondition where = SqlCondition::allOf(
            {AccountFilter::accountsFilter(
                 query, now, AccountFilter::searchRoute(c, query.search, AccountFilter::SearchUse::Totals)),
             AccountFilter::scopeExpr(scope)});
        const auto row = c.selectFirst(
            QStringLiteral("SELECT COUNT(*) AS n FROM collection_accounts WHERE ") + where.sql(), where.params());
        return row ? row->integer(u"n").value_or(0) : 0;
    });
}

QFuture<std::optional<CollectionAccount>> CollectionsQuery::account(const QString& uuid) const
{
    return database_.run([uuid](SqlConnection& c) -> std::optional<CollectionAccount> {
        std::optional<CollectionAccount> account = c.selectRow<CollectionAccount>(
            QStringLiteral("SELECT * FROM collection_accounts WHERE uuid = ? LIMIT 1"), {uuid});
        if (!account)
            return std::nullopt;
        std::vector<CollectionAccount> shown{std::move(*account)};
        AccountAssignees::showNobodysAsUnassigned(c, shown);
        return std::move(shown.front());
    });
}

QFuture<std::optional<CollectionAccount>> CollectionsQuery::accountFor(const QString& uuid, const Actor& viewer) const
{
    return database_.run([uuid, viewer](SqlConnection& c) {
        std::optional<CollectionAccount> account = c.selectRow<CollectionAccount>(
            QStringLiteral("SELECT * FROM collection_accounts WHERE uuid = ? LIMIT 1"), {uuid});
        if (account)
            ActorScope::requireAccount(c, viewer, *account, QStringLiteral("Opening the account"));
        return account;
    });
}

QFuture<std::optional<CollectionAccount>> CollectionsQuery::accountById(qint64 id) const
{
    return database_.run([id](SqlConnection& c) {
        return c.selectRow<CollectionAccount>(QStringLiteral("SELECT * FROM collection_accounts WHERE id = ?"), {id});
    });
}

QFuture<QStringList> CollectionsQuery::distinctCampaigns(const std::optional<qint64>& clientId) const
{
    // A few dozen campaigns among millions of accounts: each step seeks the next campaign above
    // the last one in a campaign index (per client when one is chosen) instead of reading the
    // campaign of every account, so the time follows the campaigns and not the accounts. The steps
    // come in BINARY order (character codes, capitals before small letters), which is the list's
    // order; "> ''" leaves out NULL and the empty text. likely() keeps statistics from rating the
    // live accounts as few (see AccountFilter::liveAccounts).
    const QString client = clientId ? QStringLiteral(" AND a.client_id = ?") : QString();
    const QString sql = QStringLiteral("WITH RECURSIVE next(campaign) AS ("
                                       "SELECT (SELECT MIN(a.campaign) FROM collection_accounts a"
                                       " WHERE a.campaign > '' AND likely(a.deleted_at IS NULL)%1)"
                                       " UNION ALL "
                                       "SELECT (SELECT MIN(a.campaign) FROM collection_accounts a"
                                       " WHERE a.campaign > next.campaign AND likely(a.deleted_at IS NULL)%1)"
                                       " FROM next WHERE next.campaign IS NOT NULL) "
                                       "SELECT campaign FROM next WHERE campaign IS NOT NULL")
                            .arg(client);
    SqlParams params;
    if (clientId)
        params = {*clientId, *clientId};
    return database_.run([sql, params](SqlConnection& c) {
        QStringList campaigns;
        c.forEachRow(sql, params,
                     [&campaigns](const ResultRow& row) { campaigns << row.text(u"campaign").value_or(QString()); });
        return campaigns;
    });
}

}  // namespace virav
