/*
 * Builds month and year windows from calendar dates; month and monthShifted both reduce to months,
 * which snaps its ends to the first and last day of their months.
 */
#include "core/finance/date_window.h"

#include <QTime>

namespace virav {
namespace {

QDateTime dateWindowDayStart(QDate day)
{
    return QDateTime(day, QTime(0, 0));
}

QDateTime dateWindowDayEnd(QDate day)
{
    return QDateTime(day, QTime(23, 59, 59));
}

QDate dateWindowFirstOfMonth(QDate day)
{
    return QDate(day.year(), day.month(), 1);
}

}  // namespace

DateWindow DateWindow::month(QDate day)
{
    return months(day, day);
}

DateWindow DateWindow::monthShifted(QDate day, int months)
{
    return month(dateWindowFirstOfMonth(day).addMonths(months));
}

DateWindow DateWindow::year(int year)
{
    return {dateWindowDayStart(QDate(year, 1, 1)), dateWindowDayEnd(QDate(year, 12, 31))};
}

DateWindow DateWindow::months(QDate first, QDate last)
{
    const QDate lastFirst = dateWindowFirstOfMonth(last);
    // The last day is the first plus daysInMonth - 1: in a leap February, 1 February plus 28 days
    // is the 29th.
    return {dateWindowDayStart(dateWindowFirstOfMonth(first)),
            dateWindowDayEnd(lastFirst.addDays(lastFirst.daysInMonth() - 1))};
}

}  // namespace virav
