#pragma once

#include "tables/users_table.h"

#include <QWidget>

#include <optional>

class QPushButton;

namespace virav::state {
class ProviderContainer;
}  // namespace virav::state

namespace virav {

class ActionRunner;
class LoadStateView;
class MessageBar;
class TileListView;

// "Team Members": the accounts with their roles, made, edited, reset and deleted here by the super
// administrator, next to the latest entries of the audit trail.
class UsersScreen : public QWidget {
    Q_OBJECT

public:
    explicit UsersScreen(state::ProviderContainer& container, QWidget* parent = nullptr);

    MessageBar& messageBar() const { return *messageBar_; }

private:
    QWidget* makeHeader();
    QWidget* makeUsersCard();
    QWidget* makeAuditCard();
    void showUsers();
    void showAudit();
    QWidget* userFooter(const User& user);
    void openUserForm(const std::optional<User>& user);
    void openPasswordDialog(const User& user, bool oldPasswordRequired);
    void deleteUser(const User& user);

    state::ProviderContainer& container_;
    QPushButton* changeMine_ = nullptr;
    LoadStateView* usersState_ = nullptr;
    TileListView* users_ = nullptr;
    LoadStateView* auditState_ = nullptr;
    TileListView* audit_ = nullptr;
    MessageBar* messageBar_ = nullptr;
    ActionRunner* runner_ = nullptr;
};

}  // namespace virav
