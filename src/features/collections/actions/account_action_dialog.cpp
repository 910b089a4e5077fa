#include "features/collections/actions/account_action_dialog.h"

#include "core/theme/app_theme.h"
#include "features/common/session_actor.h"

#include <QLayout>

namespace virav {

AccountActionDialog::AccountActionDialog(state::ProviderContainer& container, const CollectionAccount& account,
                                         const QString& name, int contentWidth, QWidget* parent)
    : FormDialog(parent),
      container_(container),
      account_(account)
{
    const QString title = name + QStringLiteral(" \u2014 ") + account.customerName;
    setWindowTitle(title);
    setHeading(title);
    // The dialog is as large as its form: it grows when fields appear, up to the form's maximum.
    layout()->setSizeConstraint(QLayout::SetFixedSize);
    setBodyWidth(contentWidth);
}

void AccountActionDialog::addActions(const QString& cancelText, const QString& primaryText)
{
    addButtons(primaryText, QStringLiteral("saveButton"), cancelText);
}

Actor AccountActionDialog::actor() const
{
    return sessionActor(container_);
}

}  // namespace virav
