/*
 * Builds the state behind the cash-flow screen: a repository from the database and clock, the list
 * of years, and the report for the selected year. Each future provider declares the tables it
 * reads with watchTables, so writes to those tables rebuild it. The report also watches the
 * selected year, so picking a year rebuilds the report too.
 */
#include "features/finance/cash_flow_providers.h"

#include "core/providers/clock_provider.h"
#include "features/common/app_database_provider.h"
#include "tables/crm_contacts_table.h"
#include "tables/crm_invoices_table.h"
#include "tables/crm_payments_table.h"
#include "tables/crm_po_documents_table.h"
#include "tables/expense_categories_table.h"
#include "tables/fund_accounts_table.h"
#include "tables/liabilities_table.h"
#include "tables/operational_expenses_table.h"

namespace virav {

int SelectedYear::build()
{
    // Read, not watched: the year moves only when the user picks one.
    return CashFlowRepository::defaultYear(ref().read(clockProvider)().toLocalTime());
}

namespace detail {

std::shared_ptr<const CashFlowRepository> buildCashFlowRepository(state::Ref& ref)
{
    // Both future providers watch this repository, so a change in the database or clock provider
    // reaches them through it.
    return std::make_shared<const CashFlowRepository>(*ref.watch(appDatabaseProvider), ref.watch(clockProvider));
}

QFuture<std::vector<int>> buildAvailableYears(state::Ref& ref)
{
    ref.watchTables<CrmPaymentsTable, OperationalExpensesTable>();
    return ref.watch(cashFlowRepositoryProvider)->availableYears();
}

QFuture<CashFlowReport> buildCashFlowReport(state::Ref& ref)
{
    ref.watchTables<CrmPaymentsTable, OperationalExpensesTable, ExpenseCategoriesTable, CrmInvoicesTable,
                    CrmContactsTable, CrmPoDocumentsTable, FundAccountsTable, LiabilitiesTable>();
    const int year = ref.watch(selectedYearProvider);
    return ref.watch(cashFlowRepositoryProvider)->report(year);
}

}  // namespace detail
}  // namespace virav
