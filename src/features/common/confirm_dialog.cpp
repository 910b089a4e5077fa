#include "features/common/confirm_dialog.h"

#include "core/theme/app_theme.h"
#include "features/common/dialog_parts.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace virav {

ConfirmDialog::ConfirmDialog(const QString& title, const QString& text, const QString& confirmLabel, Kind kind,
                             QWidget* parent)
    : QDialog(parent)
{
    const AppTheme theme = AppTheme::light();
    setObjectName(QStringLiteral("ConfirmDialog"));
    setWindowTitle(title);
    setModal(true);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 24, 24, 20);
    layout->setSpacing(20);
    text_ = themedParagraph(QStringLiteral("confirmText"), text, theme.ink, theme.body, this);
    text_->setMinimumWidth(380);
    layout->addWidget(text_);
    confirm_ = addDialogButtons(*this, *layout, confirmLabel, QStringLiteral("confirmButton"));
    if (kind == Kind::Destructive) {
        confirm_->setStyleSheet(
            QStringLiteral("QPushButton { background: %1; color: %2; }"
                           " QPushButton:hover { background: %3; }")
                .arg(AppTheme::css(theme.danger), AppTheme::css(theme.surface), AppTheme::css(theme.darkRed)));
    }
    // Enter confirms; the first Tab reaches "Cancel".
    confirm_->setFocus();
}

QString ConfirmDialog::text() const
{
    return text_->text();
}

}  // namespace virav
