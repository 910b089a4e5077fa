#pragma once

#include "core/finance/expense_attachment.h"
#include "features/common/field_checks.h"
#include "features/common/form_dialog.h"
#include "tables/operational_expenses_table.h"

#include <QDateTime>

#include <optional>

class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;

namespace virav::state {
class ProviderContainer;
}  // namespace virav::state

namespace virav {

class DateField;
class FieldChecks;
class FlowLayout;

// Creates an expense, or edits the one it is given: date, amount, category, title, description and
// attached files. Attached files are copied into the attachment store at once; a copy stays there
// whatever becomes of the expense. A category or an attachment list the user does not touch is
// saved as it was, even a category that has since been deleted. An unreadable amount and a blank
// title are told under their fields when the form is submitted, until they are put right.
class ExpenseFormDialog : public FormDialog {
    Q_OBJECT

public:
    ExpenseFormDialog(state::ProviderContainer& container, const std::optional<OperationalExpense>& expense,
                      QWidget* parent = nullptr);

    const ExpenseAttachments& attachments() const { return attachments_; }
    const std::optional<QString>& category() const { return category_; }

protected:
    void save() override;

private:
    void showCategories();
    void pickDate();
    void attachFiles();
    void showAttachments();
    void openAttachment(const ExpenseAttachment& attachment);
    std::optional<FieldChecks::Problem> amountProblem() const;
    std::optional<FieldChecks::Problem> titleProblem() const;

    state::ProviderContainer& container_;
    std::optional<OperationalExpense> expense_;
    QDateTime date_;
    std::optional<QString> category_;
    ExpenseAttachments attachments_;
    FieldChecks* checks_;
    DateField* dateField_;
    QLineEdit* amount_;
    QLabel* amountProblem_;
    QComboBox* categoryBox_;
    QProgressBar* categoryLoading_;
    QLineEdit* title_;
    QLabel* titleProblem_;
    QPlainTextEdit* description_;
    QPushButton* attach_;
    QWidget* chips_;
    FlowLayout* chipsLayout_;
};

}  // namespace virav
