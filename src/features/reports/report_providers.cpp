/*
 * Implements the default builds of the range and commission controllers and the build functions
 * behind the report providers. Each report builder first registers its tables with watchTables,
 * then watches its controller and collectionsReportsProvider, and gets the viewer from the watched
 * session. As a result, a table write, a controller change, a new database or a new session
 * re-runs the builder.
 */
#include "features/reports/report_providers.h"

#include "data/repositories/collections_payments.h"
#include "features/common/app_database_provider.h"
#include "features/common/session_actor.h"
#include "features/common/session_provider.h"
#include "tables/app_settings_table.h"
#include "tables/client_assignments_table.h"
#include "tables/collection_accounts_table.h"
#include "tables/collection_activities_table.h"
#include "tables/collection_payments_table.h"
#include "tables/field_visits_table.h"
#include "tables/roles_table.h"
#include "tables/users_table.h"

namespace virav {

ReportRange ReportRange::monthOf(const QDateTime& now)
{
    // The date is taken in local time. For a day in February 2024, daysInMonth is 29, so the end
    // is first.addDays(28), which is 29 February at 23:59:59.
    const QDate today = now.toLocalTime().date();
    const QDate first(today.year(), today.month(), 1);
    return {QDateTime(first, QTime(0, 0, 0)), QDateTime(first.addDays(first.daysInMonth() - 1), QTime(23, 59, 59))};
}

CommissionParams CommissionParams::copyWith(const CommissionParamsChange& change) const
{
    // Each field takes the change's value when it is set and keeps this object's value otherwise;
    // setAgentRate(7.5), for example, leaves the range and the allowance as they were.
    return {change.from.value_or(from), change.to.value_or(to), change.agentRatePct.value_or(agentRatePct),
            change.baseAllowanceCents.value_or(baseAllowanceCents)};
}

// Read, not watched: the month is fixed when the controller is first used.
ReportRange ReportRangeController::build()
{
    return ReportRange::monthOf(ref().read(clockProvider)());
}

CommissionParams CommissionParamsController::build()
{
    // The designated initialisers leave agentRatePct at 5.0 and baseAllowanceCents at 0, the
    // struct's defaults.
    const ReportRange month = ReportRange::monthOf(ref().read(clockProvider)());
    return {.from = month.from, .to = month.to};
}

namespace {

// The signed-in user, whom the engine checks as stored: the reports need their section, and the
// visits list the accounts of the user's scope.
Actor viewer(state::Ref& ref)
{
    // Watched, so every builder that calls viewer re-runs when the session changes.
    return sessionActor(ref.watch(sessionProvider));
}

}  // namespace

namespace detail {

std::shared_ptr<const CollectionsReports> buildCollectionsReports(state::Ref& ref)
{
    // Watched: a different database produces a new repository, and the report builders that watch
    // this provider re-run with it.
    return std::make_shared<const CollectionsReports>(*ref.watch(appDatabaseProvider));
}

std::shared_ptr<const ReportExports> buildReportExports(state::Ref& ref)
{
    return std::make_shared<const ReportExports>(*ref.watch(appDatabaseProvider));
}

QFuture<CfRates> buildCfRates(state::Ref& ref)
{
    // Registers the settings table so a stored change to the rates re-runs this builder, even
    // though nothing from it is read through ref.
    ref.watchTables<AppSettingsTable>();
    return CollectionsPayments(*ref.watch(appDatabaseProvider)).cfRates();
}

QFuture<std::vector<VisitEntry>> buildAllVisits(state::Ref& ref)
{
    ref.watchTables<FieldVisitsTable, CollectionAccountsTable, UsersTable, ClientAssignmentsTable>();
    // Watching the filter here is what makes a chip change re-query the visits.
    const std::optional<QString> status = ref.watch(fieldStatusProvider);
    return ref.watch(collectionsReportsProvider)->allVisits(viewer(ref), status);
}

// The figures cover every account: only a change of the user's role or custom role moves who may
// read them.
QFuture<std::vector<AgentReportRow>> buildAgentReport(state::Ref& ref)
{
    ref.watchTables<CollectionActivitiesTable, CollectionPaymentsTable, UsersTable, RolesTable>();
    const ReportRange range = ref.watch(reportRangeProvider);
    return ref.watch(collectionsReportsProvider)->agentReport(range.from, range.to, viewer(ref));
}

QFuture<ReportSummary> buildReportSummary(state::Ref& ref)
{
    ref.watchTables<CollectionActivitiesTable, CollectionPaymentsTable, UsersTable, RolesTable>();
    const ReportRange range = ref.watch(reportRangeProvider);
    return ref.watch(collectionsReportsProvider)->reportSummary(range.from, range.to, viewer(ref));
}

QFuture<CommissionReport> buildCommissionReport(state::Ref& ref)
{
    // Unlike the agent report and the summary, no activities table is watched, so changes to
    // activities do not recompute the commission.
    ref.watchTables<CollectionPaymentsTable, UsersTable, RolesTable>();
    const CommissionParams params = ref.watch(commissionParamsProvider);
    // The repository takes the allowance first, then the range, then the rate, which is not the
    // field order of CommissionParams.
    return ref.watch(collectionsReportsProvider)
        ->commissionReport(params.baseAllowanceCents, params.from, params.to, params.agentRatePct, viewer(ref));
}

}  // namespace detail
}  // namespace virav
