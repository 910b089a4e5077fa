#pragma once

#include "core/collections/accounts_query.h"
#include "core/collections/code_counts.h"
#include "core/collections/dpd_breakdown.h"
#include "core/collections/dpd_summary.h"
#include "core/collections/today_segregation.h"
#include "core/state/future_provider.h"
#include "core/state/provider.h"
#include "tables/clients_table.h"
#include "tables/collection_accounts_table.h"
#include "tables/users_table.h"

#include <QStringList>

#include <map>
#include <optional>
#include <vector>

namespace virav {

namespace detail {
QFuture<std::vector<CollectionAccount>> buildAccounts(state::Ref& ref);
AccountsQuery buildAccountsFilter(state::Ref& ref);
QFuture<DpdBreakdown> buildDpdBreakdown(state::Ref& ref);
state::AsyncValue<qint64> buildAccountsMatchCount(state::Ref& ref);
state::AsyncValue<std::vector<DpdSummary>> buildDpdSummary(state::Ref& ref);
std::optional<qint64> buildQueryClientId(state::Ref& ref);
QFuture<QStringList> buildCampaigns(state::Ref& ref);
QFuture<qint64> buildDueCount(state::Ref& ref);
QFuture<CodeCounts> buildTeamCounts(state::Ref& ref);
QFuture<TodaySegregation> buildSegregationToday(state::Ref& ref);
QFuture<std::map<qint64, qint64>> buildClientAccountCounts(state::Ref& ref);
QFuture<CodeCounts> buildAccountsStatus(state::Ref& ref);
QFuture<std::vector<DpdSummary>> buildAccountsDpd(state::Ref& ref);
QFuture<std::vector<User>> buildAssignableAgents(state::Ref& ref);
QFuture<std::vector<Client>> buildClients(state::Ref& ref);
}  // namespace detail

using state::Lifetime;

// The workspace page under the current query and the signed-in user's scope; reloaded after every
// committed change of the accounts.
inline const state::FutureProvider<std::vector<CollectionAccount>> accountsProvider{
    "accountsProvider", &detail::buildAccounts, Lifetime::AutoDispose};
// The query's filters without its page, order and DPD bucket: what the cards and the count depend on,
// so paging, sorting and picking a card never scan the accounts again for them.
inline const state::Provider<AccountsQuery> accountsFilterProvider{"accountsFilterProvider",
                                                                   &detail::buildAccountsFilter, Lifetime::AutoDispose};
// The matches per stored bucket, within the scope: one scan serves the cards and the count.
inline const state::FutureProvider<DpdBreakdown> dpdBreakdownProvider{
    "dpdBreakdownProvider", &detail::buildDpdBreakdown, Lifetime::AutoDispose};
// The number of matches of the whole query (its DPD bucket included).
inline const state::Provider<state::AsyncValue<qint64>> accountsMatchCountProvider{
    "accountsMatchCountProvider", &detail::buildAccountsMatchCount, Lifetime::AutoDispose};
// The DPD cards under every filter of the query but its DPD bucket, within the scope.
inline const state::Provider<state::AsyncValue<std::vector<DpdSummary>>> dpdSummaryProvider{
    "dpdSummaryProvider", &detail::buildDpdSummary, Lifetime::AutoDispose};
// The summaries below do not depend on the search or any filter but the campaigns' client: they are
// kept across keystrokes and reload after committed changes of the tables they read.
// The query's client alone, so that the campaigns follow no other filter.
inline const state::Provider<std::optional<qint64>> accountsQueryClientIdProvider{
    "accountsQueryClientIdProvider", &detail::buildQueryClientId, Lifetime::AutoDispose};
inline const state::FutureProvider<QStringList> campaignsProvider{"campaignsProvider", &detail::buildCampaigns,
                                                                  Lifetime::AutoDispose};
inline const state::FutureProvider<qint64> dueCountProvider{"dueCountProvider", &detail::buildDueCount,
                                                            Lifetime::AutoDispose};
inline const state::FutureProvider<CodeCounts> teamCountsProvider{"teamCountsProvider", &detail::buildTeamCounts,
                                                                  Lifetime::AutoDispose};
inline const state::FutureProvider<TodaySegregation> segregationTodayProvider{
    "segregationTodayProvider", &detail::buildSegregationToday, Lifetime::AutoDispose};
inline const state::FutureProvider<std::map<qint64, qint64>> clientAccountCountsProvider{
    "clientAccountCountsProvider", &detail::buildClientAccountCounts, Lifetime::AutoDispose};

// Loaded when first watched and only then: nothing but an invalidation recomputes them.
inline const state::FutureProvider<CodeCounts> accountsStatusProvider{
    "accountsStatusProvider", &detail::buildAccountsStatus, Lifetime::AutoDispose};
// The DPD cards of every live account, unscoped.
inline const state::FutureProvider<std::vector<DpdSummary>> accountsDpdProvider{
    "accountsDpdProvider", &detail::buildAccountsDpd, Lifetime::AutoDispose};
inline const state::FutureProvider<std::vector<User>> assignableAgentsProvider{
    "assignableAgentsProvider", &detail::buildAssignableAgents, Lifetime::AutoDispose};
// Every client, inactive ones too.
inline const state::FutureProvider<std::vector<Client>> clientsProvider{"clientsProvider", &detail::buildClients,
                                                                        Lifetime::AutoDispose};

}  // namespace virav
