#include "core/finance/calendar_event.h"

#include <QCoreApplication>

#include <algorithm>
#include <numeric>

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

CalendarDayGroups::CalendarDayGroups(const std::vector<CalendarEvent>& events)
{
    for (const CalendarEvent& event : events)
        days_[event.date.date()].events.push_back(event);
    for (Day& day : days_) {
        day.byTime.resize(day.events.size());
        std::iota(day.byTime.begin(), day.byTime.end(), quint32(0));
        const std::vector<CalendarEvent>& dayEvents = day.events;
        std::stable_sort(day.byTime.begin(), day.byTime.end(),
                         [&dayEvents](quint32 a, quint32 b) { return dayEvents[a].date < dayEvents[b].date; });
        day.lines.reserve(qsizetype(day.events.size()));
        for (const CalendarEvent& event : day.events)
            day.lines << CalendarEventType::label(event.type) + QStringLiteral(" \u00B7 ") + event.title;
    }
}

const CalendarDayGroups::Day* CalendarDayGroups::day(QDate date) const
{
    const auto found = days_.constFind(date);
    return found == days_.cend() ? nullptr : &*found;
}

CalendarDays::CalendarDays(const std::vector<CalendarEvent>& events, const QSet<QString>& hiddenKinds)
    : CalendarDays(std::make_shared<const CalendarDayGroups>(events), hiddenKinds)
{}

CalendarDays::CalendarDays(std::shared_ptr<const CalendarDayGroups> groups, QSet<QString> hiddenKinds)
    : groups_(std::move(groups)),
      hidden_(std::move(hiddenKinds))
{}

std::vector<CalendarEvent> CalendarDays::group(QDate day) const
{
    std::vector<CalendarEvent> shown;
    const CalendarDayGroups::Day* found = groups_ ? groups_->day(day) : nullptr;
    if (!found)
        return shown;
    for (const CalendarEvent& event : found->events) {
        if (!hidden_.contains(event.type))
            shown.push_back(event);
    }
    return shown;
}

std::vector<CalendarEvent> CalendarDays::dayList(QDate day) const
{
    std::vector<CalendarEvent> list;
    const CalendarDayGroups::Day* found = groups_ ? groups_->day(day) : nullptr;
    if (!found)
        return list;
    for (const quint32 position : found->byTime) {
        if (!hidden_.contains(found->events[position].type))
            list.push_back(found->events[position]);
    }
    return list;
}

QStringList CalendarDays::dots(QDate day) const
{
    QStringList kinds;
    const CalendarDayGroups::Day* found = groups_ ? groups_->day(day) : nullptr;
    if (!found)
        return kinds;
    for (const CalendarEvent& event : found->events) {
        if (kinds.size() == kMaxDots)
            break;
        if (!hidden_.contains(event.type))
            kinds << event.type;
    }
    return kinds;
}

QStringList CalendarDays::dayLines(QDate day) const
{
    QStringList lines;
    const CalendarDayGroups::Day* found = groups_ ? groups_->day(day) : nullptr;
    if (!found)
        return lines;
    for (const quint32 position : found->byTime) {
        if (!hidden_.contains(found->events[position].type))
            lines << found->lines[qsizetype(position)];
    }
    return lines;
}

}  // namespace virav
