/*
 * Builds the team page: a header with the own-password and new-user buttons, then two equal-width
 * cards, the account list and the audit trail, each behind a LoadStateView. Three container
 * listeners drive the redraws: the users list and the audit trail rebuild their tiles, and a
 * session change shows or hides the own-password button and also redraws the list. Each user tile
 * gets a footer with a role pill and an Actions menu whose edit, reset and delete entries capture
 * that user by value. Deleting goes through the ActionRunner, which reports outcomes on the
 * screen's message bar.
 */
#include "features/users/users_screen.h"

#include "core/access/app_role.h"
#include "core/access/audit_action_look.h"
#include "core/state/provider_container.h"
#include "core/theme/app_theme.h"
#include "features/common/action_runner.h"
#include "features/common/confirm_dialog.h"
#include "features/common/date_texts.h"
#include "features/common/focus_parking.h"
#include "features/common/line_icons.h"
#include "features/common/load_state_view.h"
#include "features/common/message_bar.h"
#include "features/common/pill.h"
#include "features/common/screen_titles.h"
#include "features/common/session_actor.h"
#include "features/common/styled_label.h"
#include "features/common/theme_roles.h"
#include "features/common/tile_list.h"
#include "features/users/password_dialog.h"
#include "features/users/section_card.h"
#include "features/users/user_form_dialog.h"
#include "features/users/users_providers.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QMenu>
#include <QPushButton>
#include <QVBoxLayout>

namespace virav {
namespace {

constexpr int kUsersCardGap = 20;

// Colour of the role pill in a user's footer; the return after the switch covers a value outside
// the five listed roles.
quint32 roleBadgeColor(AppRole role)
{
    const AppTheme theme = AppTheme::light();
    switch (role) {
    case AppRole::SuperAdmin:
        return theme.primary;
    case AppRole::Admin:
        return theme.secondary;
    case AppRole::Supervisor:
        return theme.primaryLight;
    case AppRole::Manager:
        return theme.success;
    case AppRole::Agent:
        return theme.hintInk;
    }
    return theme.hintInk;
}

// Joins only the non-empty parts, so a missing piece leaves no stray separator: an empty email and
// a phone "555" give just "555", and two empty parts give an empty text, which callers treat as no
// line at all.
QString joinedGiven(const QStringList& parts, const QString& separator)
{
    QStringList given;
    for (const QString& part : parts) {
        if (!part.isEmpty())
            given << part;
    }
    return given.join(separator);
}

// One account row keyed by its uuid. The tag holds the "(you)" and inactive marks joined by a
// space; the handle line adds the job title only when it is set and non-empty, and the contact
// line appears only when email or phone is given. footerHeight reserves the room that showUsers
// later fills with userFooter.
Tile userTile(const User& user, bool isMe, int footerHeight)
{
    const AppTheme theme = AppTheme::light();
    Tile tile;
    tile.key = user.uuid;
    tile.icon = LineIcon::Person;
    tile.iconColor = user.isActive ? theme.primary : theme.hintInk;
    tile.title = user.name;
    tile.titleColor = theme.ink;
    tile.titleStyle = theme.bodyStrong;
    QStringList marks;
    if (isMe)
        marks << QObject::tr("(you)");
    if (!user.isActive)
        marks << QObject::tr("\u2022 inactive");
    tile.tag = marks.join(QLatin1Char(' '));
    tile.tagColor = user.isActive ? theme.hintInk : theme.danger;
    QString handle = QStringLiteral("@") + user.username;
    if (user.jobTitle && !user.jobTitle->isEmpty())
        handle += QStringLiteral("  \u00B7  ") + *user.jobTitle;
    tile.lines.push_back({handle, theme.mutedInk, theme.caption});
    const QString contact =
        joinedGiven({user.email.value_or(QString()), user.phone.value_or(QString())}, QStringLiteral("  \u00B7  "));
    if (!contact.isEmpty())
        tile.lines.push_back({contact, theme.hintInk, theme.small});
    tile.footerHeight = footerHeight;
    return tile;
}

// Maps the audit look's icon to one of the app's line icons; the fallback covers values outside
// the switch.
LineIcon auditIcon(audit_look::AuditIcon icon)
{
    switch (icon) {
    case audit_look::AuditIcon::SignIn:
        return LineIcon::Person;
    case audit_look::AuditIcon::SignOut:
        return LineIcon::Logout;
    case audit_look::AuditIcon::ShieldCross:
        return LineIcon::Block;
    case audit_look::AuditIcon::Password:
        return LineIcon::Lock;
    case audit_look::AuditIcon::PlusCircle:
        return LineIcon::CheckCircle;
    case audit_look::AuditIcon::Bin:
        return LineIcon::Close;
    case audit_look::AuditIcon::FileUpload:
        return LineIcon::Article;
    case audit_look::AuditIcon::EmptyCircle:
        return LineIcon::Note;
    }
    return LineIcon::Note;
}

quint32 auditColor(audit_look::AuditTint tint)
{
    const AppTheme theme = AppTheme::light();
    switch (tint) {
    case audit_look::AuditTint::Success:
        return theme.success;
    case audit_look::AuditTint::Muted:
        return theme.hintInk;
    case audit_look::AuditTint::Danger:
        return theme.danger;
    case audit_look::AuditTint::Gold:
        return theme.secondary;
    }
    return theme.hintInk;
}

// One audit entry: the title is the action, followed by the entity when there is one; the subtitle
// joins the actor's name and the details and is left out when both are missing.
Tile auditTile(const AuditLog& entry)
{
    const AppTheme theme = AppTheme::light();
    const audit_look::AuditLook look = audit_look::forAction(entry.action);
    Tile tile;
    tile.icon = auditIcon(look.icon);
    tile.iconColor = auditColor(look.tint);
    tile.iconSize = 18;
    tile.title = entry.entity ? entry.action + QStringLiteral(" \u00B7 ") + *entry.entity : entry.action;
    tile.titleColor = theme.ink;
    tile.titleStyle = theme.bodyStrong;
    const QString subtitle = joinedGiven({entry.userName.value_or(QString()), entry.details.value_or(QString())},
                                         QStringLiteral(" \u2014 "));
    if (!subtitle.isEmpty())
        tile.lines.push_back({subtitle, theme.mutedInk, theme.caption});
    // Converted to local time and formatted with the English locale, so month names and AM/PM read
    // the same whatever the system language: a short month name, the day, then a 12-hour time.
    tile.trailing = QLocale(QLocale::English).toString(entry.createdAt.toLocalTime(), QStringLiteral("MMM d, h:mm AP"));
    tile.trailingColor = theme.hintInk;
    return tile;
}

// Empty-state content for a card: the lead-styled text centred between two stretches.
QWidget* usersEmptyText(const QString& text)
{
    auto* empty = new QWidget;
    auto* layout = new QVBoxLayout(empty);
    layout->addStretch();
    layout->addWidget(styledLabel(text, TextRole::Lead, empty), 0, Qt::AlignHCenter);
    layout->addStretch();
    return empty;
}

// Height of a compact button, measured on a throwaway button so each tile can reserve that height
// before its footer widget exists.
int userFooterHeight()
{
    QPushButton sample(QStringLiteral("Edit"));
    sample.setProperty(AppTheme::kCompactButtonProperty, true);
    return sample.sizeHint().height();
}

}  // namespace

UsersScreen::UsersScreen(state::ProviderContainer& container, QWidget* parent) : QWidget(parent), container_(container)
{
    setObjectName(QStringLiteral("UsersScreen"));
    auto* layout = new QVBoxLayout(this);
    setLayoutMargins(*layout, Space::Section, Space::XLarge);
    setLayoutSpacing(*layout, Space::Large);
    layout->addWidget(makeHeader());
    auto* cards = new QHBoxLayout;
    cards->setSpacing(kUsersCardGap);
    cards->addWidget(makeUsersCard(), 1);
    cards->addWidget(makeAuditCard(), 1);
    layout->addLayout(cards, 1);
    messageBar_ = new MessageBar(this);
    messageBar_->setObjectName(QStringLiteral("messageBar"));
    runner_ = new ActionRunner(*messageBar_, this);

    // The listeners are attached only after makeHeader and both cards are built, because their
    // callbacks touch changeMine_, usersState_, users_ and auditState_.
    container_.listen(
        usersListProvider, this, [this](const auto&) { showUsers(); }, true);
    container_.listen(
        auditTrailProvider, this, [this](const auto&) { showAudit(); }, true);
    container_.listen(
        sessionProvider, this,
        [this](const std::optional<User>& user) {
            // Only a signed-in account can change its own password, so the button hides when there
            // is none; the list is redrawn because the "(you)" mark depends on the session.
            changeMine_->setVisible(user.has_value());
            showUsers();
        },
        true);
}

QWidget* UsersScreen::makeHeader()
{
    auto* header = new QWidget(this);
    auto* row = new QHBoxLayout(header);
    setLayoutMargins(*row, Space::None);
    setLayoutSpacing(*row, Space::Medium);
    const ScreenTitles titles =
        makeScreenTitles(tr("Team Members"),
                         tr("Your admins and staff. Set their job title, contact and access level. No accounts "
                            "are deleted \u2014 set inactive."),
                         header);
    row->addLayout(titles.layout, 1);
    changeMine_ = new QPushButton(tr("Change my password"), header);
    changeMine_->setObjectName(QStringLiteral("changeMyPasswordButton"));
    changeMine_->setProperty(AppTheme::kButtonStyleProperty, QLatin1String(AppTheme::kOutlinedButton));
    row->addWidget(changeMine_, 0, Qt::AlignVCenter);
    auto* newUser = new QPushButton(tr("New User"), header);
    newUser->setObjectName(QStringLiteral("newUserButton"));
    newUser->setIcon(lineIcon(LineIcon::PersonAdd, QColor::fromRgba(AppTheme::light().surface), 18));
    row->addWidget(newUser, 0, Qt::AlignVCenter);
    // The session is read at click time rather than captured, so the dialog opens for whoever is
    // signed in then; true makes it ask for the old password.
    connect(changeMine_, &QPushButton::clicked, this, [this] {
        if (const std::optional<User> me = container_.read(sessionProvider))
            openPasswordDialog(*me, true);
    });
    connect(newUser, &QPushButton::clicked, this, [this] { openUserForm(std::nullopt); });
    return header;
}

QWidget* UsersScreen::makeUsersCard()
{
    users_ = new TileListView;
    users_->setObjectName(QStringLiteral("userList"));
    users_->setAccessibleName(tr("User Accounts"));
    usersState_ = new LoadStateView(users_, usersEmptyText(tr("No users.")));
    usersState_->setObjectName(QStringLiteral("usersState"));
    return new SectionCard(LineIcon::Users, tr("User Accounts"), usersState_, this);
}

QWidget* UsersScreen::makeAuditCard()
{
    audit_ = new TileListView;
    audit_->setObjectName(QStringLiteral("auditList"));
    audit_->setAccessibleName(tr("Audit Trail (last 30)"));
    auditState_ = new LoadStateView(audit_, usersEmptyText(tr("No audit logs yet.")));
    auditState_->setObjectName(QStringLiteral("auditState"));
    return new SectionCard(LineIcon::History, tr("Audit Trail (last 30)"), auditState_, this);
}

// Rebuilds every user tile from the provider's current result. follow lets the state view show
// loading, error or the empty text; tiles are built only once a value exists. Footers are set
// after setTiles, in the same row order as the tiles, so each row index already has its tile.
void UsersScreen::showUsers()
{
    const auto& users = container_.read(usersListProvider);
    usersState_->follow(users, [](const std::vector<User>& rows) { return rows.empty(); });
    if (!users.hasValue())
        return;
    const std::optional<User>& me = container_.read(sessionProvider);
    // Measured once per rebuild and shared by every tile.
    const int footer = userFooterHeight();
    std::vector<Tile> tiles;
    tiles.reserve(users.value().size());
    for (const User& user : users.value())
        tiles.push_back(userTile(user, me && me->uuid == user.uuid, footer));
    // Kept alive for the rest of the method, across setTiles and the footer loop.
    const FocusReturn keepFocus(*users_);
    users_->setTiles(std::move(tiles));
    for (size_t row = 0; row < users.value().size(); ++row)
        users_->setFooter(int(row), userFooter(users.value()[row]));
}

void UsersScreen::showAudit()
{
    const auto& entries = container_.read(auditTrailProvider);
    // A failed read keeps the spinner: the trail is a side note of the page.
    if (entries.hasError() && !entries.hasValue()) {
        auditState_->showLoading();
        return;
    }
    // An error that still carries an earlier value reaches follow like any other result.
    auditState_->follow(entries, [](const std::vector<AuditLog>& rows) { return rows.empty(); });
    if (!entries.hasValue())
        return;
    std::vector<Tile> tiles;
    tiles.reserve(entries.value().size());
    for (const AuditLog& entry : entries.value())
        tiles.push_back(auditTile(entry));
    audit_->setTiles(std::move(tiles));
}

// Builds a fresh footer for one account: the role pill and an Actions menu. The object names carry
// user.id, so each row's badge and button have distinct names.
QWidget* UsersScreen::userFooter(const User& user)
{
    const AppTheme theme = AppTheme::light();
    auto* footer = new QWidget;
    auto* layout = new QHBoxLayout(footer);
    setLayoutMargins(*layout, Space::None);
    setLayoutSpacing(*layout, Space::Small);
    const AppRole role = app_role::fromValue(user.role);
    auto* badge = new Pill(app_role::label(role), roleBadgeColor(role), theme.captionBold, footer);
    badge->setObjectName(QStringLiteral("roleBadge%1").arg(user.id));
    layout->addWidget(badge);

    // An outlined button whose label carries its arrow, as the other menu buttons of the screens.
    auto* actions = new QPushButton(tr("Actions \u25BE"), footer);
    actions->setObjectName(QStringLiteral("userActions%1").arg(user.id));
    actions->setAccessibleName(tr("Actions for %1").arg(user.name));
    actions->setProperty(AppTheme::kButtonStyleProperty, QLatin1String(AppTheme::kOutlinedButton));
    actions->setProperty(AppTheme::kCompactButtonProperty, true);
    auto* menu = new QMenu(actions);
    QAction* edit = menu->addAction(tr("Edit"));
    edit->setObjectName(QStringLiteral("editUser"));
    QAction* reset = menu->addAction(tr("Reset password"));
    reset->setObjectName(QStringLiteral("resetPassword"));
    QAction* remove = menu->addAction(tr("Delete"));
    remove->setObjectName(QStringLiteral("deleteUser"));
    actions->setMenu(menu);
    layout->addWidget(actions);
    // The lambdas copy the user, so a menu entry acts on the account as it was when this footer
    // was built.
    connect(edit, &QAction::triggered, this, [this, user] { openUserForm(user); });
    connect(reset, &QAction::triggered, this, [this, user] { openPasswordDialog(user, false); });
    connect(remove, &QAction::triggered, this, [this, user] { deleteUser(user); });
    return footer;
}

void UsersScreen::openUserForm(const std::optional<User>& user)
{
    auto* dialog = new UserFormDialog(container_, user, this);
    // The dialog frees itself once closed; open() shows it window-modal and returns at once, so
    // nothing waits here.
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->open();
}

void UsersScreen::openPasswordDialog(const User& user, bool oldPasswordRequired)
{
    auto* dialog = new PasswordDialog(container_, user, oldPasswordRequired, this);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    // The success note is shown only when the dialog is accepted; a cancel adds nothing.
    connect(dialog, &QDialog::accepted, this, [this] { messageBar_->success(tr("Password changed.")); });
    dialog->open();
}

// Stops when the runner will not begin, refuses deleting oneself, and for a Super Admin first asks
// how many active Super Admins exist; only then is the user asked to confirm.
void UsersScreen::deleteUser(const User& user)
{
    const std::optional<User> me = container_.read(sessionProvider);
    if (!runner_->begin())
        return;
    if (me && me->uuid == user.uuid) {
        runner_->finish(tr("You cannot delete your own account."), MessageBar::Tone::Warning);
        return;
    }
    // Captures user and me by value because it may run later, inside the count callback, after
    // deleteUser has returned; me also becomes the delete's actor.
    const auto confirm = [this, user, me] {
        auto* dialog =
            new ConfirmDialog(tr("Delete user?"), QStringLiteral("\"%1\" (@%2)").arg(user.name, user.username),
                              tr("Yes, delete"), ConfirmDialog::Kind::Destructive, this);
        dialog->cancelButton().setText(tr("No"));
        runner_->ask(dialog, [this, user, me](ConfirmDialog&) {
            // No list update is made here: usersListProvider watches UsersTable, so the delete
            // reaches the list through its listener.
            runner_->after(container_.read(authRepositoryProvider)->deleteUser(user, sessionActor(me)),
                           [this] { runner_->finish(); });
        });
    };
    // Other roles skip the count query and go straight to the confirmation.
    if (app_role::fromValue(user.role) != AppRole::SuperAdmin) {
        confirm();
        return;
    }
    runner_->after(container_.read(authRepositoryProvider)->activeSuperAdminCount(), [this, confirm](qint64 count) {
        // With two active Super Admins the count is 2 and the confirmation follows; with one it is
        // 1 and the delete is refused with a warning.
        if (count <= 1) {
            runner_->finish(tr("You cannot delete the last Super Admin."), MessageBar::Tone::Warning);
            return;
        }
        confirm();
    });
}

}  // namespace virav
