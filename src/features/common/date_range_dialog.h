#pragma once

#include "features/common/date_pickers.h"

#include <QDialog>

class QCalendarWidget;
class QLabel;

namespace virav {

// Two calendars side by side, the first day on the left and the last on the right, both held
// within the limits. The start never passes the end: moving the end before it takes the start along.
class DateRangeDialog : public QDialog {
    Q_OBJECT

public:
    DateRangeDialog(const DateRange& initial, const QDate& minimum, const QDate& maximum, QWidget* parent = nullptr);

    DateRange range() const;

private:
    void showRange();

    QCalendarWidget* start_;
    QCalendarWidget* end_;
    QLabel* summary_;
};

}  // namespace virav
