#include "features/common/focus_in_view.h"

#include <QApplication>
#include <QScrollArea>
#include <QScrollBar>

namespace virav {
namespace {

// Room left beside the control, so that what follows it shows that there is more.
constexpr int kViewMargin = 24;

// Moves bar the least that brings [start, end] into the view of the given length: whole with its
// margins when there is room, whole without them when not, and else from its start.
// QScrollArea::ensureWidgetVisible brings only a control's text cursor or current item into view,
// which for a table is one cell: the rows around it would stay out of sight.
void bringIntoView(QScrollBar& bar, int start, int end, int viewStart, int viewLength)
{
    const int viewEnd = viewStart + viewLength;
    if (start >= viewStart && end <= viewEnd)
        return;
    const int length = end - start;
    if (length + 2 * kViewMargin <= viewLength)
        bar.setValue(end > viewEnd ? end + kViewMargin - viewLength : start - kViewMargin);
    else if (length <= viewLength)
        bar.setValue(start - (viewLength - length) / 2);
    else
        bar.setValue(start);
}

void bringIntoView(QScrollArea& area, const QWidget& control)
{
    const QRect rect(control.mapTo(area.widget(), QPoint(0, 0)), control.size());
    const QRect visible(-area.widget()->pos(), area.viewport()->size());
    bringIntoView(*area.horizontalScrollBar(), rect.left(), rect.left() + rect.width(), visible.left(),
                  visible.width());
    bringIntoView(*area.verticalScrollBar(), rect.top(), rect.top() + rect.height(), visible.top(), visible.height());
}

}  // namespace

FocusInView::FocusInView(QWidget& area) : QObject(&area), area_(&area)
{
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) { follow(now); });
}

void FocusInView::follow(QWidget* focused)
{
    if (!focused || !area_ || !area_->isAncestorOf(focused))
        return;
    // A click lands on what is in sight; scrolling under the pointer would move the press onto
    // another row before its release.
    if (QGuiApplication::mouseButtons() != Qt::NoButton)
        return;
    // From the control outwards: an inner area first scrolls the control into its own view, so the
    // outer one then sees where it really stands.
    for (QWidget* each = focused->parentWidget(); each; each = each->parentWidget()) {
        auto* scroll = qobject_cast<QScrollArea*>(each);
        if (scroll && scroll->widget() && scroll->widget()->isAncestorOf(focused))
            bringIntoView(*scroll, *focused);
        if (each == area_)
            break;
    }
}

}  // namespace virav
