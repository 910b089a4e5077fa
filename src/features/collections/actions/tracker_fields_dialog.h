#pragma once

#include "features/collections/actions/account_action_dialog.h"

class QLineEdit;

namespace virav {

class DateField;
class FieldChecks;

// "Edit Tracker": the account's campaign, level or stage (with suggestions), plus OB, discounted
// amount, a date field and a status field. A blank amount is stored as 0; one that cannot be read
// is refused under its field with "Enter a valid amount." rather than stored as 0.
class TrackerFieldsDialog : public AccountActionDialog {
    Q_OBJECT

public:
    // The level suggestions, in the order offered.
    static const QStringList& levelSuggestions();

    TrackerFieldsDialog(state::ProviderContainer& container, const CollectionAccount& account,
                        QWidget* parent = nullptr);

protected:
    void save() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void pickFieldDate();

    FieldChecks* checks_;
    QLineEdit* campaign_;
    QLineEdit* level_;
    QLineEdit* plusOb_;
    QLineEdit* discount_;
    DateField* fieldDate_;
    QLineEdit* statusField_;
};

}  // namespace virav
