/*
 * Turns expenses into the rows of the expense list, each holding the expense, the title of its
 * live category or kMissingValue, and the number of its attachments. The provider builder watches
 * the categories and the expenses; it hands the categories to the row builder only when they are
 * loaded without error, so the rows are built again once they arrive or change.
 */
#include "features/finance/expense_rows.h"

#include "core/finance/expense_attachment.h"
#include "core/state/async_map.h"
#include "features/common/date_texts.h"
#include "features/finance/expenses_providers.h"

#include <QHash>

namespace virav {

std::vector<ExpenseListRow> expenseListRows(const std::vector<OperationalExpense>& expenses,
                                            const std::vector<ExpenseCategory>* categories)
{
    // Only categories that are not deleted go into the lookup, so an expense whose category was
    // deleted finds no title here.
    QHash<QString, QString> titles;
    if (categories) {
        for (const ExpenseCategory& category : *categories) {
            if (!category.deletedAt)
                titles.insert(category.uuid, category.title);
        }
    }
    std::vector<ExpenseListRow> rows;
    rows.reserve(expenses.size());
    for (const OperationalExpense& expense : expenses) {
        // Both a missing categoryUuid and a uuid absent from the lookup (deleted, unknown, or
        // categories not given) give an empty title. For example, a category uuid "c1" whose
        // category is deleted yields an empty title, which the next line shows as kMissingValue;
        // so does a live category whose title is empty.
        const QString title = expense.categoryUuid ? titles.value(*expense.categoryUuid) : QString();
        // The count comes from decoding the stored attachment text for every row, each time the
        // rows are built.
        rows.push_back({expense, title.isEmpty() ? kMissingValue : title,
                        int(ExpenseAttachmentsJson::decode(expense.attachments).size())});
    }
    return rows;
}

namespace detail {

QFuture<std::vector<ExpenseListRow>> buildExpenseListRows(state::Ref& ref)
{
    const auto& categories = ref.watch(expenseCategoriesProvider);
    // While the categories are loading or have failed, the pointer is null and every row shows
    // kMissingValue. The shared pointer is captured by value, so the vector stays alive for as
    // long as the mapping may run.
    std::shared_ptr<const std::vector<ExpenseCategory>> known =
        categories.hasValue() && !categories.hasError() ? categories.sharedValue() : nullptr;
    return state::mapOnThreadPool(ref.watch(expensesProvider),
                                  [known = std::move(known)](const std::vector<OperationalExpense>& expenses) {
                                      return expenseListRows(expenses, known.get());
                                  });
}

}  // namespace detail
}  // namespace virav
