#include "features/common/confirm_dialog.h"

#include "core/theme/app_theme.h"
#include "features/common/busy_button.h"
#include "features/common/dialog_parts.h"
#include "features/common/theme_roles.h"

#include <QLabel>
#include <QPushButton>
#include <QStyle>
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
        primaryButton().setProperty(AppTheme::kButtonStyleProperty, QLatin1String(AppTheme::kDangerButton));
        // The button box polished the button as it took it; a changed kind restyles only when the
        // style is applied again.
        primaryButton().style()->unpolish(&primaryButton());
        primaryButton().style()->polish(&primaryButton());
        // Cancel takes Enter while it has the focus, and it has it first.
        cancelButton().setAutoDefault(true);
        cancelButton().setFocus();
        return;
    }
    // Enter confirms; the first Tab reaches "Cancel".
    primaryButton().setFocus();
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
