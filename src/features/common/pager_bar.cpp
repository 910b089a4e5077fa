#include "features/common/pager_bar.h"

#include "core/theme/app_theme.h"
#include "features/common/announcement.h"
#include "features/common/line_icons.h"
#include "features/common/theme_roles.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>

#include <algorithm>

namespace virav {
namespace {

QToolButton* pageButton(LineIcon icon, const QString& name, const QString& objectName, QWidget* parent)
{
    auto* button = new QToolButton(parent);
    button->setObjectName(objectName);
    button->setIcon(lineIcon(icon, QColor::fromRgba(AppTheme::light().primary), 20));
    button->setToolTip(name);
    button->setAccessibleName(name);
    button->setAutoRaise(true);
    return button;
}

// The width text can take with other numbers of as many digits: each digit as the widest one.
int roomForDigitsOf(const QString& text, const QFontMetrics& metrics)
{
    QChar widest = u'0';
    for (char16_t digit = u'1'; digit <= u'9'; ++digit) {
        if (metrics.horizontalAdvance(QChar(digit)) > metrics.horizontalAdvance(widest))
            widest = QChar(digit);
    }
    QString shape = text;
    for (QChar& each : shape) {
        if (each.isDigit())
            each = widest;
    }
    // A pixel of slack: advances are rounded.
    return metrics.horizontalAdvance(shape) + 1;
}

// How long the numbers must stand before they are told: the rows of a new page and the count of
// a new query come one after the other.
constexpr int kSettlingMs = 300;

}  // namespace

PagerBar::PagerBar(QWidget* parent)
    : QWidget(parent),
      row_(new QWidget(this)),
      showing_(new QLabel(row_)),
      pageLabel_(new QLabel(row_)),
      previous_(pageButton(LineIcon::ChevronLeft, tr("Previous page"), QStringLiteral("previousPage"), row_)),
      next_(pageButton(LineIcon::ChevronRight, tr("Next page"), QStringLiteral("nextPage"), row_))
{
    showing_->setObjectName(QStringLiteral("showing"));
    readAsAlert(*showing_);
    setTextRole(*showing_, TextRole::Caption);
    setTextTone(*showing_, TextTone::Hint);
    pageLabel_->setObjectName(QStringLiteral("pageText"));
    setTextRole(*pageLabel_, TextRole::CaptionStrong);
    setTextTone(*pageLabel_, TextTone::Ink);
    pageLabel_->setAlignment(Qt::AlignCenter);
    auto* layout = new QHBoxLayout(row_);
    setLayoutMargins(*layout, Space::None);
    layout->addWidget(showing_, 1);
    layout->addWidget(previous_);
    layout->addWidget(pageLabel_);
    layout->addWidget(next_);
    connect(previous_, &QToolButton::clicked, this, [this] { emit pageRequested(window_.page - 1); });
    connect(next_, &QToolButton::clicked, this, [this] { emit pageRequested(window_.page + 1); });
    settling_.setSingleShot(true);
    settling_.setInterval(kSettlingMs);
    connect(&settling_, &QTimer::timeout, this, &PagerBar::tell);
    setWindow(PageWindow{});
    told_ = showing_->accessibleName();
}

void PagerBar::setSuffix(const QString& suffix)
{
    suffix_ = suffix;
    setWindow(window_);
}

void PagerBar::setWindow(const PageWindow& window)
{
    window_ = window;
    showing_->setText(window.showingText() + suffix_);
    pageLabel_->setText(window.pageText());
    // Read as one line: the count and the page (the suffix is a hint for the eye).
    showing_->setAccessibleName(tr("%1, %2").arg(window.showingText(), window.pageText()));
    settling_.start();
    keepRoomForEveryPage();
    previous_->setEnabled(window.hasPrevious());
    next_->setEnabled(window.hasNext());
}

void PagerBar::tell()
{
    const QString said = showing_->accessibleName();
    // A hidden bar says nothing, and tells the numbers when they next change while it shows.
    if (said == told_ || !showing_->isVisible())
        return;
    told_ = said;
    announce(*showing_);
}

QSize PagerBar::sizeHint() const
{
    return {row_->minimumSizeHint().width(), row_->sizeHint().height()};
}

QSize PagerBar::minimumSizeHint() const
{
    return row_->minimumSizeHint();
}

// The texts get the width of the last page's, so turning a page widens or narrows nothing.
void PagerBar::keepRoomForEveryPage()
{
    const qint64 lastPage = window_.pages() - 1;
    const PageWindow last{.page = lastPage,
                          .rows = std::max<qint64>(0, window_.total - lastPage * window_.pageSize),
                          .total = window_.total,
                          .pageSize = window_.pageSize};
    showing_->setMinimumWidth(roomForDigitsOf(last.showingText() + suffix_, showing_->fontMetrics()));
    pageLabel_->setMinimumWidth(roomForDigitsOf(last.pageText(), pageLabel_->fontMetrics()));
}

bool PagerBar::event(QEvent* event)
{
    // A label whose text changes asks its layout to lay it out again, and each layout asks the
    // widget above it, up to the window, which lays out the whole screen again for a page change.
    // The row stops that here: the bar asks further only when its own size hints change, with the
    // texts' room (a font set by the style, another total).
    // A bar that appears is read out as it shows, its count and page with it: the same numbers are
    // not told once more when they settle.
    if (event->type() == QEvent::Show)
        told_ = showing_->accessibleName();
    if (event->type() == QEvent::LayoutRequest) {
        keepRoomForEveryPage();
        if (sizeHint() != shownHint_ || minimumSizeHint() != shownLeast_) {
            shownHint_ = sizeHint();
            shownLeast_ = minimumSizeHint();
            updateGeometry();
        }
    }
    return QWidget::event(event);
}

void PagerBar::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    row_->setGeometry(rect());
}

}  // namespace virav
