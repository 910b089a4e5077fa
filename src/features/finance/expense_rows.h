#pragma once

#include "core/state/future_provider.h"
#include "tables/expense_categories_table.h"
#include "tables/operational_expenses_table.h"

#include <QString>

#include <vector>

namespace virav {

// One line of the expense list: the expense with what it shows of its category and attachments.
struct ExpenseListRow {
    OperationalExpense expense;
    // The live category's title, or "—" when the expense has none, its category is deleted, or the
    // categories are not loaded.
    QString category;
    int attachmentCount = 0;

    bool operator==(const ExpenseListRow&) const = default;
};

// The rows of the list, given the expenses and, once loaded, the live categories.
std::vector<ExpenseListRow> expenseListRows(const std::vector<OperationalExpense>& expenses,
                                            const std::vector<ExpenseCategory>* categories);

namespace detail {
QFuture<std::vector<ExpenseListRow>> buildExpenseListRows(state::Ref& ref);
}  // namespace detail

// The list as the expenses screen shows it: follows the expenses and the categories. Made on the
// thread pool: every expense of ten years is tens of thousands of rows.
inline const state::FutureProvider<std::vector<ExpenseListRow>> expenseListRowsProvider{
    "expenseListRowsProvider", &detail::buildExpenseListRows, state::Lifetime::AutoDispose};

}  // namespace virav
