#include "features/common/focus_in_view.h"

#include <QApplication>
#include <QScrollArea>

namespace virav {
namespace {

// Room left beside the control, so that what follows it shows that there is more.
constexpr int kMargin = 24;

}  // namespace

FocusInView::FocusInView(QWidget& area) : QObject(&area), area_(&area)
{
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) { follow(now); });
}

void FocusInView::follow(QWidget* focused)
{
    if (!focused || !area_ || !area_->isAncestorOf(focused))
        return;
    // From the control outwards: an inner area first scrolls the control into its own view, so the
    // outer one then sees where it really stands.
    for (QWidget* each = focused->parentWidget(); each; each = each->parentWidget()) {
        auto* scroll = qobject_cast<QScrollArea*>(each);
        if (scroll && scroll->widget() && scroll->widget()->isAncestorOf(focused))
            scroll->ensureWidgetVisible(focused, kMargin, kMargin);
        if (each == area_)
            break;
    }
}

}  // namespace virav
