#include "features/common/message_bar.h"

#include "core/theme/app_theme.h"
#include "features/common/theme_roles.h"

#include <QAccessible>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>

namespace virav {
namespace {

constexpr int kMargin = 16;
constexpr int kMaxWidth = 640;

Surface messageBarSurface(MessageBar::Tone tone)
{
    switch (tone) {
    case MessageBar::Tone::Success:
        return Surface::MessageSuccess;
    case MessageBar::Tone::Warning:
        return Surface::MessageWarning;
    case MessageBar::Tone::Error:
        return Surface::MessageError;
    case MessageBar::Tone::Neutral:
        break;
    }
    return Surface::MessageNeutral;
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
    setTextRole(*label_, TextRole::Body);
    setTextTone(*label_, TextTone::OnDark);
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
    tone_ = tone;
    lastText_ = text;
    label_->setText(text);
    setSurface(*this, messageBarSurface(tone));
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
