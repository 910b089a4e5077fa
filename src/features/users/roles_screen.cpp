/*
 * Shows each custom role as a card: an icon, the name, an Inactive pill when the role is off, the
 * staff and section counts, edit and delete buttons, and a chip per granted section. The screen
 * listens to both the roles list and the users list, and rebuilds every card from scratch when
 * either changes. This keeps the staff counts in step with role assignments. Add and Edit open a
 * RoleFormDialog, while Delete goes through the action runner with a confirmation.
 */
#include "features/users/roles_screen.h"

#include "core/access/app_section.h"
#include "core/state/provider_container.h"
#include "core/theme/app_theme.h"
#include "data/repositories/roles_repository.h"
#include "features/common/action_runner.h"
#include "features/common/confirm_dialog.h"
#include "features/common/elided_label.h"
#include "features/common/flow_layout.h"
#include "features/common/focus_parking.h"
#include "features/common/form_fields.h"
#include "features/common/line_icons.h"
#include "features/common/load_state_view.h"
#include "features/common/message_bar.h"
#include "features/common/pill.h"
#include "features/common/roles_providers.h"
#include "features/common/screen_titles.h"
#include "features/common/session_actor.h"
#include "features/common/styled_label.h"
#include "features/common/text_button.h"
#include "features/common/theme_roles.h"
#include "features/users/role_form_dialog.h"
#include "features/users/users_providers.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

namespace virav {
namespace {

constexpr int kRoleIconSize = 20;
constexpr int kRoleCardGap = 12;

// Stored text that is not a permission list gives no keys. The card then shows zero sections and
// no chips instead of failing to build.
QStringList roleCardKeys(const Role& role)
{
    try {
        return RolesRepository::decodePerms(role.permissions);
    } catch (const PermissionsFormatError&) {
        return {};
    }
}

// A key with no known section still shows, as its raw key, so nothing the role grants is hidden
// from the card.
QString sectionChipText(const QString& key)
{
    const std::optional<AppSection> section = app_section::forKey(key);
    return section ? section->label : key;
}

QWidget* rolesEmpty()
{
    auto* empty = new QWidget;
    auto* layout = new QVBoxLayout(empty);
    layout->addStretch();
    auto* text = styledLabel(QObject::tr("No roles yet. Click \"Add Role\"."), TextRole::Lead, empty);
    text->setObjectName(QStringLiteral("noRoles"));
    layout->addWidget(text, 0, Qt::AlignHCenter);
    layout->addStretch();
    return empty;
}

}  // namespace

RolesScreen::RolesScreen(state::ProviderContainer& container, QWidget* parent) : QWidget(parent), container_(container)
{
    setObjectName(QStringLiteral("RolesScreen"));
    auto* layout = new QVBoxLayout(this);
    setLayoutMargins(*layout, Space::Section, Space::XLarge);
    setLayoutSpacing(*layout, Space::Large);
    layout->addWidget(makeHeader());

    cards_ = new QWidget;
    cards_->setObjectName(QStringLiteral("roleCards"));
    cardsLayout_ = new QVBoxLayout(cards_);
    setLayoutMargins(*cardsLayout_, Space::None);
    cardsLayout_->setSpacing(kRoleCardGap);
    auto* content = new QWidget;
    auto* contentLayout = new QVBoxLayout(content);
    setLayoutMargins(*contentLayout, Space::None);
    contentLayout->addWidget(scrollingColumn(cards_, content));
    states_ = new LoadStateView(content, rolesEmpty(), this);
    states_->setObjectName(QStringLiteral("rolesState"));
    layout->addWidget(states_, 1);
    messageBar_ = new MessageBar(this);
    messageBar_->setObjectName(QStringLiteral("messageBar"));
    runner_ = new ActionRunner(*messageBar_, this);

    // Roles supply the cards themselves and users supply the staff counts, so a change in either
    // list redraws the cards.
    container_.listen(
        rolesListProvider, this, [this](const auto&) { showRoles(); }, true);
    container_.listen(
        usersListProvider, this, [this](const auto&) { showRoles(); }, true);
}

QWidget* RolesScreen::makeHeader()
{
    auto* header = new QWidget(this);
    auto* row = new QHBoxLayout(header);
    setLayoutMargins(*row, Space::None);
    setLayoutSpacing(*row, Space::Medium);
    const ScreenTitles titles = makeScreenTitles(
        tr("Roles & Access Permission"),
        tr("Create staff roles and choose which sections each role can access. Assign a role to a user on the Users & "
           "Roles page. No roles are deleted \u2014 set Inactive instead."),
        header);
    row->addLayout(titles.layout, 1);
    auto* add = new QPushButton(tr("Add Role"), header);
    add->setObjectName(QStringLiteral("addRoleButton"));
    add->setIcon(lineIcon(LineIcon::Roles, QColor::fromRgba(AppTheme::light().surface), 18));
    row->addWidget(add, 0, Qt::AlignVCenter);
    connect(add, &QPushButton::clicked, this, [this] { openForm(std::nullopt); });
    return header;
}

void RolesScreen::showRoles()
{
    const auto& roles = container_.read(rolesListProvider);
    states_->follow(roles, [](const std::vector<Role>& rows) { return rows.empty(); });
    // With no loaded roles the method returns before clearing, so the cards already shown stay as
    // they were.
    if (!roles.hasValue())
        return;
    const auto& users = container_.read(usersListProvider);
    // keepFocus spans the teardown and rebuild below. Each card is tagged with its role's uuid
    // through setFocusRowKey.
    const FocusReturn keepFocus(*cards_);
    // Taking item 0 until none is left removes every item, including the trailing stretch from the
    // previous build. For a stretch, widget() is null and the delete does nothing.
    while (QLayoutItem* item = cardsLayout_->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    for (const Role& role : roles.value()) {
        // staff stays none while users have not loaded, and the card then shows 0.
        std::optional<int> staff;
        if (users.hasValue()) {
            // Counts the users whose roleUuid equals this role's uuid. For example, three users on
            // the role give 3 staff.
            staff = int(std::count_if(users.value().begin(), users.value().end(),
                                      [&role](const User& user) { return user.roleUuid == role.uuid; }));
        }
        cardsLayout_->addWidget(roleCard(role, staff));
    }
    // The stretch after the last card keeps the cards packed at the top of the column.
    cardsLayout_->addStretch(1);
}

QWidget* RolesScreen::roleCard(const Role& role, const std::optional<int>& staff)
{
    const AppTheme theme = AppTheme::light();
    auto* card = new QFrame;
    // The object name carries the role's id, for example roleCard7.
    card->setObjectName(QStringLiteral("roleCard%1").arg(role.id));
    setFocusRowKey(*card, role.uuid);
    card->setProperty(AppTheme::kCardProperty, true);
    card->setAccessibleName(role.name);
    auto* layout = new QVBoxLayout(card);
    setLayoutMargins(*layout, Space::Large, Space::Medium);
    setLayoutSpacing(*layout, Space::Small);

    auto* top = new QHBoxLayout;
    setLayoutSpacing(*top, Space::Small);
    auto* icon = new QLabel(card);
    // The icon is tinted in the primary colour for an active role and in the hint colour for an
    // inactive one.
    icon->setPixmap(
        lineIcon(LineIcon::Users, QColor::fromRgba(role.isActive ? theme.primary : theme.hintInk), kRoleIconSize)
            .pixmap(kRoleIconSize, kRoleIconSize));
    top->addWidget(icon);
    // A long name is cut with an ellipsis, whole in its tooltip.
    auto* name = new ElidedLabel(card);
    name->setObjectName(QStringLiteral("roleName"));
    name->setFullText(role.name);
    setTextRole(*name, TextRole::BodyStrong);
    top->addWidget(name, 1);
    if (!role.isActive) {
        auto* inactive = new Pill(tr("Inactive"), theme.danger, theme.smallBold, card);
        inactive->setObjectName(QStringLiteral("inactivePill"));
        top->addWidget(inactive);
    }
    const QStringList keys = roleCardKeys(role);
    // Reads like "3 staff · 2 section(s)". The section number is the count of decoded keys,
    // including keys with no known section.
    auto* counts = styledLabel(tr("%1 staff \u00B7 %2 section(s)").arg(staff.value_or(0)).arg(keys.size()),
                               TextRole::Caption, TextTone::Hint, card);
    counts->setObjectName(QStringLiteral("roleCounts"));
    top->addWidget(counts);
    auto* edit = iconButton(LineIcon::Edit, tr("Edit"), theme.primary, 18, card);
    edit->setObjectName(QStringLiteral("editRole"));
    edit->setAccessibleName(tr("Edit %1").arg(role.name));
    top->addWidget(edit);
    auto* remove = iconButton(LineIcon::Close, tr("Delete"), theme.danger, 18, card);
    remove->setObjectName(QStringLiteral("deleteRole"));
    remove->setAccessibleName(tr("Delete %1").arg(role.name));
    top->addWidget(remove);
    layout->addLayout(top);

    // A role that grants nothing gets no chip row at all.
    if (!keys.isEmpty()) {
        auto* chips = new QWidget(card);
        auto* flow = new FlowLayout(chips, space(Space::Compact), space(Space::Compact));
        for (const QString& key : keys) {
            auto* chip = new Pill(sectionChipText(key), theme.primary, theme.captionBold, chips);
            chip->setObjectName(QStringLiteral("sectionChip"));
            flow->addWidget(chip);
        }
        layout->addWidget(chips);
    }
    // The lambdas capture the role by value, so each button acts on the role the card was drawn
    // from.
    connect(edit, &QToolButton::clicked, this, [this, role] { openForm(role); });
    connect(remove, &QToolButton::clicked, this, [this, role] { deleteRole(role); });
    return card;
}

void RolesScreen::openForm(const std::optional<Role>& role)
{
    auto* dialog = new RoleFormDialog(container_, role, this);
    // The dialog frees itself when closed. open() shows it window-modal and returns at once.
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->open();
}

void RolesScreen::deleteRole(const Role& role)
{
    // When the runner refuses to begin, nothing is asked.
    if (!runner_->begin())
        return;
    // The text quotes the role's name, then warns that its staff fall back to their built-in role.
    auto* dialog = new ConfirmDialog(tr("Delete role?"),
                                     QStringLiteral("\"%1\"").arg(role.name) +
                                         tr(" \u2014 staff assigned to it will fall back to their built-in role."),
                                     tr("Delete"), ConfirmDialog::Kind::Destructive, this);
    // The callback sends the deletion with the session's actor and finishes the runner once the
    // repository's result arrives.
    runner_->ask(dialog, [this, role](ConfirmDialog&) {
        const Actor actor = sessionActor(container_);
        runner_->after(container_.read(rolesRepositoryProvider)->deleteRole(role, actor),
                       [this] { runner_->finish(); });
    });
}

}  // namespace virav
