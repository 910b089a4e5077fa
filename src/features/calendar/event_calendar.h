#pragma once

#include "core/finance/calendar_event.h"
#include "features/common/calendar_reading.h"

#include <QCalendarWidget>

namespace virav {

// The month grid of the calendar page: whole weeks from Sunday, the neighbouring months' days in
// grey, today on a gold circle, the selected day on a navy one, and under each day's number up to
// four dots in the colours of its first events. Each day with events says what they are in its
// tooltip. Assistive technology reads each day as its date and how many events it holds, with the
// events as its description.
class EventCalendar : public QCalendarWidget {
    Q_OBJECT

public:
    explicit EventCalendar(QWidget* parent = nullptr);

    void setToday(QDate today);
    void setDays(const CalendarDays& days);
    const CalendarDays& days() const { return days_; }
    // What a day says of itself: its date and, when it has any, its shown events.
    QString dayText(QDate day) const;
    // What a day says to assistive technology: its date and its number of events ("no events"),
    // then the events themselves.
    DayWords dayWords(QDate day) const;

protected:
    void paintCell(QPainter* painter, const QRect& rect, QDate date) const override;

private:
    void describeDays();
    QString describedDay(QDate day, const QStringList& lines) const;
    QString describedDay(QDate day, qsizetype count, const QString& joinedLines) const;

    CalendarDays days_;
    QDate today_;
    QList<QDate> described_;
};

}  // namespace virav
