#include "features/users/password_dialog.h"

#include "core/state/provider_container.h"
#include "features/common/session_actor.h"
#include "features/users/field_problem.h"
#include "features/users/users_providers.h"

#include <QLayout>
#include <QLineEdit>
#include <QVBoxLayout>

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
      newProblem_(new FieldProblem(QStringLiteral("newPasswordProblem")))
{
    setObjectName(QStringLiteral("PasswordDialog"));
    const QString title = tr("Change password \u2014 %1").arg(user.name);
    setWindowTitle(title);
    setHeading(title);
    layout()->setSizeConstraint(QLayout::SetFixedSize);
    setBodyWidth(kWidth);
    if (oldPasswordRequired) {
        oldPassword_ = hiddenField(QStringLiteral("oldPassword"));
        addField(tr("Old password"), oldPassword_);
    }
    auto* column = new QWidget;
    auto* columnLayout = new QVBoxLayout(column);
    columnLayout->setContentsMargins(0, 0, 0, 0);
    columnLayout->addWidget(newPassword_);
    newProblem_->setParent(column);
    columnLayout->addWidget(newProblem_);
    addField(tr("New password"), column);
    newPassword_->setAccessibleName(tr("New password"));
    addButtons(tr("Save"));
    (oldPassword_ ? oldPassword_ : newPassword_)->setFocus();
}

void PasswordDialog::save()
{
    const QString typed = newPassword_->text();
    if (!newProblem_->show(typed.size() < kShortestPassword ? tr("Required (6+ chars)") : QString()))
        return;
    const Actor actor = sessionActor(container_);
    const auto& repository = container_.read(authRepositoryProvider);
    if (oldPassword_) {
        submit(repository->changeOwnPassword(user_, oldPassword_->text(), typed, actor));
        return;
    }
    submit(repository->changePassword(user_, typed, actor));
}

}  // namespace virav
