/*
 * Finds a calendar's previous- and next-month buttons by the object names the toolkit gives them,
 * and sets on each a chevron drawn in the theme's surface colour and a translated name used as
 * both accessible name and tooltip. Either button that cannot be found is skipped without error.
 */
#include "features/common/month_arrows.h"

#include "core/theme/app_theme.h"
#include "features/common/line_icons.h"

#include <QCalendarWidget>
#include <QCoreApplication>
#include <QToolButton>

namespace virav {
namespace {

constexpr int kArrowSize = 18;

void themeArrow(QCalendarWidget& calendar, const char* name, LineIcon icon, const QString& text)
{
    // The toolkit names its navigation buttons; a calendar without them has nothing to theme.
    auto* button = calendar.findChild<QToolButton*>(QLatin1String(name));
    if (!button)
        return;
    button->setIcon(lineIcon(icon, QColor::fromRgba(AppTheme::light().surface), kArrowSize));
    button->setIconSize(QSize(kArrowSize, kArrowSize));
    button->setAccessibleName(text);
    button->setToolTip(text);
}

}  // namespace

void themeMonthArrows(QCalendarWidget& calendar)
{
    // Both names share the translation context "MonthArrows", so translators see them together.
    themeArrow(calendar, "qt_calendar_prevmonth", LineIcon::ChevronLeft,
               QCoreApplication::translate("MonthArrows", "Previous month"));
    themeArrow(calendar, "qt_calendar_nextmonth", LineIcon::ChevronRight,
               QCoreApplication::translate("MonthArrows", "Next month"));
}

}  // namespace virav
