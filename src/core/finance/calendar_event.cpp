/*
 * Groups a loaded span of calendar events by day once, then filters those groups by hidden kind
 * for each view. CalendarDayGroups holds the shared event list and, for each event, its kind index
 * and a prebuilt "label · title" line inside one long text. For each day it keeps positions in
 * gathering order and in time order. CalendarDays pairs shared groups with a set of hidden kinds
 * and answers grid and day-list queries by walking those positions and skipping hidden ones, so a
 * change of hidden kinds needs no regrouping.
 */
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
    // A code with no label comes back unchanged and untranslated.
    return code;
}

DateWindow calendarSpan(QDate month)
{
    return DateWindow::months(month.addMonths(-1), month.addMonths(1));
}

CalendarDayGroups::CalendarDayGroups(const std::vector<CalendarEvent>& events)
    : CalendarDayGroups(std::make_shared<const std::vector<CalendarEvent>>(events))
{}

CalendarDayGroups::CalendarDayGroups(std::shared_ptr<const std::vector<CalendarEvent>> events)
    : events_(std::move(events))
{
    const std::vector<CalendarEvent>& list = *events_;
    // The instants are taken once: comparing date-times while sorting converts both every time.
    std::vector<qint64> instants;
    instants.reserve(list.size());
    kindOf_.reserve(list.size());
    lineEnds_.reserve(list.size());
    // Each kind's events come together: its label is looked up, and translated, when the kind
    // changes rather than once per event.
    QHash<QString, quint32> kindIndex;
    QStringList prefixes;
    const QString* kind = nullptr;
    quint32 kindAt = 0;
    // Each kind's events come by date, so most follow one of their own day: the day is looked up
    // only when it changes.
    QDate date;
    std::vector<quint32>* positions = nullptr;
    // Each position gets one entry in kindOf_, lineEnds_ and instants, all pushed in this same
    // pass, so all three are indexed by it.
    for (quint32 position = 0; position < quint32(list.size()); ++position) {
        const CalendarEvent& event = list[position];
        const QDate eventDate = event.date.date();
        if (!positions || eventDate != date) {
            date = eventDate;
            // The pointer is refreshed on every change of date, which is also the only time days_
            // can grow, so a rehash never leaves it dangling.
            positions = &days_[date].positions;
        }
        positions->push_back(position);
        instants.push_back(event.date.toMSecsSinceEpoch());
        // Compared against the previous event's type string, pointed to in the list, so a hash
        // lookup is made only when the kind changes.
        if (!kind || event.type != *kind) {
            kind = &event.type;
            auto found = kindIndex.constFind(event.type);
            if (found == kindIndex.cend()) {
                found = kindIndex.insert(event.type, quint32(kinds_.size()));
                kinds_ << event.type;
                // The label is translated once per new kind and kept with its separator, so each
                // line below is that prefix plus the title.
                prefixes << CalendarEventType::label(event.type) + QStringLiteral(" \u00B7 ");
            }
            kindAt = *found;
        }
        kindOf_.push_back(kindAt);
        // The lines are laid end to end in one text, and lineEnds_ records where each ends; line()
        // slices from the previous end. Example: lines of 10 and 7 characters give ends 10 and 17,
        // and the second is sliced from 10 with length 7.
        lines_.append(prefixes[qsizetype(kindAt)]).append(event.title);
        lineEnds_.push_back(lines_.size());
    }
    std::vector<std::pair<qint64, quint32>> order;
    // byTime is built only after every position has been gathered into its day.
    for (Day& day : days_) {
        // Instant, then gathering position: sorted plainly, equal dates keep their gathering order.
        order.clear();
        for (const quint32 position : day.positions)
            order.emplace_back(instants[position], position);
        // The pairs sort by instant and then by position, so events at the same moment keep their
        // gathering order without a stable sort.
        std::sort(order.begin(), order.end());
        day.byTime.reserve(order.size());
        for (const auto& [instant, position] : order)
            day.byTime.push_back(position);
    }
}

const CalendarDayGroups::Day* CalendarDayGroups::day(QDate date) const
{
    const auto found = days_.constFind(date);
    // The pointer is into days_, which only the constructor fills, so it stays valid as long as
    // the groups do.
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
    // A default-made CalendarDays has no groups and answers empty for every day.
    const CalendarDayGroups::Day* found = groups_ ? groups_->day(day) : nullptr;
    if (!found)
        return shown;
    for (const quint32 position : found->positions) {
        if (shows(position))
            shown.push_back(groups_->event(position));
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
        if (shows(position))
            list.push_back(groups_->event(position));
    }
    return list;
}

QStringList CalendarDays::dots(QDate day) const
{
    QStringList kinds;
    const CalendarDayGroups::Day* found = groups_ ? groups_->day(day) : nullptr;
    if (!found)
        return kinds;
    for (const quint32 position : found->positions) {
        // Checked before adding, and hidden events do not count toward the limit. A kind appears
        // once per shown event, so two follow-ups give two dots.
        if (kinds.size() == kMaxDots)
            break;
        if (shows(position))
            kinds << groups_->kind(position);
    }
    return kinds;
}

QStringList CalendarDays::dayLines(QDate day) const
{
    QStringList lines;
    const CalendarDayGroups::Day* found = groups_ ? groups_->day(day) : nullptr;
    if (!found)
        return lines;
    // Reserves for every event of the day, hidden ones included, which is an upper bound.
    lines.reserve(qsizetype(found->byTime.size()));
    for (const quint32 position : found->byTime) {
        if (shows(position))
            lines << groups_->line(position).toString();
    }
    return lines;
}

qsizetype CalendarDays::appendDayLines(QDate day, QStringView separator, QString& text) const
{
    const CalendarDayGroups::Day* found = groups_ ? groups_->day(day) : nullptr;
    if (!found)
        return 0;
    qsizetype count = 0;
    for (const quint32 position : found->byTime) {
        if (!shows(position))
            continue;
        // The separator goes before every shown line but the first, so hidden leading events leave
        // no stray separator.
        if (count++ > 0)
            text.append(separator);
        // The slice of the shared text is appended directly, with no QString made per line.
        text.append(groups_->line(position));
    }
    return count;
}

}  // namespace virav
