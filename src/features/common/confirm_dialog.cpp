#include "features/common/confirm_dialog.h"

#include "core/theme/app_theme.h"
#include "features/common/busy_button.h"
#include "features/common/dialog_parts.h"
#include "features/common/theme_roles.h"

#include <QLabel>
#include <QPushButton>
#include <QShowEvent>
#include <QVBoxLayout>

namespace virav {

ConfirmDialog::ConfirmDialog(const QString& title, const QString& text, const QString& confirmLabel, Kind kind,
                             QWidget* parent)
    : ConfirmDialog(title, text, confirmLabel, QString(), kind, parent)
{}

ConfirmDialog::ConfirmDialog(const QString& title, const QString& text, const QString& confirmLabel,
                             const QString& cancelLabel, Kind kind, QWidget* parent)
    : FormDialog(parent)
{
    setObjectName(QStringLiteral("ConfirmDialog"));
    setWindowTitle(title);

    setLayoutMargins(*layout(), Space::Section, Space::Section, Space::Section, Space::XLarge);
    setLayoutSpacing(*layout(), Space::XLarge);
    text_ = themedParagraph(QStringLiteral("confirmText"), text, TextRole::Body, TextTone::Ink, this);
    text_->setMinimumWidth(380);
    body().addWidget(text_);
    addButtons(confirmLabel, QStringLiteral("confirmButton"), cancelLabel);
    if (kind == Kind::Destructive) {
        destructive_ = true;
        setButtonStyle(primaryButton(), AppTheme::kDangerButton);
        // Cancel takes Enter while it has the focus, and it has it first.
        cancelButton().setAutoDefault(true);
        cancelButton().setFocus();
        return;
    }
    // Enter confirms; the first Tab reaches "Cancel".
    primaryButton().setFocus();
}

void ConfirmDialog::showEvent(QShowEvent* event)
{
    FormDialog::showEvent(event);
    // Whatever took the focus between making the dialog and showing it (an answer that arrived
    // meanwhile, the window it opens over), a destructive one still opens on "Cancel".
    if (destructive_ && !event->spontaneous())
        cancelButton().setFocus(Qt::OtherFocusReason);
}

QString ConfirmDialog::text() const
{
    return text_->text();
}

QPushButton& ConfirmDialog::confirmButton() const
{
    return primaryButton();
}

}  // namespace virav
