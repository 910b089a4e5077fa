#include "features/common/confirm_dialog.h"

#include "core/theme/app_theme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace virav {

ConfirmDialog::ConfirmDialog(const QString& title, const QString& text, const QString& confirmLabel, Kind kind,
                             QWidget* parent)
    : QDialog(parent),
      text_(new QLabel(text, this)),
      confirm_(new QPushButton(confirmLabel, this))
{
    const AppTheme theme = AppTheme::light();
    setObjectName(QStringLiteral("ConfirmDialog"));
    setWindowTitle(title);
    setModal(true);

    text_->setObjectName(QStringLiteral("confirmText"));
    text_->setWordWrap(true);
    text_->setMinimumWidth(380);
    text_->setStyleSheet(QStringLiteral("color: %1; %2").arg(AppTheme::css(theme.ink), AppTheme::css(theme.body)));

    auto* cancel = new QPushButton(tr("Cancel"), this);
    cancel->setObjectName(QStringLiteral("cancelButton"));
    cancel->setProperty(AppTheme::kButtonStyleProperty, QLatin1String(AppTheme::kOutlinedButton));
    cancel->setAutoDefault(false);
    confirm_->setObjectName(QStringLiteral("confirmButton"));
    confirm_->setDefault(true);
    if (kind == Kind::Destructive) {
        confirm_->setStyleSheet(
            QStringLiteral("QPushButton { background: %1; color: %2; }"
                           " QPushButton:hover { background: %3; }")
                .arg(AppTheme::css(theme.danger), AppTheme::css(theme.surface), AppTheme::css(theme.darkRed)));
    }
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(confirm_, &QPushButton::clicked, this, &QDialog::accept);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cancel);
    buttons->addWidget(confirm_);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 24, 24, 20);
    layout->setSpacing(20);
    layout->addWidget(text_);
    layout->addLayout(buttons);
    // Enter confirms; the first Tab reaches "Cancel".
    confirm_->setFocus();
}

QString ConfirmDialog::text() const
{
    return text_->text();
}

}  // namespace virav
