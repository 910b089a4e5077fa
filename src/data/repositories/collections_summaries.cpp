/*
 * Computes dashboard counts in database jobs: DPD buckets, teams, statuses, follow-ups due,
 * today's contact attempts, assignable agents and blast recipients. The methods that read the time
 * take clock_() once, on the calling thread, and pass that instant into the job. dpdSummary and
 * dpdBreakdown share the same bucket query. dpdSummary maps the rows onto the fixed bucket list,
 * while dpdBreakdown keeps whatever buckets are stored. teamCounts and statusSummary both go
 * through groupedCounts over the live accounts.
 */
#include "data/repositories/collections_summaries.h"

#include "core/access/app_role.h"
#include "core/collections/account_status.h"
#include "core/collections/activity_type.h"
#include "core/collections/disposition.h"
#include "core/collections/dpd.h"
#include "core/collections/team.h"
#include "data/database/app_database.h"
#include "data/database/read_stop_guard.h"
#include "data/repositories/account_filter.h"
#include "tables/collection_accounts_table.h"
#include "tables/users_table.h"

namespace virav {
namespace {

// The one channel name that blastRecipients matches exactly; any other value, including "SMS" in
// capitals, takes the e-mail branch.
const QString kSmsChannel = QStringLiteral("sms");

// Adds the per-code counts of one grouped query; a NULL code counts under nullCode.
CodeCounts groupedCounts(SqlConnection& c, const QString& column, const QStringList& knownCodes,
                         const QString& nullCode)
{
    // The known codes are seeded first, so codes with no accounts still appear.
    CodeCounts counts(knownCodes);
    const SqlCondition where = AccountFilter::liveAccounts();
    // column is one of two fixed names chosen by this file, never outside text.
    const QString sql = QStringLiteral("SELECT %1 AS code, COUNT(*) AS n FROM collection_accounts "
                                       "WHERE %2 GROUP BY %1 ORDER BY %1")
                            .arg(column, where.sql());
    // GROUP BY makes a single NULL group, so nullCode gets its rows added once, on top of any rows
    // stored with that code itself. For example, 5 accounts with no team plus 3 with "tele" give
    // tele 8.
    c.forEachRow(sql, where.params(), [&counts, &nullCode](const ResultRow& row) {
        counts.add(row.text(u"code").value_or(nullCode), row.integer(u"n").value_or(0));
    });
    return counts;
}

}  // namespace

CollectionsSummaries::CollectionsSummaries(AppDatabase& database, platform::Clock clock)
    : database_(database),
      clock_(std::move(clock))
{}

QFuture<std::vector<DpdSummary>> CollectionsSummaries::dpdSummary(const std::optional<AccountsQuery>& query,
                                                                  const AccountScope& scope) const
{
    // The instant is taken when the call is made, not when the job runs.
    return database_.run(
        [query, scope, now = clock_()](SqlConnection& c) { return dpdSummaryIn(c, query, scope, now); });
}

std::vector<DpdSummary> CollectionsSummaries::dpdSummaryIn(SqlConnection& c, const std::optional<AccountsQuery>& query,
                                                           const AccountScope& scope, const QDateTime& now)
{
    // With a query, the DPD filter is cleared so that each bucket counts under every other filter.
    // Without one, only the live-account condition applies.
    const SqlCondition filter =
        query ? AccountFilter::accountsFilter(
                    query->copyWith({.clearDpd = true}), now,
                    AccountFilter::searchRoute(c, query->search, AccountFilter::SearchUse::Totals))
              : AccountFilter::liveAccounts();
    // The scope is added in both cases.
    const SqlCondition where = SqlCondition::allOf({filter, AccountFilter::scopeExpr(scope)});
    const QString sql = QStringLiteral("SELECT dpd_bucket, COUNT(*) AS n, SUM(outstanding_cents) AS balance "
                                       "FROM collection_accounts WHERE %1 GROUP BY dpd_bucket")
                            .arg(where.sql());
    std::vector<DpdSummary> buckets;
    // All buckets start at zero, so a bucket with no accounts still reports 0 accounts and 0
    // balance.
    for (const QString& bucket : Dpd::codes())
        buckets.push_back({bucket, 0, 0});
    c.forEachRow(sql, where.params(), [&buckets](const ResultRow& row) {
        const auto bucket = row.text(u"dpd_bucket");
        for (DpdSummary& entry : buckets) {
            // Rows with a NULL bucket, or a code outside Dpd::codes(), match no entry and are
            // dropped. value_or covers a SUM that is NULL because every balance in the group is
            // NULL.
            if (bucket && entry.bucket == *bucket)
                entry = {entry.bucket, row.integer(u"n").value_or(0), row.integer(u"balance").value_or(0)};
        }
    });
    return buckets;
}

QFuture<DpdBreakdown> CollectionsSummaries::dpdBreakdown(const AccountsQuery& query, const AccountScope& scope,
                                                         const ReadStop& stop) const
{
    return database_.run([filter = query.copyWith({.clearDpd = true}), scope, now = clock_(), stop](SqlConnection& c) {
        // As for a page: given up at once, or mid-statement once past the index's catch-up. Counting
        // the candidates of a common run takes long on a large file, too long to finish for nobody.
        ReadStopGuard::giveUpIfRequested(stop);
        AccountFilter::catchUpSearchIndex(c, filter.search);
        const ReadStopGuard guard(c, stop);
        const AccountFilter::SearchRoute route =
            AccountFilter::searchRoute(c, filter.search, AccountFilter::SearchUse::Totals);
        const SqlCondition where =
            SqlCondition::allOf({AccountFilter::accountsFilter(filter, now, route), AccountFilter::scopeExpr(scope)});
        const QString sql = QStringLiteral("SELECT dpd_bucket, COUNT(*) AS n, SUM(outstanding_cents) AS balance "
                                           "FROM collection_accounts WHERE %1 GROUP BY dpd_bucket")
                                .arg(where.sql());
        // Groups come in the database's order, unsorted, and a NULL bucket is kept as an empty
        // optional rather than dropped.
        DpdBreakdown breakdown;
        c.forEachRow(sql, where.params(), [&breakdown](const ResultRow& row) {
            breakdown.groups.push_back(
                {row.text(u"dpd_bucket"), row.integer(u"n").value_or(0), row.integer(u"balance").value_or(0)});
        });
        return breakdown;
    });
}

QFuture<qint64> CollectionsSummaries::dueCount() const
{
    // The due condition is fixed to the instant of this call; the SQL and its parameters are built
    // before the job is queued.
    const SqlCondition due = AccountFilter::followUpDue(clock_());
    const QString sql = QStringLiteral("SELECT COUNT(*) AS n FROM collection_accounts WHERE %1 AND %2")
                            .arg(AccountFilter::liveAccounts().sql(), due.sql());
    return database_.run([sql, params = due.params()](SqlConnection& c) -> qint64 {
        const auto row = c.selectFirst(sql, params);
        // An empty result falls back to 0.
        return row ? row->integer(u"n").value_or(0) : 0;
    });
}

QFuture<CodeCounts> CollectionsSummaries::teamCounts() const
{
    return database_.run(
        [](SqlConnection& c) { return groupedCounts(c, QStringLiteral("endorsed_team"), Team::codes(), Team::kTele); });
}

QFuture<TodaySegregation> CollectionsSummaries::segregationToday() const
{
    // Midnight of today in local time, as epoch seconds. There is no upper bound, so activities
    // dated later than now are counted too.
    const qint64 startOfToday = QDateTime(clock_().toLocalTime().date(), QTime(0, 0)).toSecsSinceEpoch();
    const QStringList& attempts = ActivityType::contactAttemptCodes();
    // The order must match the placeholders: three disposition groups for the CASE columns, then
    // three attempt types, then the start time. Only the first three attempt codes are used, and
    // at() requires at least three.
    const SqlParams params{Disposition::kGroupRpc,
                           Disposition::kGroupTpc,
                           Disposition::kGroupPtp,
                           attempts.at(0),
                           attempts.at(1),
                           attempts.at(2),
                           startOfToday};
    return database_.run([params](SqlConnection& c) {
        // A NULL connected flag is neither connected nor unconnected, and CASE leaves it out of both.
        const auto row =
            c.selectFirst(QStringLiteral("SELECT COUNT(*) AS contacts,"
                                         " COALESCE(SUM(CASE WHEN connected = 1 THEN 1 ELSE 0 END), 0) AS connected,"
                                         " COALESCE(SUM(CASE WHEN connected = 0 THEN 1 ELSE 0 END), 0) AS unconnected,"
                                         " COALESCE(SUM(CASE WHEN disposition_group = ? THEN 1 ELSE 0 END), 0) AS rpc,"
                                         " COALESCE(SUM(CASE WHEN disposition_group = ? THEN 1 ELSE 0 END), 0) AS tpc,"
                                         " COALESCE(SUM(CASE WHEN disposition_group = ? THEN 1 ELSE 0 END), 0) AS ptp"
                                         " FROM collection_activities"
                                         " WHERE deleted_at IS NULL AND type IN (?, ?, ?) AND occurred_at >= ?"),
                          params);
        TodaySegregation result;
        // An aggregate without GROUP BY always returns one row; this guard yields all zeros if
        // none comes back. contacts counts every attempt, so connected plus unconnected falls
        // short of it by the rows whose flag is NULL.
        if (!row)
            return result;
        result.contacts = row->integer(u"contacts").value_or(0);
        result.connected = row->integer(u"connected").value_or(0);
        result.unconnected = row->integer(u"unconnected").value_or(0);
        result.rpc = row->integer(u"rpc").value_or(0);
        result.tpc = row->integer(u"tpc").value_or(0);
        result.ptp = row->integer(u"ptp").value_or(0);
        return result;
    });
}

QFuture<CodeCounts> CollectionsSummaries::statusSummary() const
{
    return database_.run([](SqlConnection& c) {
        // status is NOT NULL; the fallback code is never used.
        return groupedCounts(c, QStringLiteral("status"), AccountStatus::codes(), AccountStatus::kNew);
    });
}

QFuture<std::vector<User>> CollectionsSummaries::assignableAgents() const
{
    return database_.run([](SqlConnection& c) {
        // id breaks ties between users with the same name, so the order stays stable between
        // calls.
        return c.selectRows<User>(QStringLiteral("SELECT * FROM users WHERE deleted_at IS NULL AND is_active = 1 "
                                                 "AND role IN (?, ?) ORDER BY name, id"),
                                  {app_role::value(AppRole::Agent), app_role::value(AppRole::Supervisor)});
    });
}

QFuture<std::vector<CollectionAccount>> CollectionsSummaries::blastRecipients(const AccountsQuery& query,
                                                                              const AccountScope& scope,
                                                                              const QString& channel,
                                                                              bool consentOnly) const
{
    // Unlike the DPD summaries, this keeps the query's DPD filter. Accounts marked do_not_contact
    // are always excluded.
    std::vector<SqlCondition> parts{AccountFilter::accountsFilter(query, clock_()), AccountFilter::scopeExpr(scope),
                                    SqlCondition(QStringLiteral("do_not_contact = 0"))};
    if (channel == kSmsChannel) {
        // NULL and empty mobiles are both excluded.
        parts.push_back(SqlCondition(QStringLiteral("mobile IS NOT NULL AND mobile <> ''")));
        // The consent flag is only checked on the SMS path; consentOnly has no effect for e-mail.
        if (consentOnly)
            parts.push_back(SqlCondition(QStringLiteral("consent_sms = 1")));
    } else {
        parts.push_back(SqlCondition(QStringLiteral("email IS NOT NULL AND email <> ''")));
    }
    const SqlCondition where = SqlCondition::allOf(parts);
    // The sort rule is turned into SQL text by AccountFilter::orderBy and placed directly after
    // ORDER BY.
    const QString sql = QStringLiteral("SELECT * FROM collection_accounts WHERE %1 ORDER BY %2")
                            .arg(where.sql(), AccountFilter::orderBy(query.sortRule));
    return database_.run(
        [sql, params = where.params()](SqlConnection& c) { return c.selectRows<CollectionAccount>(sql, params); });
}

}  // namespace virav
