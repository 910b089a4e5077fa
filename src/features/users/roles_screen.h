#pragma once

#include "tables/roles_table.h"

#include <QWidget>

#include <optional>

class QVBoxLayout;

namespace virav::state {
class ProviderContainer;
}  // namespace virav::state

namespace virav {

class ActionRunner;
class LoadStateView;
class MessageBar;

// "Roles & Access": the custom roles with their staff count and the sections each grants; made,
// edited and deleted here by the super administrator.
class RolesScreen : public QWidget {
    Q_OBJECT

public:
    explicit RolesScreen(state::ProviderContainer& container, QWidget* parent = nullptr);

    MessageBar& messageBar() const { return *messageBar_; }

private:
    QWidget* makeHeader();
    void showRoles();
    QWidget* roleCard(const Role& role, const std::optional<int>& staff);
    void openForm(const std::optional<Role>& role);
    void deleteRole(const Role& role);

    state::ProviderContainer& container_;
    LoadStateView* states_ = nullptr;
    QWidget* cards_ = nullptr;
    QVBoxLayout* cardsLayout_ = nullptr;
    MessageBar* messageBar_ = nullptr;
    ActionRunner* runner_ = nullptr;
};

}  // namespace virav
