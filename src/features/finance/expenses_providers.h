#pragma once

#include "core/finance/expenses_query.h"
#include "core/state/future_provider.h"
#include "core/state/notifier.h"
#include "core/state/provider.h"
#include "data/repositories/audit_writer.h"
#include "data/repositories/expense_attachment_store.h"
#include "data/repositories/expenses_repository.h"

#include <memory>
#include <vector>

namespace virav::state {
class ProviderContainer;
}  // namespace virav::state

namespace virav {

// The folder of attachment copies; tests point it at a folder of their own.
inline const state::Provider<ExpenseAttachmentStore> expenseAttachmentStoreProvider{
    "expenseAttachmentStoreProvider", [](state::Ref&) { return ExpenseAttachmentStore::standard(); }};

namespace detail {
std::shared_ptr<const ExpensesRepository> buildExpensesRepository(state::Ref& ref);
QFuture<std::vector<OperationalExpense>> buildExpenses(state::Ref& ref);
QFuture<std::vector<ExpenseCategory>> buildExpenseCategories(state::Ref& ref);
QFuture<qint64> buildExpensesTotal(state::Ref& ref);
}  // namespace detail

inline const state::Provider<std::shared_ptr<const ExpensesRepository>> expensesRepositoryProvider{
    "expensesRepositoryProvider", &detail::buildExpensesRepository};

// The expense filter of the expenses screen, kept for the whole run: the current month at first.
class ExpensesQueryController : public state::Notifier<ExpensesQuery> {
public:
    ExpensesQuery build() override;
    // Both none clears both dates.
    void setRange(const std::optional<QDateTime>& from, const std::optional<QDateTime>& to);
    // As typed: the repository trims it.
    void setSearch(const QString& text);
    // None clears the category.
    void setCategory(const std::optional<QString>& uuid);
};

inline const state::NotifierProvider<ExpensesQueryController> expensesQueryProvider{"expensesQueryProvider"};

// The expenses of the current query, newest first; reloaded when the query changes or any expense
// is written. A result that arrives after a newer query was asked for is dropped.
inline const state::FutureProvider<std::vector<OperationalExpense>> expensesProvider{
    "expensesProvider", &detail::buildExpenses, state::Lifetime::AutoDispose};
// The live categories by sort order, then title.
inline const state::FutureProvider<std::vector<ExpenseCategory>> expenseCategoriesProvider{
    "expenseCategoriesProvider", &detail::buildExpenseCategories, state::Lifetime::AutoDispose};
// The sum of the amounts of the current query's expenses.
inline const state::FutureProvider<qint64> expensesTotalProvider{"expensesTotalProvider", &detail::buildExpensesTotal,
                                                                 state::Lifetime::AutoDispose};

}  // namespace virav
