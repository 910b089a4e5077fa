#pragma once

#include "core/finance/date_window.h"

#include <QDate>
#include <QDateTime>
#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>
#include <vector>

namespace virav {

// One scheduled thing on the calendar.
struct CalendarEvent {
    QString type;  // "followup", "ptp", "visit", "arrangement" or "leave"
    QDateTime date;
    QString title;
    QString subtitle;
    std::optional<QString> accountUuid;  // none for leave
    std::optional<qint64> amountCents;

    bool operator==(const CalendarEvent&) const = default;
};

class CalendarEventType {
public:
    CalendarEventType() = delete;

    static inline const QString kFollowUp = QStringLiteral("followup");
    static inline const QString kPtp = QStringLiteral("ptp");
    static inline const QString kVisit = QStringLiteral("visit");
    static inline const QString kArrangement = QStringLiteral("arrangement");
    static inline const QString kLeave = QStringLiteral("leave");

    // The kinds in their fixed order (the chips' order, and the order events are gathered in).
    static const QStringList& codes();
    // A code without a label is shown as stored.
    static QString label(const QString& code);
};

// The span of events a calendar month loads: the first day of the month before to the last day of
// the month after, three whole months around the one shown.
DateWindow calendarSpan(QDate month);

// The events of a loaded span by calendar day, every kind included: made once per load, off the UI
// thread for a large span, and shared by every view of it whatever kinds are hidden. It keeps the
// list it was made from and only positions in it, so grouping tens of thousands of events copies
// none of them.
class CalendarDayGroups {
public:
    explicit CalendarDayGroups(const std::vector<CalendarEvent>& events);
    explicit CalendarDayGroups(std::shared_ptr<const std::vector<CalendarEvent>> events);

    struct Day {
        std::vector<quint32> positions;  // in the list, gathering order
        std::vector<quint32> byTime;     // in the list, by date, equal dates in gathering order
    };
    // The day's events, or nothing when it has none.
    const Day* day(QDate date) const;
    const CalendarEvent& event(quint32 position) const { return (*events_)[position]; }
    // The event's type, read without reaching into the event.
    const QString& kind(quint32 position) const { return kinds_[qsizetype(kindOf_[position])]; }
    // The event as its kind's label, " · " and its title.
    QStringView line(quint32 position) const
    {
        const qsizetype start = position == 0 ? 0 : lineEnds_[position - 1];
        return QStringView(lines_).sliced(start, lineEnds_[position] - start);
    }

private:
    std::shared_ptr<const std::vector<CalendarEvent>> events_;
    QStringList kinds_;            // each kind met, in the order met
    std::vector<quint32> kindOf_;  // per event of the list: its kind in kinds_
    // Every event's line, one after another in the list's order: a day's tooltip joins its lines
    // from this one text rather than from each event's title.
    QString lines_;
    std::vector<qsizetype> lineEnds_;  // per event of the list: where its line ends in lines_
    QHash<QDate, Day> days_;
};

// The events of a loaded span by calendar day, less the hidden kinds: what the grid marks and what
// the day list shows. Cheap to make over groups made before, so hiding a kind never groups again.
class CalendarDays {
public:
    static constexpr int kMaxDots = 4;

    CalendarDays() = default;
    CalendarDays(const std::vector<CalendarEvent>& events, const QSet<QString>& hiddenKinds);
    CalendarDays(std::shared_ptr<const CalendarDayGroups> groups, QSet<QString> hiddenKinds);

    // The day's shown events in gathering order (empty when none).
    std::vector<CalendarEvent> group(QDate day) const;
    // The day's shown events sorted by time, as the day list shows them.
    std::vector<CalendarEvent> dayList(QDate day) const;
    // The kinds of the day's first events in group order, at most kMaxDots: one dot each.
    QStringList dots(QDate day) const;
    // Each of dayList's events as its kind's label, " · " and its title, in the same order.
    QStringList dayLines(QDate day) const;
    // dayLines joined by separator and appended to text, without making each line on its own;
    // returns how many lines it appended.
    qsizetype appendDayLines(QDate day, QStringView separator, QString& text) const;

private:
    // Whether the kind of the event at position is shown; nothing is hashed while every kind is.
    bool shows(quint32 position) const { return hidden_.isEmpty() || !hidden_.contains(groups_->kind(position)); }

    std::shared_ptr<const CalendarDayGroups> groups_;
    QSet<QString> hidden_;
};

}  // namespace virav
