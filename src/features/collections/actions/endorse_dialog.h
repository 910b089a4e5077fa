#pragma once

#include "features/collections/actions/account_action_dialog.h"

class QComboBox;
class QPlainTextEdit;

namespace virav {

// "Endorse": moves the account to another collection team, with optional notes. Opens on
// "Digital (blast)" for an account of the tele team (or of none), on "Tele-collection" otherwise.
class EndorseDialog : public AccountActionDialog {
    Q_OBJECT

public:
    EndorseDialog(state::ProviderContainer& container, const CollectionAccount& account, QWidget* parent = nullptr);

protected:
    void save() override;

private:
    QComboBox* team_;
    QPlainTextEdit* notes_;
};

}  // namespace virav
