#pragma once

class QAccessibleInterface;
class QTabBar;

namespace virav {

// A tab bar as assistive technology reads it: a list of tabs, the current one selected, and
// focused only while the tab bar itself has the focus. Qt's own reading marks the current tab
// focused at all times, so a screen reader would find the focus on a tab ("Details") long after
// the user moved on. Installed by readFocusOnTheControlOnly (focus_reading.h).
QAccessibleInterface* tabBarReading(QTabBar* tabBar);

}  // namespace virav
