#include "features/common/first_control.h"

#include <QWidget>

namespace virav {

QWidget* firstControl(const QWidget& area)
{
    for (QWidget* each = area.nextInFocusChain(); each && each != &area; each = each->nextInFocusChain()) {
        if (area.isAncestorOf(each) && (each->focusPolicy() & Qt::TabFocus) && !each->focusProxy() &&
            each->isEnabled() && each->isVisibleTo(&area))
            return each;
    }
    return nullptr;
}

}  // namespace virav
