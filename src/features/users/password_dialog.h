#pragma once

#include "features/common/form_dialog.h"
#include "tables/users_table.h"

class QLineEdit;

namespace virav::state {
class ProviderContainer;
}  // namespace virav::state

namespace virav {

class FieldChecks;

// "Change password — <name>": the new password, and the old one when people change their own.
// Both fields hide what is typed; nothing typed is kept once the dialog goes.
class PasswordDialog : public FormDialog {
    Q_OBJECT

public:
    static constexpr int kWidth = 380;
    static constexpr int kShortestPassword = 6;

    PasswordDialog(state::ProviderContainer& container, const User& user, bool oldPasswordRequired,
                   QWidget* parent = nullptr);

protected:
    void save() override;
    // A refused change is the old password's fault where there is one.
    QWidget* fieldAtFault() const override;

private:
    state::ProviderContainer& container_;
    User user_;
    QLineEdit* oldPassword_ = nullptr;
    QLineEdit* newPassword_;
    FieldChecks* checks_;
};

}  // namespace virav
