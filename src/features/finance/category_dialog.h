#pragma once

#include "features/common/form_dialog.h"
#include "tables/expense_categories_table.h"

#include <optional>

class QComboBox;
class QLabel;
class QLineEdit;
class QVBoxLayout;

namespace virav::state {
class ProviderContainer;
}  // namespace virav::state

namespace virav {

class FieldChecks;
class LoadStateView;

// The manager of expense categories: the live categories with their report groups, each with an
// edit and a delete button, and "New". A delete takes effect at once; every change shows in the
// expense screens' selectors without a refresh.
class CategoryDialog : public FormDialog {
    Q_OBJECT

public:
    explicit CategoryDialog(state::ProviderContainer& container, QWidget* parent = nullptr);

private:
    void showList();
    void openEditor(const std::optional<ExpenseCategory>& category);
    void deleteCategory(const ExpenseCategory& category);

    state::ProviderContainer& container_;
    LoadStateView* states_;
    QVBoxLayout* listLayout_;
};

// Names a new category or renames an existing one, and sets its report group. A stored group that is
// none of the known ones shows no choice and is kept unless the user picks one. A blank name, or one
// longer than the store takes, is refused under the field.
class CategoryEditDialog : public FormDialog {
    Q_OBJECT

public:
    CategoryEditDialog(state::ProviderContainer& container, const std::optional<ExpenseCategory>& category,
                       QWidget* parent = nullptr);

protected:
    void save() override;

private:
    state::ProviderContainer& container_;
    std::optional<ExpenseCategory> category_;
    FieldChecks* checks_;
    QLineEdit* name_;
    QComboBox* group_;
};

}  // namespace virav
