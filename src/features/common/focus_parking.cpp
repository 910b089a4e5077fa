#include "features/common/focus_parking.h"

#include <QVariant>
#include <QWidget>

namespace virav {
namespace {

constexpr char kParkedFocus[] = "viravParkedFocus";

}  // namespace

void setEnabledKeepingFocus(QWidget& control, bool enabled)
{
    QWidget* parent = control.parentWidget();
    if (!enabled && parent && control.hasFocus()) {
        control.setProperty(kParkedFocus, true);
        parent->setFocus(Qt::OtherFocusReason);
    }
    control.setEnabled(enabled);
    if (enabled && control.property(kParkedFocus).toBool()) {
        control.setProperty(kParkedFocus, false);
        if (parent && parent->hasFocus())
            control.setFocus(Qt::OtherFocusReason);
    }
}

}  // namespace virav
