#pragma once

#include "core/collections/code_counts.h"
#include "core/collections/dpd_summary.h"
#include "core/finance/dashboard_data.h"
#include "core/state/future_provider.h"
#include "core/state/provider.h"
#include "data/repositories/collections_summaries.h"
#include "data/repositories/dashboard_repository.h"

#include <memory>
#include <vector>

namespace virav {

namespace detail {
std::shared_ptr<const DashboardRepository> buildDashboardRepository(state::Ref& ref);
QFuture<DashboardData> buildDashboardData(state::Ref& ref);
std::shared_ptr<const CollectionsSummaries> buildChartSummaries(state::Ref& ref);
QFuture<std::vector<DpdSummary>> buildChartsDpd(state::Ref& ref);
QFuture<CodeCounts> buildChartsStatus(state::Ref& ref);
}  // namespace detail

// The dashboard's figures over the application's database and clock.
inline const state::Provider<std::shared_ptr<const DashboardRepository>> dashboardRepositoryProvider{
    "dashboardRepositoryProvider", &detail::buildDashboardRepository};

// The home dashboard's figures while a screen shows them; computed again after any committed write
// to the contacts, invoices, payments, leads, tasks or expenses, and by the refresh button.
inline const state::FutureProvider<DashboardData> dashboardDataProvider{
    "dashboardDataProvider", &detail::buildDashboardData, state::Lifetime::AutoDispose};

// The portfolio summaries the collection charts draw, over every live account, whoever is signed
// in; computed again after any committed write to the accounts.
inline const state::Provider<std::shared_ptr<const CollectionsSummaries>> chartSummariesProvider{
    "chartSummariesProvider", &detail::buildChartSummaries};
inline const state::FutureProvider<std::vector<DpdSummary>> chartsDpdProvider{
    "chartsDpdProvider", &detail::buildChartsDpd, state::Lifetime::AutoDispose};
inline const state::FutureProvider<CodeCounts> chartsStatusProvider{"chartsStatusProvider", &detail::buildChartsStatus,
                                                                    state::Lifetime::AutoDispose};

}  // namespace virav
