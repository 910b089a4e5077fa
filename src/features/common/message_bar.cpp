#include "features/common/message_bar.h"

#include "core/theme/app_theme.h"

#include <QAccessible>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>

namespace virav {
namespace {

constexpr int kMargin = 16;
constexpr int kMaxWidth = 640;

quint32 toneColor(MessageBar::Tone tone, const AppTheme& theme)
{
    switch (tone) {
    case MessageBar::Tone::Success:
        return theme.success;
    case MessageBar::Tone::Warning:
        return theme.warning;
    case MessageBar::Tone::Error:
        return theme.danger;
    case MessageBar::Tone::Neutral:
        break;
    }
    return theme.primary;
}

}  // namespace

MessageBar::MessageBar(QWidget* owner, Placement placement)
    : QFrame(owner),
      label_(new QLabel(this)),
      placement_(placement)
{
    Q_ASSERT(owner);
    setObjectName(QStringLiteral("messageBar"));
    setAttribute(Qt::WA_StyledBackground);
    label_->setObjectName(QStringLiteral("messageText"));
    label_->setWordWrap(true);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(16, 12, 16, 12);
    layout->addWidget(label_);
    hideTimer_.setSingleShot(true);
    hideTimer_.setInterval(kDefaultDurationMs);
    connect(&hideTimer_, &QTimer::timeout, this, &QWidget::hide);
    if (placement_ == Placement::Floating)
        owner->installEventFilter(this);
    else
        setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    hide();
}

void MessageBar::showMessage(const QString& text, Tone tone)
{
    const AppTheme theme = AppTheme::light();
    tone_ = tone;
    lastText_ = text;
    label_->setText(text);
    setStyleSheet(
        QStringLiteral("#messageBar { background: %1; border-radius: 8px; }"
                       " #messageText { color: %2; %3 }")
            .arg(AppTheme::css(toneColor(tone, theme)), AppTheme::css(theme.surface), AppTheme::css(theme.body)));
    setAccessibleName(text);
    if (placement_ == Placement::Floating) {
        place();
        show();
        raise();
    } else {
        show();
    }
    hideTimer_.start();
    QAccessibleEvent alert(this, QAccessible::Alert);
    QAccessible::updateAccessibility(&alert);
}

QString MessageBar::text() const
{
    return isVisible() ? label_->text() : QString();
}

bool MessageBar::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == parent() && event->type() == QEvent::Resize)
        place();
    return QFrame::eventFilter(watched, event);
}

void MessageBar::place()
{
    const QWidget* owner = parentWidget();
    const int width = std::min(kMaxWidth, owner->width() - 2 * kMargin);
    const int height = heightForWidth(width) > 0 ? heightForWidth(width) : sizeHint().height();
    setGeometry((owner->width() - width) / 2, owner->height() - height - kMargin, width, height);
}

}  // namespace virav
