#pragma once

#include <QDate>
#include <QDateTime>

#include <functional>

class QWidget;

namespace virav::state {
class ProviderContainer;
}  // namespace virav::state

namespace virav {

// The days a date picker offers and the one it opens at.
struct DayLimits {
    QDate initial;
    QDate earliest;
    QDate latest;

    // Yesterday to 365 days ahead, opening at today: promises, follow-ups, first due dates.
    static DayLimits aroundToday(const QDateTime& now);
    // Today to 180 days ahead, opening at today: scheduled visits.
    static DayLimits visitSchedule(const QDateTime& now);
};

// Asks the date picker seam for a day within the limits (the opening day kept inside them) and
// hands the chosen day's local midnight to chosen; nothing when the user cancels or parent is gone.
void pickDay(state::ProviderContainer& container, QWidget* parent, const DayLimits& limits,
             std::function<void(const QDateTime& day)> chosen);

}  // namespace virav
