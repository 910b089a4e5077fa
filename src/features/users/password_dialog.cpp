/*
 * Collects a new password, and the old one too when the constructor is told it is required, then
 * hands the change to the auth repository. save() runs the field checks first. It calls
 * changeOwnPassword when the old-password field exists and changePassword when it does not, and
 * passes the result to the form's submit. The old field is created only when required, so whether
 * its pointer is null is what tells the two paths apart, both in save() and in fieldAtFault().
 */
#include "features/users/password_dialog.h"

#include "core/state/provider_container.h"
#include "features/common/field_checks.h"
#include "features/common/session_actor.h"
#include "features/users/users_providers.h"

#include <QLayout>
#include <QLineEdit>

namespace virav {
namespace {

QLineEdit* hiddenField(const QString& name)
{
    auto* field = new QLineEdit;
    field->setObjectName(name);
    field->setEchoMode(QLineEdit::Password);
    return field;
}

}  // namespace

PasswordDialog::PasswordDialog(state::ProviderContainer& container, const User& user, bool oldPasswordRequired,
                               QWidget* parent)
    : FormDialog(parent),
      container_(container),
      user_(user),
      newPassword_(hiddenField(QStringLiteral("newPassword"))),
      checks_(new FieldChecks(this))
{
    setObjectName(QStringLiteral("PasswordDialog"));
    const QString title = tr("Change password \u2014 %1").arg(user.name);
    setWindowTitle(title);
    setHeading(title);
    // The dialog is held at the size its contents ask for, rather than one the user drags.
    layout()->setSizeConstraint(QLayout::SetFixedSize);
    setBodyWidth(kWidth);
    if (oldPasswordRequired) {
        oldPassword_ = hiddenField(QStringLiteral("oldPassword"));
        addField(tr("Old password"), oldPassword_);
    }
    addField(tr("New password"), checks_->add(newPassword_, QStringLiteral("newPasswordProblem"), [this] {
        // Length is counted on the untrimmed text: "abcde" (5) is refused and "abcdef" (6) passes,
        // and spaces count like any other character.
        return newPassword_->text().size() < kShortestPassword
                   ? std::optional(FieldChecks::Problem{tr("Required (6+ chars)")})
                   : std::nullopt;
    }));
    addButtons(tr("Save"));
    (oldPassword_ ? oldPassword_ : newPassword_)->setFocus();
}

void PasswordDialog::save()
{
    if (!checks_->passAll())
        return;
    const QString typed = newPassword_->text();
    const Actor actor = sessionActor(container_);
    const auto& repository = container_.read(authRepositoryProvider);
    if (oldPassword_) {
        submit(repository->changeOwnPassword(user_, oldPassword_->text(), typed, actor));
        return;
    }
    submit(repository->changePassword(user_, typed, actor));
}

QWidget* PasswordDialog::fieldAtFault() const
{
    return oldPassword_ ? oldPassword_ : newPassword_;
}

}  // namespace virav
