#pragma once

#include "core/finance/expenses_query.h"
#include "tables/operational_expenses_table.h"

#include <QWidget>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace virav::state {
class ProviderContainer;
}  // namespace virav::state

namespace virav {

class ActionRunner;
class ExpensesTable;
class MessageBar;

// The office's expense book: the expenses of a period, category and search text with their total
// and count, and the ways to add, edit, delete and export them and to manage the categories. The
// filter lives in the shared query, so it outlasts the page; the period selector and the search
// box start afresh with each page.
class ExpensesScreen : public QWidget {
    Q_OBJECT

public:
    explicit ExpensesScreen(state::ProviderContainer& container, QWidget* parent = nullptr);

    MessageBar& messageBar() const { return *messageBar_; }
    ExpensesTable& table() const { return *table_; }
    DatePreset preset() const { return preset_; }

private:
    QWidget* makeHeader();
    QWidget* makeSummary();
    QWidget* makeFilters();
    void choosePreset(int index);
    void pickCustomRange();
    void showCategories();
    void showSummary();
    void showRangeLabel();
    void openForm(const std::optional<OperationalExpense>& expense);
    void openCategories();
    void askDelete(const OperationalExpense& expense);
    void exportCsv();

    state::ProviderContainer& container_;
    DatePreset preset_ = DatePreset::ThisMonth;
    QComboBox* presetBox_ = nullptr;
    QLabel* rangeLabel_ = nullptr;
    QComboBox* categoryBox_ = nullptr;
    QLineEdit* search_ = nullptr;
    QLabel* total_ = nullptr;
    QLabel* entries_ = nullptr;
    ExpensesTable* table_ = nullptr;
    MessageBar* messageBar_;
    ActionRunner* runner_;
};

}  // namespace virav
