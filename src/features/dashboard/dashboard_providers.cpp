/*
 * Builds the dashboard's providers: two repositories over the database and clock, and futures that
 * load the home figures and the chart summaries from them. Each future watches the tables it
 * reads, so a committed write to one of them computes that future again.
 */
#include "features/dashboard/dashboard_providers.h"

#include "core/providers/clock_provider.h"
#include "core/state/ref.h"
#include "features/common/app_database_provider.h"
#include "tables/collection_accounts_table.h"
#include "tables/crm_contacts_table.h"
#include "tables/crm_invoices_table.h"
#include "tables/crm_payments_table.h"
#include "tables/crm_tasks_table.h"
#include "tables/leads_table.h"
#include "tables/operational_expenses_table.h"

namespace virav::detail {

std::shared_ptr<const DashboardRepository> buildDashboardRepository(state::Ref& ref)
{
    return std::make_shared<const DashboardRepository>(*ref.watch(appDatabaseProvider), ref.watch(clockProvider));
}

QFuture<DashboardData> buildDashboardData(state::Ref& ref)
{
    // Writes to any of these six tables compute the figures again; a write to any other table, the
    // collection accounts included, does not.
    ref.watchTables<CrmContactsTable, CrmInvoicesTable, CrmPaymentsTable, LeadsTable, CrmTasksTable,
                    OperationalExpensesTable>();
    return ref.watch(dashboardRepositoryProvider)->load();
}

std::shared_ptr<const CollectionsSummaries> buildChartSummaries(state::Ref& ref)
{
    return std::make_shared<const CollectionsSummaries>(*ref.watch(appDatabaseProvider), ref.watch(clockProvider));
}

// The charts count every live account, whoever is signed in: they are counts only, and no account
// or debtor is reached through them.
QFuture<std::vector<DpdSummary>> buildChartsDpd(state::Ref& ref)
{
    ref.watchTables<CollectionAccountsTable>();
    return ref.watch(chartSummariesProvider)->dpdSummary();
}

QFuture<CodeCounts> buildChartsStatus(state::Ref& ref)
{
    // The same table as the DPD summary, so one write to the accounts recomputes the data of both
    // charts.
    ref.watchTables<CollectionAccountsTable>();
    return ref.watch(chartSummariesProvider)->statusSummary();
}

}  // namespace virav::detail
