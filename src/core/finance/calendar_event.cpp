#include "core/finance/calendar_event.h"

#include <QCoreApplication>

#include <algorithm>

namespace virav {

const QStringList& CalendarEventType::codes()
{
    static const QStringList codes{kFollowUp, kPtp, kVisit, kArrangement, kLeave};
    return codes;
}

QString CalendarEventType::label(const QString& code)
{
    if (code == kFollowUp)
        return QCoreApplication::translate("CalendarEventType", "Follow-up");
    if (code == kPtp)
        return QCoreApplication::translate("CalendarEventType", "PTP");
    if (code == kVisit)
        return QCoreApplication::translate("CalendarEventType", "Field Visit");
    if (code == kArrangement)
        return QCoreApplication::translate("CalendarEventType", "Arrangement");
    if (code == kLeave)
        return QCoreApplication::translate("CalendarEventType", "Leave");
    return code;
}

DateWindow calendarSpan(QDate month)
{
    return DateWindow::months(month.addMonths(-1), month.addMonths(1));
}

CalendarDays::CalendarDays(const std::vector<CalendarEvent>& events, const QSet<QString>& hiddenKinds)
{
    for (const CalendarEvent& event : events) {
        if (!hiddenKinds.contains(event.type))
            days_[event.date.date()].push_back(event);
    }
}

std::vector<CalendarEvent> CalendarDays::group(QDate day) const
{
    return days_.value(day);
}

std::vector<CalendarEvent> CalendarDays::dayList(QDate day) const
{
    std::vector<CalendarEvent> list = group(day);
    std::stable_sort(list.begin(), list.end(),
                     [](const CalendarEvent& a, const CalendarEvent& b) { return a.date < b.date; });
    return list;
}

QStringList CalendarDays::dots(QDate day) const
{
    QStringList kinds;
    const auto found = days_.constFind(day);
    if (found == days_.cend())
        return kinds;
    for (const CalendarEvent& event : *found) {
        if (kinds.size() == kMaxDots)
            break;
        kinds << event.type;
    }
    return kinds;
}

}  // namespace virav
