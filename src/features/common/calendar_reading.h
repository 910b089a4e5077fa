#pragma once

#include <QDate>
#include <QString>

#include <functional>

class QCalendarWidget;

namespace virav {

// What a day of a month grid says to assistive technology: its name (the whole date, and whatever
// else matters at a glance) and a longer description.
struct DayWords {
    QString name;
    QString description = {};
};
using DayReading = std::function<DayWords(QDate)>;

// Lets a screen reader read a month grid day by day. Qt reads the grid that takes the focus as a
// nameless table whose cells say only their number ("17"): here the grid is called gridName and
// each day says what reading gives (by default its whole date in the calendar's locale), the
// weekday headings their whole names. Call it right after making the calendar, before anything
// asks for its reading.
void readDaysInFull(QCalendarWidget& calendar, const QString& gridName, DayReading reading = {});

// The grid of a calendar: the table view that takes the focus.
QWidget* calendarGrid(const QCalendarWidget& calendar);

}  // namespace virav
