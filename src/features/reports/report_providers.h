#pragma once

#include "core/collections/cf_rates.h"
#include "core/collections/report_rows.h"
#include "core/platform/clock.h"
#include "core/providers/clock_provider.h"
#include "core/state/future_provider.h"
#include "core/state/notifier.h"
#include "core/state/provider.h"
#include "data/repositories/collections_reports.h"
#include "data/repositories/report_exports.h"

#include <QDateTime>
#include <QString>

#include <memory>
#include <optional>
#include <vector>

namespace virav {

// A report's date range, both ends included.
struct ReportRange {
    QDateTime from;
    QDateTime to;

    // The month of `now` in local time: its first day at 00:00:00 to its last day at 23:59:59.
    static ReportRange monthOf(const QDateTime& now);

    bool operator==(const ReportRange&) const = default;
};

// Fields to replace in CommissionParams::copyWith; an absent one keeps the current value.
struct CommissionParamsChange {
    std::optional<QDateTime> from;
    std::optional<QDateTime> to;
    std::optional<double> agentRatePct;
    std::optional<qint64> baseAllowanceCents;
};

// What the commission report is computed with.
struct CommissionParams {
    QDateTime from;
    QDateTime to;
    double agentRatePct = 5.0;
    qint64 baseAllowanceCents = 0;

    CommissionParams copyWith(const CommissionParamsChange& change) const;

    bool operator==(const CommissionParams&) const = default;
};

// The field-visit status filter; none lists every status. Watches nothing, like the controllers
// below: the choice survives moving between sections and signing out and in.
class FieldStatusController : public state::Notifier<std::optional<QString>> {
public:
    std::optional<QString> build() override { return std::nullopt; }
    void set(std::optional<QString> status) { setState(std::move(status)); }
};

// The range of the reports screen; the current month when first used.
class ReportRangeController : public state::Notifier<ReportRange> {
public:
    ReportRange build() override;
    void set(const QDateTime& from, const QDateTime& to) { setState({from, to}); }
};

// The commission screen's choices; the current month at 5 % and no base allowance when first used.
class CommissionParamsController : public state::Notifier<CommissionParams> {
public:
    CommissionParams build() override;
    void setRange(const QDateTime& from, const QDateTime& to) { change({.from = from, .to = to}); }
    void setAgentRate(double percent) { change({.agentRatePct = percent}); }
    void setBaseAllowance(qint64 cents) { change({.baseAllowanceCents = cents}); }

private:
    void change(const CommissionParamsChange& change) { setState(state().copyWith(change)); }
};

namespace detail {
std::shared_ptr<const CollectionsReports> buildCollectionsReports(state::Ref& ref);
std::shared_ptr<const ReportExports> buildReportExports(state::Ref& ref);
QFuture<CfRates> buildCfRates(state::Ref& ref);
QFuture<std::vector<VisitEntry>> buildAllVisits(state::Ref& ref);
QFuture<std::vector<AgentReportRow>> buildAgentReport(state::Ref& ref);
QFuture<ReportSummary> buildReportSummary(state::Ref& ref);
QFuture<CommissionReport> buildCommissionReport(state::Ref& ref);
}  // namespace detail

// The report queries and files over the database of appDatabaseProvider; rebuilt only if that changes.
inline const state::Provider<std::shared_ptr<const CollectionsReports>> collectionsReportsProvider{
    "collectionsReportsProvider", &detail::buildCollectionsReports};
inline const state::Provider<std::shared_ptr<const ReportExports>> reportExportsProvider{"reportExportsProvider",
                                                                                         &detail::buildReportExports};

inline const state::NotifierProvider<FieldStatusController> fieldStatusProvider{"fieldStatusProvider"};
inline const state::NotifierProvider<ReportRangeController> reportRangeProvider{"reportRangeProvider"};
inline const state::NotifierProvider<CommissionParamsController> commissionParamsProvider{"commissionParamsProvider"};

// The reports, each computed when a screen starts watching it and again whenever its controller
// changes; released when no screen watches it, so the next screen reads afresh.
inline const state::FutureProvider<std::vector<VisitEntry>> allVisitsProvider{
    "allVisitsProvider", &detail::buildAllVisits, state::Lifetime::AutoDispose};
inline const state::FutureProvider<std::vector<AgentReportRow>> agentReportProvider{
    "agentReportProvider", &detail::buildAgentReport, state::Lifetime::AutoDispose};
inline const state::FutureProvider<ReportSummary> reportSummaryProvider{
    "reportSummaryProvider", &detail::buildReportSummary, state::Lifetime::AutoDispose};
inline const state::FutureProvider<CommissionReport> commissionReportProvider{
    "commissionReportProvider", &detail::buildCommissionReport, state::Lifetime::AutoDispose};

// The stored collection-fee rates ("cf_rates_bps"; the defaults when none are stored), which the
// commission screen's rate note shows.
inline const state::FutureProvider<CfRates> cfRatesProvider{"cfRatesProvider", &detail::buildCfRates,
                                                            state::Lifetime::AutoDispose};

}  // namespace virav
