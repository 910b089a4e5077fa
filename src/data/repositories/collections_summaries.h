#pragma once

#include "core/collections/account_scope.h"
#include "core/collections/accounts_query.h"
#include "core/collections/code_counts.h"
#include "core/collections/dpd_breakdown.h"
#include "core/collections/dpd_summary.h"
#include "core/collections/read_stop.h"
#include "core/collections/today_segregation.h"
#include "core/platform/clock.h"
#include "tables/collection_accounts_table.h"
#include "tables/users_table.h"

#include <QFuture>
#include <QString>

#include <optional>
#include <vector>

namespace virav {

class AppDatabase;
class SqlConnection;

// Counts and summaries over the accounts and today's activities, each computed by the database in
// one job. Which of them honour a scope is part of each one's contract below.
class CollectionsSummaries {
public:
    explicit CollectionsSummaries(AppDatabase& database, platform::Clock clock = platform::systemClock());

    // The seven DPD buckets in order, each with its live accounts and their balance. With a query,
    // under all its filters but the DPD one, so every card shows its own bucket; always within the
    // scope (unrestricted by default). A stored bucket outside the seven is in no entry.
    QFuture<std::vector<DpdSummary>> dpdSummary(const std::optional<AccountsQuery>& query = std::nullopt,
                                                const AccountScope& scope = AccountScope::unrestricted()) const;
    // The live accounts of the scope under every filter of the query but its DPD bucket, per stored
    // bucket: the workspace's cards and match count in one scan. Once stop is requested the read
    // ends with an error instead of its answer.
    QFuture<DpdBreakdown> dpdBreakdown(const AccountsQuery& query, const AccountScope& scope,
                                       const ReadStop& stop = {}) const;
    // Live accounts whose follow-up is due by the end of today; every account, unscoped.
    QFuture<qint64> dueCount() const;
    // Live accounts per team: the four teams first (no team counts as "tele"), unknown teams after.
    QFuture<CodeCounts> teamCounts() const;
    // Today's contact attempts of every user.
    QFuture<TodaySegregation> segregationToday() const;
    // Live accounts per status: the six statuses first, unknown ones after.
    QFuture<CodeCounts> statusSummary() const;
    // Live, active agents and supervisors by name.
    QFuture<std::vector<User>> assignableAgents() const;
    // The accounts a blast of the channel ("sms", anything else is e-mail) goes to, in the query's
    // order, without limit. Consent is only asked of SMS.
    QFuture<std::vector<CollectionAccount>> blastRecipients(const AccountsQuery& query, const AccountScope& scope,
                                                            const QString& channel, bool consentOnly) const;

private:
    static std::vector<DpdSummary> dpdSummaryIn(SqlConnection& connection, const std::optional<AccountsQuery>& query,
                                                const AccountScope& scope, const QDateTime& now);

    AppDatabase& database_;
    platform::Clock clock_;
};

}  // namespace virav
