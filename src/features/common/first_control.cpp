#include "features/common/first_control.h"

#include <QScrollArea>
#include <QWidget>

namespace virav {

QWidget* firstControl(const QWidget& area)
{
    for (QWidget* each = area.nextInFocusChain(); each && each != &area; each = each->nextInFocusChain()) {
        // A scrolling page takes the focus only to scroll; the controls it holds come next.
        const bool page = qobject_cast<const QScrollArea*>(each) != nullptr;
        if (!page && area.isAncestorOf(each) && (each->focusPolicy() & Qt::TabFocus) && !each->focusProxy() &&
            each->isEnabled() && each->isVisibleTo(&area))
            return each;
    }
    return nullptr;
}

}  // namespace virav
