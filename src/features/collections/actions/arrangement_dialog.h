#pragma once

#include "features/collections/actions/account_action_dialog.h"
#include "tables/payment_arrangements_table.h"

#include <optional>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPlainTextEdit;

namespace virav {

class DateLine;
class FieldChecks;

// "Payment Arrangement": records a new arrangement (amount above zero, refused under its field;
// schedule, first due date, signed or proposed, notes) or, when the account has one, moves the
// latest one to another status straight from the status menu (a deliberate pick in its open list),
// which closes the dialog once saved.
class ArrangementDialog : public AccountActionDialog {
    Q_OBJECT

public:
    ArrangementDialog(state::ProviderContainer& container, const CollectionAccount& account,
                      const std::optional<PaymentArrangement>& latest, QWidget* parent = nullptr);

protected:
    void save() override;

private:
    QWidget* currentBox(const PaymentArrangement& latest);
    void changeStatus(const QString& status);
    void pickFirstDue();

    std::optional<PaymentArrangement> latest_;
    QComboBox* status_ = nullptr;
    FieldChecks* checks_;
    QLineEdit* amount_;
    QLineEdit* schedule_;
    DateLine* firstDue_;
    QCheckBox* signed_;
    QPlainTextEdit* notes_;
};

}  // namespace virav
