#pragma once

#include "features/common/form_dialog.h"
#include "tables/users_table.h"

#include <optional>

class QCheckBox;
class QComboBox;
class QLineEdit;

namespace virav::state {
class ProviderContainer;
}  // namespace virav::state

namespace virav {

class FieldChecks;

// "New User" / "Edit User": the account's names, contact, built-in role and section access. The
// sign-in name and the password are set when the account is made; an edit changes neither.
class UserFormDialog : public FormDialog {
    Q_OBJECT

public:
    static constexpr int kWidth = 420;
    static constexpr int kShortestUsername = 3;
    static constexpr int kShortestPassword = 6;
    // What the accounts table holds; a longer text is refused under its field, not by the store.
    static constexpr int kLongestName = 120;
    static constexpr int kLongestUsername = 60;

    UserFormDialog(state::ProviderContainer& container, const std::optional<User>& user, QWidget* parent = nullptr);

protected:
    void save() override;

private:
    void showRoles();
    void followRole();
    std::optional<QString> chosenAccessRole() const;
    void write();

    state::ProviderContainer& container_;
    std::optional<User> user_;
    QLineEdit* name_;
    QLineEdit* username_;
    QLineEdit* password_ = nullptr;
    QLineEdit* jobTitle_;
    QLineEdit* email_;
    QLineEdit* phone_;
    QComboBox* role_;
    QWidget* accessRow_ = nullptr;
    QComboBox* accessRole_;
    QCheckBox* active_ = nullptr;
    FieldChecks* checks_;
    bool rolesListed_ = false;
};

}  // namespace virav
