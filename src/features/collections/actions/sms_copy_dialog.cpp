#include "features/collections/actions/sms_copy_dialog.h"

#include "core/theme/app_theme.h"
#include "features/common/form_fields.h"
#include "features/common/line_icons.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

namespace virav {
namespace {

constexpr int kTextWidth = 460;

}  // namespace

SmsCopyDialog::SmsCopyDialog(const QString& templateName, const QString& text, QWidget* parent)
    : QDialog(parent),
      text_(textLabel(text, AppTheme::light().ink, AppTheme::light().body))
{
    setObjectName(QStringLiteral("SmsCopyDialog"));
    setWindowTitle(templateName);
    setModal(true);
    const AppTheme theme = AppTheme::light();
    text_->setObjectName(QStringLiteral("filledText"));
    text_->setWordWrap(true);
    text_->setFixedWidth(kTextWidth);
    text_->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    auto* close = new QPushButton(tr("Close"), this);
    close->setObjectName(QStringLiteral("closeButton"));
    close->setProperty(AppTheme::kButtonStyleProperty, QLatin1String(AppTheme::kOutlinedButton));
    close->setAutoDefault(false);
    auto* copy = new QPushButton(lineIcon(LineIcon::Copy, QColor::fromRgba(theme.surface), 18), tr("Copy"), this);
    copy->setObjectName(QStringLiteral("copyButton"));
    copy->setDefault(true);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(close);
    buttons->addWidget(copy);
    auto* layout = new QVBoxLayout(this);
    layout->setSpacing(16);
    layout->addWidget(textLabel(templateName, theme.ink, theme.heading));
    layout->addWidget(text_);
    layout->addLayout(buttons);

    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    connect(copy, &QPushButton::clicked, this, [this] {
        QGuiApplication::clipboard()->setText(text_->text());
        accept();
    });
}

QString SmsCopyDialog::text() const
{
    return text_->text();
}

}  // namespace virav
