#pragma once

#include "features/common/form_dialog.h"
#include "tables/clients_table.h"
#include "tables/users_table.h"

#include <QString>

#include <optional>
#include <set>
#include <vector>

class QCheckBox;
class QVBoxLayout;

namespace virav::state {
class ProviderContainer;
}  // namespace virav::state

namespace virav {

class LoadStateView;

// Who may see a client's accounts: one tick per administrator, manager and supervisor. Each tick
// is stored at once, with its audit entry; "Done" only closes. A change that fails is undone on
// screen and told in red. The keyboard starts on "Done" and moves to the first tick once the ticks
// show; a tick that has the focus keeps it when the list is made again.
class AssignManagersDialog : public FormDialog {
    Q_OBJECT

public:
    AssignManagersDialog(state::ProviderContainer& container, const Client& client, QWidget* parent);

    const std::set<QString>& assigned() const { return assigned_; }

private:
    void showRows();
    void placeFocus(const QString& focusedTick);
    void setAssigned(const User& user, QCheckBox& box, bool assigned);

    state::ProviderContainer& container_;
    Client client_;
    std::optional<std::set<QString>> loaded_;
    std::set<QString> assigned_;
    // Users whose change is still being stored.
    std::set<QString> pending_;
    // The focus has been put in the list once it showed.
    bool listFocused_ = false;
    LoadStateView* states_;
    QWidget* rows_;
    QVBoxLayout* rowsLayout_;
};

}  // namespace virav
