#pragma once

#include "features/common/form_dialog.h"
#include "tables/roles_table.h"

#include <QStringList>

#include <optional>

class QCheckBox;
class QLineEdit;

namespace virav::state {
class ProviderContainer;
}  // namespace virav::state

namespace virav {

// "Add Role" / "Edit Role": the name, whether the role is in force, and the sections it grants in
// the order they were ticked. Keys the dialog has no box for stay as they were.
class RoleFormDialog : public FormDialog {
    Q_OBJECT

public:
    static constexpr int kWidth = 560;
    // What the roles table holds; a longer name is refused in the form, not by the store.
    static constexpr int kLongestName = 80;

    RoleFormDialog(state::ProviderContainer& container, const std::optional<Role>& role, QWidget* parent = nullptr);

    const QStringList& permissions() const { return perms_; }

protected:
    void save() override;

private:
    void addSections();

    state::ProviderContainer& container_;
    std::optional<Role> role_;
    QStringList perms_;
    QLineEdit* name_;
    QCheckBox* active_;
};

}  // namespace virav
