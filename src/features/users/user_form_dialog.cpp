/*
 * Builds the new/edit user form and saves it in two steps. Fields are checked through FieldChecks.
 * The access-role combo is filled from the all-roles provider, and its row is hidden for the
 * super-admin role. save() first asks the repository whether the trimmed username belongs to
 * another user. Only when the name is free does write() build a NewUser or UserEdit and submit it.
 * The password field exists only when creating, and the Active box only when editing.
 */
#include "features/users/user_form_dialog.h"

#include "core/access/app_role.h"
#include "core/state/provider_container.h"
#include "features/common/dialog_parts.h"
#include "features/common/elided_combo_box.h"
#include "features/common/field_checks.h"
#include "features/common/form_fields.h"
#include "features/common/roles_providers.h"
#include "features/common/session_actor.h"
#include "features/users/users_providers.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLayout>
#include <QLineEdit>

namespace virav {
namespace {

QLineEdit* userFormField(const QString& name, const QString& value)
{
    auto* field = new QLineEdit(value);
    field->setObjectName(name);
    return field;
}

// The trimmed text, or none when nothing is left.
std::optional<QString> nonEmpty(const QLineEdit& field)
{
    // For example, "  x  " gives "x" and "   " gives none, so a blank optional field is sent as
    // none rather than as spaces.
    const QString text = field.text().trimmed();
    if (text.isEmpty())
        return std::nullopt;
    return text;
}

// "At most <longest> characters" past the longest, `missing` below the shortest.
std::optional<FieldChecks::Problem> lengthProblem(qsizetype length, qsizetype shortest, std::optional<int> longest,
                                                  const QString& missing)
{
    // The minimum is tested first, so an empty username reports "Required (3+ chars)". With no
    // longest, as for passwords, only the minimum applies.
    if (length < shortest)
        return FieldChecks::Problem{missing};
    if (longest && length > *longest)
        return FieldChecks::Problem{UserFormDialog::tr("At most %1 characters").arg(*longest)};
    return std::nullopt;
}

}  // namespace

UserFormDialog::UserFormDialog(state::ProviderContainer& container, const std::optional<User>& user, QWidget* parent)
    : FormDialog(parent),
      container_(container),
      user_(user),
      name_(userFormField(QStringLiteral("fullName"), user ? user->name : QString())),
      username_(userFormField(QStringLiteral("username"), user ? user->username : QString())),
      jobTitle_(userFormField(QStringLiteral("jobTitle"), user ? user->jobTitle.value_or(QString()) : QString())),
      email_(userFormField(QStringLiteral("email"), user ? user->email.value_or(QString()) : QString())),
      phone_(userFormField(QStringLiteral("phone"), user ? user->phone.value_or(QString()) : QString())),
      role_(new ElidedComboBox),
      accessRole_(new ElidedComboBox),
      checks_(new FieldChecks(this))
{
    setObjectName(QStringLiteral("UserFormDialog"));
    const QString title = user ? tr("Edit User") : tr("New User");
    setWindowTitle(title);
    setHeading(title);
    layout()->setSizeConstraint(QLayout::SetFixedSize);
    setBodyWidth(kWidth);

    addField(tr("Full Name *"), checks_->add(name_, QStringLiteral("fullNameProblem"), [this] {
        // The length is taken after trimming, so a name of spaces alone reads as Required.
        const QString name = name_->text().trimmed();
        return lengthProblem(name.size(), 1, kLongestName, tr("Required"));
    }));
    // The username cannot change once made. When editing, it shows disabled and without a check,
    // so passAll never tests it.
    username_->setEnabled(!user);
    QWidget* usernameRow = username_;
    if (!user) {
        usernameRow = checks_->add(username_, QStringLiteral("usernameProblem"), [this] {
            const QString username = username_->text().trimmed();
            return lengthProblem(username.size(), kShortestUsername, kLongestUsername, tr("Required (3+ chars)"));
        });
    }
    addField(tr("Username *"), usernameRow);
    if (!user) {
        password_ = userFormField(QStringLiteral("password"), QString());
        password_->setEchoMode(QLineEdit::Password);
        addField(tr("Password *"), checks_->add(password_, QStringLiteral("passwordProblem"), [this] {
            // Unlike the other checks, the password is measured untrimmed.
            return lengthProblem(password_->text().size(), kShortestPassword, std::nullopt, tr("Required (6+ chars)"));
        }));
    }
    jobTitle_->setPlaceholderText(tr("e.g. Collection Agent, Team Lead"));
    addField(tr("Job title"), jobTitle_);
    addField(tr("Email"), email_);
    addField(tr("Phone"), phone_);

    role_->setObjectName(QStringLiteral("role"));
    for (AppRole role : app_role::kAll)
        role_->addItem(app_role::label(role), app_role::value(role));
    // A new user defaults to the Agent role.
    const AppRole current = user ? app_role::fromValue(user->role) : AppRole::Agent;
    role_->setCurrentIndex(role_->findData(app_role::value(current)));
    addField(tr("Role"), role_);

    accessRole_->setObjectName(QStringLiteral("accessRole"));
    accessRow_ = labelled(tr("Access Role (section permissions)"), accessRole_);
    addRow(accessRow_);
    // The row starts hidden. From here on, followRole decides its visibility once showRoles has
    // filled the list.
    accessRow_->hide();

    // active_ is created only when editing, and write() reads it only on that path.
    if (user) {
        active_ = themedCheckBox(QStringLiteral("active"), tr("Active (can sign in)"), AppTheme::light().body, nullptr);
        active_->setChecked(user->isActive);
        addRow(active_);
    }
    addButtons(user ? tr("Save") : tr("Create"));

    // Changing the app role re-runs followRole, so the access row hides or shows to match.
    connect(role_, &QComboBox::currentIndexChanged, this, &UserFormDialog::followRole);
    container_.listen(
        allRolesProvider, this, [this](const auto&) { showRoles(); }, true);
    name_->setFocus();
}

void UserFormDialog::showRoles()
{
    const auto& roles = container_.read(allRolesProvider);
    // Until roles load, the combo stays empty and the row stays hidden.
    if (!roles.hasValue())
        return;
    // A reload keeps the choice made so far.
    const std::optional<QString> chosen = rolesListed_ ? chosenAccessRole() : (user_ ? user_->roleUuid : std::nullopt);
    // The first item carries an empty uuid, which chosenAccessRole reads as none.
    accessRole_->clear();
    accessRole_->addItem(tr("(Built-in default)"), QString());
    for (const Role& role : roles.value())
        accessRole_->addItem(role.isActive ? role.name : role.name + tr(" (inactive)"), role.uuid);
    // A saved uuid that is no longer listed gets -1 from findData and falls back to index 0, the
    // built-in default.
    const int index = chosen ? accessRole_->findData(*chosen) : 0;
    accessRole_->setCurrentIndex(index < 0 ? 0 : index);
    // This is set before followRole so the row can show now that the list is filled.
    rolesListed_ = true;
    followRole();
}

void UserFormDialog::followRole()
{
    const bool superAdmin = role_->currentData().toString() == app_role::value(AppRole::SuperAdmin);
    accessRow_->setVisible(rolesListed_ && !superAdmin);
}

std::optional<QString> UserFormDialog::chosenAccessRole() const
{
    // A super admin gets no access role, whatever the hidden combo still holds.
    if (role_->currentData().toString() == app_role::value(AppRole::SuperAdmin))
        return std::nullopt;
    const QString uuid = accessRole_->currentData().toString();
    if (uuid.isEmpty())
        return std::nullopt;
    return uuid;
}

void UserFormDialog::save()
{
    if (!checks_->passAll())
        return;
    // Busy covers the asynchronous username lookup.
    setBusy(true);
    const auto& repository = container_.read(authRepositoryProvider);
    // When editing, the user's own uuid is passed so their unchanged username does not count as
    // taken.
    runner().after(repository->usernameExists(username_->text().trimmed(),
                                              user_ ? std::optional<QString>(user_->uuid) : std::nullopt),
                   [this](bool taken) {
                       if (taken) {
                           setBusy(false);
                           // A taken name ends the busy state and is reported against the username
                           // field, and nothing is written.
                           refuse(tr("That username is already taken."), *username_, MessageBar::Tone::Error);
                           return;
                       }
                       write();
                   });
}

void UserFormDialog::write()
{
    const Actor actor = sessionActor(container_);
    const AppRole role = app_role::fromValue(role_->currentData().toString());
    const std::optional<QString> accessRole = chosenAccessRole();
    const auto& repository = container_.read(authRepositoryProvider);
    // The check above ends the busy state it began; the write begins its own.
    setBusy(false);
    if (!user_) {
        // The password is sent exactly as typed. The other texts are trimmed, and blank optional
        // ones become none.
        NewUser account{name_->text().trimmed(), username_->text().trimmed(), password_->text(), role,
                        nonEmpty(*jobTitle_),    nonEmpty(*email_),           nonEmpty(*phone_), accessRole};
        submit(repository->createUser(account, actor));
        return;
    }
    // The last flag is true exactly when accessRole is none: the role is super admin, or
    // "(Built-in default)" is picked.
    const UserEdit edit{
        name_->text().trimmed(), role,       active_->isChecked(),   nonEmpty(*jobTitle_), nonEmpty(*email_),
        nonEmpty(*phone_),       accessRole, !accessRole.has_value()};
    submit(repository->updateUser(*user_, edit, actor));
}

}  // namespace virav
