#pragma once

#include <QDate>
#include <QDateTime>

namespace virav {

// A span of local time with both ends included, to the second: a month runs from its first day at
// 00:00:00 to its last day at 23:59:59, so a record stamped at 23:59:59 is in and one stamped at
// 00:00:00 of the next day is out.
struct DateWindow {
    QDateTime start;
    QDateTime end;

    // The first day of day's month to the last day of that month.
    static DateWindow month(QDate day);
    // The month `months` after day's month (negative: before), crossing years as the calendar does.
    static DateWindow monthShifted(QDate day, int months);
    // 1 January to 31 December.
    static DateWindow year(int year);
    // From the first day of `first`'s month to the last day of `last`'s month.
    static DateWindow months(QDate first, QDate last);

    qint64 startSecs() const { return start.toSecsSinceEpoch(); }
    qint64 endSecs() const { return end.toSecsSinceEpoch(); }
    bool contains(const QDateTime& when) const { return when >= start && when <= end; }

    bool operator==(const DateWindow&) const = default;
};

}  // namespace virav
