/*
 * Builds the expenses providers and implements the filter controller. The repository is made from
 * the database, the attachment store and the clock. The list, the categories and the total each
 * ask that repository. They are built again when their table is written to, and the list and the
 * total also rebuild when the query changes. Each controller setter replaces the whole query with
 * a changed copy, and that replacement is what makes the list and the total reload.
 */
#include "features/finance/expenses_providers.h"

#include "core/providers/clock_provider.h"
#include "core/state/provider_container.h"
#include "features/common/app_database_provider.h"
#include "features/common/session_provider.h"
#include "tables/expense_categories_table.h"
#include "tables/operational_expenses_table.h"

namespace virav {

ExpensesQuery ExpensesQueryController::build()
{
    // Read, not watched: the month is fixed when the filter is first used.
    return ExpensesQuery::currentMonth(ref().read(clockProvider)());
}

void ExpensesQueryController::setRange(const std::optional<QDateTime>& from, const std::optional<QDateTime>& to)
{
    // The other filters are kept: withRange changes only the dates of the query in force.
    setState(state().withRange(from, to));
}

void ExpensesQueryController::setSearch(const QString& text)
{
    setState(state().withSearch(text));
}

void ExpensesQueryController::setCategory(const std::optional<QString>& uuid)
{
    setState(state().withCategory(uuid));
}

namespace detail {

std::shared_ptr<const ExpensesRepository> buildExpensesRepository(state::Ref& ref)
{
    // The database provider's value is dereferenced, so the repository is built on the database
    // itself. It is made again if the database, the store or the clock provider changes.
    return std::make_shared<const ExpensesRepository>(
        *ref.watch(appDatabaseProvider), ref.watch(expenseAttachmentStoreProvider), ref.watch(clockProvider));
}

QFuture<std::vector<OperationalExpense>> buildExpenses(state::Ref& ref)
{
    // Registers the table as a dependency, so any write to the expenses table re-runs this builder
    // with the same query.
    ref.watchTables<OperationalExpensesTable>();
    const ExpensesQuery query = ref.watch(expensesQueryProvider);
    return ref.watch(expensesRepositoryProvider)->expenses(query);
}

QFuture<std::vector<ExpenseCategory>> buildExpenseCategories(state::Ref& ref)
{
    // The query is not watched here, so changing the filter does not reload the categories.
    ref.watchTables<ExpenseCategoriesTable>();
    return ref.watch(expensesRepositoryProvider)->categories();
}

QFuture<qint64> buildExpensesTotal(state::Ref& ref)
{
    // Watches the same table and query as the list, so the total and the list are rebuilt by the
    // same changes.
    ref.watchTables<OperationalExpensesTable>();
    const ExpensesQuery query = ref.watch(expensesQueryProvider);
    return ref.watch(expensesRepositoryProvider)->totalCents(query);
}

}  // namespace detail
}  // namespace virav
