#pragma once

#include "features/collections/actions/account_action_dialog.h"

#include <QDateTime>

class QComboBox;
class QLineEdit;
class QPlainTextEdit;

namespace virav {

class DateField;
class FieldChecks;

// "Record Payment": money collected on the account, with its method and date. The amount must
// read as more than zero (refused under its field); the date is the moment the dialog opened until a day is picked (from
// January 1 two years back up to today), then that day's local midnight.
class RecordPaymentDialog : public AccountActionDialog {
    Q_OBJECT

public:
    RecordPaymentDialog(state::ProviderContainer& container, const CollectionAccount& account,
                        QWidget* parent = nullptr);

    const QDateTime& paymentDate() const { return date_; }

protected:
    void save() override;

private:
    void pickDate();

    QDateTime date_;
    FieldChecks* checks_;
    QLineEdit* amount_;
    QComboBox* method_;
    DateField* dateField_;
    QPlainTextEdit* remarks_;
};

}  // namespace virav
