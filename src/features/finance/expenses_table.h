#pragma once

#include "features/common/table_card.h"
#include "features/finance/expense_rows.h"

namespace virav {

// The expense list: date, category, title, amount, attachments and the row's edit and delete
// buttons; a spinner, "Error: …" or the empty state while there are no rows to show. A double
// click or Enter edits a row, the Delete key deletes it.
class ExpensesTable : public TableCard {
    Q_OBJECT

public:
    enum Column { DateColumn, CategoryColumn, TitleColumn, AmountColumn, AttachmentsColumn, ActionColumn };

    explicit ExpensesTable(state::ProviderContainer& container, QWidget* parent = nullptr);

    const RowTableModel<ExpenseListRow>& model() const { return *model_; }

signals:
    void editRequested(const OperationalExpense& expense);
    void deleteRequested(const OperationalExpense& expense);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    RowTableModel<ExpenseListRow>* model_;
};

}  // namespace virav
