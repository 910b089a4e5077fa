/*
 * Builds the add/edit role form: a name beside an Active box, then one checkbox per app section
 * under the operations and finance group headings. Each box starts ticked when its key is among
 * the role's decoded permissions. Each toggle edits perms_ directly, so perms_ is the live
 * selection that save() sends. save() trims and length-checks the name, then calls updateRole or
 * createRole with the name, perms_ and the Active state.
 */
#include "features/users/role_form_dialog.h"

#include "core/access/app_section.h"
#include "core/state/provider_container.h"
#include "data/repositories/roles_repository.h"
#include "features/common/dialog_parts.h"
#include "features/common/roles_providers.h"
#include "features/common/session_actor.h"
#include "features/common/styled_label.h"
#include "features/common/theme_roles.h"
#include "features/users/users_providers.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>

namespace virav {
namespace {

// A stored text that is not a permission list reads as no sections: the dialog can mend it.
QStringList storedPermissions(const std::optional<Role>& role)
{
    // Adding a role starts with nothing ticked.
    if (!role)
        return {};
    try {
        // decodePerms throws PermissionsFormatError on stored text it cannot read. Catching it
        // lets the form still open, with every box unticked.
        return RolesRepository::decodePerms(role->permissions);
    } catch (const PermissionsFormatError&) {
        return {};
    }
}

}  // namespace

RoleFormDialog::RoleFormDialog(state::ProviderContainer& container, const std::optional<Role>& role, QWidget* parent)
    : FormDialog(parent),
      container_(container),
      role_(role),
      perms_(storedPermissions(role)),
      name_(new QLineEdit(role ? role->name : QString())),
      active_(themedCheckBox(QStringLiteral("active"), tr("Active"), AppTheme::light().body, nullptr))
{
    setObjectName(QStringLiteral("RoleFormDialog"));
    const QString title = role ? tr("Edit Role") : tr("Add Role");
    setWindowTitle(title);
    setHeading(title);
    setBodyWidth(kWidth);

    name_->setObjectName(QStringLiteral("roleName"));
    name_->setPlaceholderText(tr("Role Name"));
    name_->setAccessibleName(tr("Role Name"));
    // A new role starts active.
    active_->setChecked(role ? role->isActive : true);
    auto* nameRow = new QHBoxLayout;
    setLayoutSpacing(*nameRow, Space::Medium);
    nameRow->addWidget(name_, 1);
    nameRow->addWidget(active_);
    addRow(nameRow);
    addSections();
    addButtons(role ? tr("Save") : tr("Create"));
    name_->setFocus();
}

void RoleFormDialog::addSections()
{
    auto* heading = styledLabel(tr("SECTION ACCESS"), TextRole::Caption, TextTone::Hint);
    addRow(heading);
    // Only sections in these two groups get a box. A key from any other group is never toggled, so
    // it stays in perms_ exactly as loaded.
    for (const QString& group : {app_section::kOperations, app_section::kFinance}) {
        auto* groupLabel = styledLabel(group, TextRole::BodyStrong, TextTone::Primary);
        addRow(groupLabel);
        for (const AppSection& section : app_section::all()) {
            if (section.group != group)
                continue;
            auto* box = themedCheckBox(QStringLiteral("section_") + section.key, section.label, AppTheme::light().body,
                                       nullptr);
            box->setChecked(perms_.contains(section.key));
            const QString key = section.key;
            connect(box, &QCheckBox::toggled, this, [this, key](bool on) {
                // Removing before appending keeps each key at most once. For example, unticking a
                // from [a, b] leaves [b], and ticking it again gives [b, a].
                perms_.removeAll(key);
                if (on)
                    perms_.append(key);
            });
            addRow(box);
        }
    }
}

void RoleFormDialog::save()
{
    const QString name = name_->text().trimmed();
    // An empty or all-space name returns without submitting and without any message.
    if (name.isEmpty())
        return;
    // The limit applies after trimming, so surrounding spaces do not count towards kLongestName.
    if (name.size() > kLongestName) {
        refuse(tr("Role Name: at most %1 characters.").arg(kLongestName), *name_);
        return;
    }
    const Actor actor = sessionActor(container_);
    const auto& repository = container_.read(rolesRepositoryProvider);
    if (role_) {
        submit(repository->updateRole(*role_, name, perms_, active_->isChecked(), actor));
        return;
    }
    submit(repository->createRole(NewRole{name, perms_, std::nullopt, active_->isChecked()}, actor));
}

}  // namespace virav
