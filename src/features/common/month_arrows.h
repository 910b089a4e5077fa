#pragma once

class QCalendarWidget;

namespace virav {

// Gives a calendar's previous- and next-month buttons the theme's arrows and names a screen reader
// reads: the toolkit's own are coloured pictures that clash with the navy bar and are read as
// nothing at all.
void themeMonthArrows(QCalendarWidget& calendar);

}  // namespace virav
