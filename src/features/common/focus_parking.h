#pragma once

class QWidget;

namespace virav {

// Disables or enables a control without sending the keyboard focus elsewhere. Qt hands the focus
// of a control being disabled to the next one in the tab chain, which may be "Sign out": a key
// pressed during a save would then press that. While the control is disabled its focus waits on
// the control's parent, and it comes back when the control is enabled again, unless the user has
// moved it meanwhile.
void setEnabledKeepingFocus(QWidget& control, bool enabled);

}  // namespace virav
