/*
 * Builds the dialog's one address field, filled with the current address, wholly selected and
 * focused so that typing replaces it. address() returns the field's text passed through trimText,
 * and whoever opened the dialog applies it once the dialog is accepted.
 */
#include "features/messaging/templates/link_dialog.h"

#include "core/collections/text_trim.h"

#include <QLineEdit>

namespace virav {
namespace {

constexpr int kLinkDialogWidth = 420;

}  // namespace

LinkDialog::LinkDialog(const QString& address, QWidget* parent) : FormDialog(parent), address_(new QLineEdit)
{
    setObjectName(QStringLiteral("LinkDialog"));
    setWindowTitle(tr("Link"));
    setHeading(tr("Link"));
    address_->setObjectName(QStringLiteral("linkAddress"));
    address_->setPlaceholderText(tr("https://…  (leave empty to remove the link)"));
    address_->setText(address);
    address_->selectAll();
    addField(tr("Link address"), address_);
    setBodyWidth(kLinkDialogWidth);
    addButtons(tr("Apply"));
    address_->setFocus();
}

QString LinkDialog::address() const
{
    return trimText(address_->text());
}

}  // namespace virav
