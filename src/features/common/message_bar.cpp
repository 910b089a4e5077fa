#include "features/common/message_bar.h"

#include "core/theme/app_theme.h"
#include "features/common/announcement.h"
#include "features/common/focus_ring.h"
#include "features/common/styled_label.h"
#include "features/common/theme_roles.h"

#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLayout>
#include <QMouseEvent>
#include <QPainter>

namespace virav {
namespace {

constexpr int kMargin = 16;
constexpr int kMaxWidth = 640;
// A message longer than this (a store's refusal that prints a whole row) is cut with "…"; the whole
// of it stays in the tooltip and the accessible name.
constexpr qsizetype kLongestShownMessage = 280;
// A run of this many characters without a blank may break anywhere, so that one long word (a file
// path, an identifier) wraps instead of widening what holds the message.
constexpr qsizetype kLongestUnbrokenRun = 14;
// What a warning or an error adds to its time for each character: about the pace of a slow reader,
// and of a screen reader at its default rate, which reads the whole message.
constexpr int kReadingMsPerCharacter = 80;
// In a layout, it never asks to be narrower than this: narrower, a long message would ask for a
// height of many lines.
constexpr int kLeastWidthInLayout = 200;

// The text as shown: cut after kLongestShownMessage characters, and long runs made breakable.
QString messageBarShownText(const QString& text)
{
    const QString cut = text.size() > kLongestShownMessage ? text.left(kLongestShownMessage - 1) + QChar(0x2026) : text;
    QString shown;
    shown.reserve(cut.size() + cut.size() / kLongestUnbrokenRun);
    qsizetype run = 0;
    for (const QChar c : cut) {
        run = c.isSpace() ? 0 : run + 1;
        if (run > kLongestUnbrokenRun && !c.isLowSurrogate()) {
            shown += QChar(0x200B);  // a zero-width space: a line may break here
            run = 1;
        }
        shown += c;
    }
    return shown;
}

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

// The part of control that shows inside owner, in owner's coordinates (empty when none does).
QRect messageBarShownPart(const QWidget& control, const QWidget& owner)
{
    QRect shown = control.rect();
    const QWidget* widget = &control;
    while (widget != &owner && widget->parentWidget()) {
        shown.translate(widget->pos());
        widget = widget->parentWidget();
        shown &= widget->rect();
    }
    return shown;
}

// The controls of owner a floating message must leave free: what can be clicked or typed into.
// Lists and text areas are content, not controls; covering a strip of one for a moment is fine.
std::vector<QRect> messageBarControlsOf(const QWidget& owner, const QWidget& bar)
{
    std::vector<QRect> controls;
    for (const QWidget* child : owner.findChildren<QWidget*>()) {
        if (child == &bar || bar.isAncestorOf(child) || !child->isVisibleTo(&owner) || !child->isEnabled())
            continue;
        if (qobject_cast<const QAbstractScrollArea*>(child) || !(child->focusPolicy() & Qt::TabFocus))
            continue;
        if (!qobject_cast<const QAbstractButton*>(child) && child->focusProxy())
            continue;
        const QRect shown = messageBarShownPart(*child, owner);
        if (!shown.isEmpty())
            controls.push_back(shown);
    }
    return controls;
}

}  // namespace

MessageBar::MessageBar(QWidget* owner, Placement placement)
    : QFrame(owner),
      label_(new QLabel(this)),
      placement_(placement)
{
    Q_ASSERT(owner);
    setObjectName(QStringLiteral("messageBar"));
    readAsAlert(*this);
    setAttribute(Qt::WA_StyledBackground);
    label_->setObjectName(QStringLiteral("messageText"));
    // Outcomes carry names and a server's or the database's words: text, never markup.
    label_->setTextFormat(Qt::PlainText);
    label_->setWordWrap(true);
    setTextRole(*label_, TextRole::Body);
    setTextTone(*label_, TextTone::OnDark);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(16, 12, 16, 12);
    layout->addWidget(label_);
    hideTimer_.setSingleShot(true);
    connect(&hideTimer_, &QTimer::timeout, this, &MessageBar::timeUp);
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
    label_->setText(messageBarShownText(text));
    label_->setToolTip(text.size() > kLongestShownMessage ? plainToolTip(text) : QString());
    setSurface(*this, messageBarSurface(tone));
    setAccessibleName(text);
    const bool showing = isVisible();
    if (placement_ == Placement::Floating) {
        place();
        show();
        raise();
    } else {
        show();
    }
    hideTimer_.start(durationFor(text, tone));
    // A bar that shows anew is spoken as it appears; one already showing says its new message.
    if (showing)
        announce(*this);
}

int MessageBar::durationFor(const QString& text, Tone tone) const
{
    if (tone != Tone::Warning && tone != Tone::Error)
        return duration_;
    return duration_ + kReadingMsPerCharacter * int(std::min<qsizetype>(text.size(), kLongestShownMessage));
}

void MessageBar::timeUp()
{
    // Read now, by the pointer or with the focus: it waits as long again.
    if (underMouse() || hasFocus()) {
        hideTimer_.start(duration_);
        return;
    }
    hide();
}

void MessageBar::takeFocus(QWidget& then)
{
    focusAfter_ = &then;
    setFocus(Qt::OtherFocusReason);
}

void MessageBar::paintEvent(QPaintEvent* event)
{
    QFrame::paintEvent(event);
    // With the focus (an outcome that took it), the eye finds the keyboard here too.
    if (hasFocus()) {
        QPainter painter(this);
        paintFocusRing(painter, QRectF(rect()), AppTheme::light().fieldRadius);
    }
}

void MessageBar::focusInEvent(QFocusEvent* event)
{
    QFrame::focusInEvent(event);
    update();
}

void MessageBar::focusOutEvent(QFocusEvent* event)
{
    QFrame::focusOutEvent(event);
    update();
}

void MessageBar::keepClearOfControls()
{
    if (placement_ == Placement::Floating && isVisible())
        place();
}

void MessageBar::hideEvent(QHideEvent* event)
{
    // Before Qt hands the focus of a hidden widget to the next in the chain ("Sign out", maybe).
    if (hasFocus() && focusAfter_ && focusAfter_->isVisible() && focusAfter_->isEnabled())
        focusAfter_->setFocus(Qt::OtherFocusReason);
    focusAfter_.clear();
    QFrame::hideEvent(event);
}

void MessageBar::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton) {
        hideTimer_.stop();
        hide();
        return;
    }
    QFrame::mouseReleaseEvent(event);
}

void MessageBar::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape) {
        hideTimer_.stop();
        hide();
        return;
    }
    QFrame::keyPressEvent(event);
}

QString MessageBar::text() const
{
    return isVisible() ? lastText_ : QString();
}

QSize MessageBar::minimumSizeHint() const
{
    const QSize least = QFrame::minimumSizeHint();
    if (placement_ == Placement::Floating)
        return least;
    return {std::max(least.width(), kLeastWidthInLayout), least.height()};
}

QSize MessageBar::sizeHint() const
{
    // In a layout it wraps at whatever width the rest gives it: it asks for no width of its own, so
    // a long message never widens a dialog.
    if (placement_ == Placement::Floating)
        return QFrame::sizeHint();
    const int width = minimumSizeHint().width();
    // As tall as the lines it needs at the width its owner's layout gives its rows.
    const QLayout* owner = parentWidget() ? parentWidget()->layout() : nullptr;
    const int shownWidth = owner ? std::max(owner->contentsRect().width(), width) : width;
    return {width, heightForWidth(shownWidth)};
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
    const int bottom = owner->height() - height - kMargin;
    QRect box((owner->width() - width) / 2, bottom, width, height);
    // Lifted above whatever control it would cover (a screen's bottom buttons, a pager); where no
    // free band is left it stays at the bottom.
    const std::vector<QRect> controls = messageBarControlsOf(*owner, *this);
    const auto covered = [&controls](const QRect& at) {
        int top = -1;
        for (const QRect& control : controls) {
            if (control.intersects(at) && (top < 0 || control.top() < top))
                top = control.top();
        }
        return top;
    };
    for (int top = covered(box); top >= 0; top = covered(box)) {
        if (top - kMargin / 2 - height < 0) {
            box.moveTop(bottom);
            break;
        }
        box.moveTop(top - kMargin / 2 - height);
    }
    setGeometry(box);
}

}  // namespace virav
