#pragma once

#include "core/finance/cash_flow_report.h"
#include "core/state/future_provider.h"
#include "core/state/notifier.h"
#include "core/state/provider.h"
#include "data/repositories/cash_flow_repository.h"

#include <memory>
#include <vector>

namespace virav {

namespace detail {
std::shared_ptr<const CashFlowRepository> buildCashFlowRepository(state::Ref& ref);
QFuture<std::vector<int>> buildAvailableYears(state::Ref& ref);
QFuture<CashFlowReport> buildCashFlowReport(state::Ref& ref);
}  // namespace detail

inline const state::Provider<std::shared_ptr<const CashFlowRepository>> cashFlowRepositoryProvider{
    "cashFlowRepositoryProvider", &detail::buildCashFlowRepository};

// The year the cash-flow screen reports, kept for the whole run: the current year at first, then
// the one the user picks.
class SelectedYear : public state::Notifier<int> {
public:
    int build() override;
    void set(int year) { setState(year); }
};

inline const state::NotifierProvider<SelectedYear> selectedYearProvider{"selectedYearProvider"};

// The years to offer, newest first; read again each time the screen opens.
inline const state::FutureProvider<std::vector<int>> availableYearsProvider{
    "availableYearsProvider", &detail::buildAvailableYears, state::Lifetime::AutoDispose};
// The report of the selected year; recomputed when the year changes or any table it reads is written.
inline const state::FutureProvider<CashFlowReport> cashFlowReportProvider{
    "cashFlowReportProvider", &detail::buildCashFlowReport, state::Lifetime::AutoDispose};

}  // namespace virav
