#include "features/common/form_dialog.h"

#include "core/theme/app_theme.h"
#include "features/common/busy_button.h"
#include "features/common/focus_in_view.h"
#include "features/common/focus_reading.h"
#include "features/common/held_refusal.h"
#include "features/common/message_bar.h"
#include "features/common/screen_room.h"
#include "features/common/styled_label.h"
#include "features/common/theme_roles.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QEvent>
#include <QFormLayout>
#include <QGuiApplication>
#include <QLabel>
#include <QProxyStyle>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

#include <algorithm>
#include <functional>

namespace virav {
namespace {

constexpr Space kFormCaptionGap = Space::Tight;  // between a caption and its field
constexpr Space kFormRowGap = Space::Medium;     // between one row of the form and the next
// The least height the body keeps when the dialog has less room: a few lines, and the rest scrolls.
constexpr int kLeastBodyHeight = 120;

// "Cancel" before the primary button, at the right, on every platform: the order the rest of the
// application has. The button box asks its style for the order; this one answers for it alone.
class FormButtonOrderStyle : public QProxyStyle {
public:
    using QProxyStyle::QProxyStyle;

    int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                  QStyleHintReturn* returned) const override
    {
        if (hint == SH_DialogButtonLayout)
            return QDialogButtonBox::GnomeLayout;
        return QProxyStyle::styleHint(hint, option, widget, returned);
    }
};

// A heading that wraps between words, and is cut with "…" where a word alone is wider than its
// line; the whole text stays in its tooltip and accessible name. On one line, it is cut with "…"
// wherever the line ends.
class FormHeading : public QLabel {
public:
    explicit FormHeading(QWidget* parent) : QLabel(parent)
    {
        setTextFormat(Qt::PlainText);
        setWordWrap(true);
    }

    void setFullText(const QString& text, FormDialog::HeadingLines lines)
    {
        full_ = text;
        oneLine_ = lines == FormDialog::HeadingLines::One;
        setWordWrap(!oneLine_);
        setToolTip(plainToolTip(text));
        setAccessibleName(text);
        refresh();
        updateGeometry();
    }

    // Any width will do: what does not fit wraps or is cut.
    QSize minimumSizeHint() const override { return {10, QLabel::minimumSizeHint().height()}; }

    // On one line, as wide as the whole text, so a layout with room shows all of it.
    QSize sizeHint() const override
    {
        QSize size = QLabel::sizeHint();
        if (oneLine_) {
            const QMargins margins = contentsMargins();
            size.setWidth(QFontMetrics(font()).horizontalAdvance(full_) + margins.left() + margins.right() +
                          2 * margin());
        }
        return size;
    }

protected:
    void resizeEvent(QResizeEvent* event) override
    {
        QLabel::resizeEvent(event);
        refresh();
    }

private:
    void refresh()
    {
        const int width = contentsRect().width();
        const QFontMetrics metrics(font());
        const QStringList words = full_.split(QLatin1Char(' '), Qt::SkipEmptyParts);
        const bool whole = width <= 0 || (oneLine_ ? metrics.horizontalAdvance(full_) <= width
                                                   : std::all_of(words.begin(), words.end(), [&](const QString& word) {
                                                         return metrics.horizontalAdvance(word) <= width;
                                                     }));
        const QString shown = whole ? full_ : metrics.elidedText(full_, Qt::ElideRight, width);
        if (shown != text())
            setText(shown);
    }

    QString full_;
    bool oneLine_ = false;
};

// The body of the dialog. Given a preferred height, it asks for that height whatever its content
// wants, and takes less down to its content's minimum where the window has less room: what is
// taller scrolls inside it.
class FormBody : public QWidget {
public:
    using QWidget::QWidget;

    void setPreferredHeight(int height)
    {
        preferredHeight_ = height;
        if (layout())
            layout()->invalidate();
        updateGeometry();
    }

    QSize sizeHint() const override
    {
        QSize size = QWidget::sizeHint();
        if (preferredHeight_ > 0)
            size.setHeight(std::max(preferredHeight_, minimumSizeHint().height()));
        return size;
    }

    bool hasPreferredHeight() const { return preferredHeight_ > 0; }

    // A wrapped line inside must not make the body as tall as all its content.
    bool hasHeightForWidth() const override { return !hasPreferredHeight() && QWidget::hasHeightForWidth(); }

private:
    int preferredHeight_ = 0;
};

// The body's layout. A scroll area sizes its widget by the widget's layout, not the widget: with
// a preferred height, a wrapped line in the body (a summary over a list) made the body as tall as
// the whole list at its width, so the dialog's scroll area, not the list, scrolled, and its
// scroll bar cut into the body's fixed width and scrolled it sideways.
class FormBodyLayout : public QVBoxLayout {
public:
    explicit FormBodyLayout(FormBody* body) : QVBoxLayout(body), body_(*body) {}

    bool hasHeightForWidth() const override { return !body_.hasPreferredHeight() && QVBoxLayout::hasHeightForWidth(); }

private:
    const FormBody& body_;
};

// The scroll area the body sits in. It asks for the body's whole size, as far as the dialog has
// room for it, and takes less down to a few lines: what does not fit scrolls. It never asks for a
// height the body would not fill, so a short form makes a short dialog.
class FormScroll : public QScrollArea {
public:
    // roomFor(width): the room the dialog leaves its body when the body is that wide.
    FormScroll(QWidget* body, std::function<QSize(int)> roomFor, QWidget* parent)
        : QScrollArea(parent),
          roomFor_(std::move(roomFor))
    {
        setObjectName(QStringLiteral("formScroll"));
        setFrameShape(QFrame::NoFrame);
        setFocusPolicy(Qt::NoFocus);
        setWidgetResizable(true);
        setWidget(body);
        body->installEventFilter(this);
    }

    QSize sizeHint() const override
    {
        const QWidget& body = *widget();
        const QSize least = leastOfBody();
        const QSize wanted = body.sizeHint().expandedTo(least).boundedTo(body.maximumSize());
        const QSize room = roomFor_(wanted.width());
        const int width = std::min(wanted.width(), room.width());
        const int height =
            body.hasHeightForWidth() ? std::max(body.heightForWidth(width), least.height()) : wanted.height();
        if (height <= room.height())
            return {width, height};
        // Taller than the room: the scroll bar takes its width beside the body.
        const int barWidth = verticalScrollBar()->sizeHint().width();
        return {std::min(wanted.width() + barWidth, roomFor_(wanted.width() + barWidth).width()),
                std::max(room.height(), 0)};
    }

    QSize minimumSizeHint() const override
    {
        const QSize least = leastOfBody();
        const QSize room = roomFor_(least.width());
        return {std::clamp(least.width(), 0, room.width()),
                std::clamp(std::min(least.height(), kLeastBodyHeight), 0, room.height())};
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // The body's content changed: what this area asks for changes with it.
        if (watched == widget() && event->type() == QEvent::LayoutRequest)
            updateGeometry();
        return QScrollArea::eventFilter(watched, event);
    }

private:
    QSize leastOfBody() const
    {
        const QWidget& body = *widget();
        return body.minimumSizeHint().expandedTo(body.minimumSize()).boundedTo(body.maximumSize());
    }

    std::function<QSize(int)> roomFor_;
};

// The button box, read by assistive technology as focused only when it is: it hands the focus to
// its default button, and "Cancel" focused would be read inside a focused panel.
QDialogButtonBox* newButtonBox(QWidget* parent)
{
    readFocusOnTheControlOnly();
    return new QDialogButtonBox(parent);
}

}  // namespace

FormDialog::FormDialog(QWidget* parent)
    : QDialog(parent),
      frame_(new QVBoxLayout(this)),
      body_(new FormBody(this)),
      bodyLayout_(new FormBodyLayout(static_cast<FormBody*>(body_))),
      scroll_(new FormScroll(
          body_, [this](int width) { return bodyRoom(width); }, this)),
      messageBar_(new MessageBar(this, MessageBar::Placement::InLayout)),
      buttons_(newButtonBox(this)),
      runner_(new ActionRunner([this](const QString& text, MessageBar::Tone tone) { tell(text, tone); }, this)),
      refusal_(new HeldRefusal(*body_, *messageBar_, this))
{
    setModal(true);
    setLayoutSpacing(*frame_, Space::Large);
    setLayoutMargins(*bodyLayout_, Space::None);
    setLayoutSpacing(*bodyLayout_, kFormRowGap);
    buttons_->setObjectName(QStringLiteral("dialogButtons"));
    auto* order = new FormButtonOrderStyle;
    order->setParent(buttons_);
    buttons_->setStyle(order);
    frame_->addWidget(scroll_);
    new FocusInView(*scroll_);
    frame_->addWidget(messageBar_);
    // A message that shows or hides changes the room left to the body.
    messageBar_->installEventFilter(this);
    body_->installEventFilter(this);
    frame_->addWidget(buttons_);
    buttons_->hide();
    connect(runner_, &ActionRunner::busyChanged, this, &FormDialog::showBusy);
}

void FormDialog::setHeading(const QString& text, TextRole role, HeadingLines lines)
{
    if (!heading_) {
        auto* heading = new FormHeading(this);
        heading_ = heading;
        heading_->setObjectName(QStringLiteral("dialogTitle"));
        heading_->setMaximumWidth(headingWidth_);
        frame_->insertWidget(0, heading_);
    }
    setTextRole(*heading_, role);
    static_cast<FormHeading*>(heading_)->setFullText(text, lines);
}

QFormLayout& FormDialog::form()
{
    if (!form_) {
        form_ = new QFormLayout;
        form_->setContentsMargins(0, 0, 0, 0);
        form_->setRowWrapPolicy(QFormLayout::WrapAllRows);
        form_->setFieldGrowthPolicy(QFormLayout::AllNonFixedFieldsGrow);
        form_->setLabelAlignment(Qt::AlignLeft);
        form_->setVerticalSpacing(space(kFormCaptionGap));
        bodyLayout_->addLayout(form_);
    }
    return *form_;
}

QBoxLayout* FormDialog::spacedRow()
{
    auto* row = new QVBoxLayout;
    row->setSpacing(0);
    row->setContentsMargins(0, form().rowCount() > 0 ? space(kFormRowGap) - space(kFormCaptionGap) : 0, 0, 0);
    return row;
}

void FormDialog::addField(const QString& caption, QWidget* field)
{
    QLabel* label = fieldCaption(caption, field, CaptionStyle::Form, body_);
    if (form().rowCount() > 0)
        label->setContentsMargins(0, space(kFormRowGap) - space(kFormCaptionGap), 0, 0);
    form().addRow(label, field);
}

void FormDialog::addRow(QWidget* widget)
{
    QBoxLayout* row = spacedRow();
    row->addWidget(widget);
    form().addRow(row);
    // A row the dialog hides takes no room, its spacing included.
    spacedRows_.insert(widget, row);
    widget->installEventFilter(this);
    form().setRowVisible(row, !widget->isHidden());
}

bool FormDialog::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == messageBar_) {
        if (event->type() == QEvent::ShowToParent || event->type() == QEvent::HideToParent) {
            scroll_->updateGeometry();
            // A message takes room of its own: the dialog grows for it where there is room, so
            // the form keeps in view what it showed.
            if (event->type() == QEvent::ShowToParent)
                growToContent();
        }
        return QDialog::eventFilter(watched, event);
    }
    if (watched == body_ && event->type() == QEvent::LayoutRequest && isVisible()) {
        // Content that appeared (a field, a refusal under one) is shown by a taller dialog while
        // there is room; the body scrolls once there is none.
        QMetaObject::invokeMethod(this, &FormDialog::growToContent, Qt::QueuedConnection);
        return QDialog::eventFilter(watched, event);
    }
    if (event->type() == QEvent::ShowToParent || event->type() == QEvent::HideToParent) {
        auto* widget = static_cast<QWidget*>(watched);
        if (QLayout* row = spacedRows_.value(widget))
            form().setRowVisible(row, !widget->isHidden());
    }
    return QDialog::eventFilter(watched, event);
}

void FormDialog::addRow(QLayout* layout)
{
    QBoxLayout* row = spacedRow();
    row->addLayout(layout);
    form().addRow(row);
}

void FormDialog::setBodyWidth(int width)
{
    body_->setFixedWidth(width);
    limitHeading(width);
}

void FormDialog::setBodyHeight(int preferred)
{
    static_cast<FormBody*>(body_)->setPreferredHeight(preferred);
}

QSize FormDialog::room() const
{
    // The window the dialog belongs to, past any dialog that opened this one: the main window. A
    // dialog with none keeps to its screen. Either way the dialog's own title bar must fit on the
    // screen: one as tall as a main window that fills the screen would put its buttons below it.
    const QWidget* window = parentWidget() ? parentWidget()->window() : nullptr;
    while (window && qobject_cast<const QDialog*>(window) && window->parentWidget())
        window = window->parentWidget()->window();
    const QWidget& onScreenOf = parentWidget() ? *parentWidget() : static_cast<const QWidget&>(*this);
    const QRect screen = windowRoomOf(onScreenOf);
    const QSize onScreen = screen.isEmpty() ? QSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX) : screen.size();
    if (window && window->isVisible() && !qobject_cast<const QDialog*>(window))
        return window->size().boundedTo(onScreen);
    return onScreen;
}

QSize FormDialog::bodyRoom(int bodyWidth) const
{
    const QSize whole = room();
    const QMargins margins = frame_->contentsMargins();
    const int width = whole.width() - margins.left() - margins.right();
    int height = whole.height() - margins.top() - margins.bottom();
    const int shownWidth = std::min(bodyWidth, width);
    for (QWidget* part :
         {static_cast<QWidget*>(heading_), static_cast<QWidget*>(messageBar_), static_cast<QWidget*>(buttons_)}) {
        if (!part || part->isHidden())
            continue;
        const int partHeight = part->hasHeightForWidth()
                                   ? part->heightForWidth(std::min(shownWidth, part->maximumWidth()))
                                   : part->sizeHint().height();
        height -= frame_->spacing() + std::max(partHeight, part->minimumSizeHint().height());
    }
    return {std::max(width, 0), std::max(height, 0)};
}

void FormDialog::growToContent()
{
    if (!isVisible())
        return;
    scroll_->updateGeometry();
    layout()->activate();
    const QSize wanted = sizeHint().boundedTo(maximumSize());
    const QSize grown = size().expandedTo(wanted).boundedTo(room().expandedTo(minimumSize()));
    if (grown != size())
        resize(grown);
}

void FormDialog::resizeEvent(QResizeEvent* event)
{
    QDialog::resizeEvent(event);
    // However it grew (to its content, or by its layout to a new least size), the dialog grew
    // downwards from where it showed. Once the window manager has framed the new size.
    if (isVisible())
        QMetaObject::invokeMethod(
            this, [this] { keepOnScreen(*this); }, Qt::QueuedConnection);
}

void FormDialog::setVisible(bool visible)
{
    // The first showing takes the size the content asks for, up to the room there is. (Qt's own
    // first size stops at two thirds of the screen.)
    if (visible && !isVisible() && !testAttribute(Qt::WA_Resized) &&
        layout()->sizeConstraint() != QLayout::SetFixedSize) {
        layout()->activate();
        resize(sizeHint().boundedTo(room()).expandedTo(minimumSize()).boundedTo(maximumSize()));
    }
    QDialog::setVisible(visible);
}

void FormDialog::limitHeading(int width)
{
    headingWidth_ = width;
    if (heading_)
        heading_->setMaximumWidth(width);
}

void FormDialog::addButtons(const QString& primaryText, const QString& primaryName, const QString& cancelText)
{
    // Made whole before the box takes them: the style sheet reads the button kind when it polishes.
    cancel_ = new QPushButton(cancelText.isEmpty() ? tr("Cancel") : cancelText, buttons_);
    cancel_->setObjectName(QStringLiteral("cancelButton"));
    cancel_->setProperty(AppTheme::kButtonStyleProperty, QLatin1String(AppTheme::kOutlinedButton));
    cancel_->setAutoDefault(false);
    primary_ = new BusyButton(primaryText, buttons_);
    primary_->setObjectName(primaryName);
    buttons_->addButton(cancel_, QDialogButtonBox::RejectRole);
    buttons_->addButton(primary_, QDialogButtonBox::AcceptRole);
    primary_->setDefault(true);
    setButtonGap(frame_->spacing());
    buttons_->show();
    connect(cancel_, &QPushButton::clicked, this, &QDialog::reject);
    connect(primary_, &QPushButton::clicked, this, [this] {
        if (!isBusy())
            save();
    });
}

void FormDialog::setButtonGap(int gap)
{
    buttons_->layout()->setSpacing(gap);
}

void FormDialog::save()
{
    accept();
}

void FormDialog::refuse(const QString& text, QWidget& field, MessageBar::Tone tone)
{
    holdRefusal(text, &field, tone, true);
}

void FormDialog::refuseForm(const QString& text, MessageBar::Tone tone)
{
    holdRefusal(text, nullptr, tone, false);
}

void FormDialog::holdRefusal(const QString& text, QWidget* atFault, MessageBar::Tone tone, bool fieldsFault)
{
    messageBar_->showMessage(text, tone);
    const TextTone lineTone = tone == MessageBar::Tone::Error ? TextTone::Danger : TextTone::Warning;
    refusal_->hold(text, atFault, fieldsFault ? std::optional(lineTone) : std::nullopt);
    if (!atFault)
        return;
    // A busy form is disabled: the field takes the focus once the form is usable again.
    if (isBusy())
        focusAfterBusy_ = atFault;
    else
        atFault->setFocus(Qt::OtherFocusReason);
}

void FormDialog::tell(const QString& text, MessageBar::Tone tone)
{
    if (tone == MessageBar::Tone::Warning || tone == MessageBar::Tone::Error) {
        // A failed write is no one field's fault: the first field takes the focus, and the bar
        // alone says why.
        holdRefusal(text, fieldAtFault(), tone, false);
        return;
    }
    messageBar_->showMessage(text, tone);
}

QWidget* FormDialog::fieldAtFault() const
{
    // The body's fields in Tab order, as it is when the form is usable (it may be busy now).
    for (QWidget* each = body_->nextInFocusChain(); each && each != body_; each = each->nextInFocusChain()) {
        if (!body_->isAncestorOf(each) || each->focusProxy() || !(each->focusPolicy() & Qt::TabFocus))
            continue;
        if (each->isVisibleTo(body_) && each->isEnabledTo(body_))
            return each;
    }
    return nullptr;
}

void FormDialog::setBusy(bool busy)
{
    if (busy)
        runner_->begin();
    else
        runner_->finish();
}

void FormDialog::showBusy(bool busy)
{
    // The focus waits on the primary button, named and read as working: disabled, a field or
    // "Cancel" would hand it on to the next control or drop it.
    QWidget* focused = QApplication::focusWidget();
    if (busy && primary_ && focused && focused != primary_ && isAncestorOf(focused))
        primary_->setFocus(Qt::OtherFocusReason);
    body_->setEnabled(!busy);
    if (primary_)
        primary_->setBusy(busy);
    if (cancel_)
        cancel_->setEnabled(!busy);
    if (!busy && focusAfterBusy_) {
        focusAfterBusy_->setFocus(Qt::OtherFocusReason);
        focusAfterBusy_.clear();
    }
}

}  // namespace virav
