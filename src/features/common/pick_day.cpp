/*
 * Derives the day ranges a date picker offers from a moment, turning second offsets into local
 * calendar days, and runs the picker through the container's date picker seam. pickDay keeps the
 * opening day inside the range, then passes the picked day on as local midnight once the picker's
 * future completes.
 */
#include "features/common/pick_day.h"

#include "core/state/hand_over.h"
#include "core/state/provider_container.h"
#include "features/common/date_pickers.h"

#include <QWidget>

namespace virav {
namespace {

constexpr qint64 kDaySeconds = 86400;
constexpr qint64 kYearSeconds = 365 * kDaySeconds;
constexpr qint64 kVisitWindowSeconds = 180 * kDaySeconds;

QDate localDay(const QDateTime& moment)
{
    return moment.toLocalTime().date();
}

}  // namespace

DayLimits DayLimits::aroundToday(const QDateTime& now)
{
    return {localDay(now), localDay(now.addSecs(-kDaySeconds)), localDay(now.addSecs(kYearSeconds))};
}

DayLimits DayLimits::visitSchedule(const QDateTime& now)
{
    return {localDay(now), localDay(now), localDay(now.addSecs(kVisitWindowSeconds))};
}

void pickDay(state::ProviderContainer& container, QWidget* parent, const DayLimits& limits,
             std::function<void(const QDateTime& day)> chosen)
{
    // std::clamp expects earliest not after latest, which both builders give (e.g. yesterday to a
    // year on); an opening day outside the range moves to the nearer end.
    const QDate initial = std::clamp(limits.initial, limits.earliest, limits.latest);
    handOver(container.read(datePickersProvider)->pickDate(parent, initial, limits.earliest, limits.latest))
        .then(parent, [chosen = std::move(chosen)](const std::optional<QDate>& day) {
            if (day)
                chosen(QDateTime(*day, QTime(0, 0)));
        });
}

}  // namespace virav
