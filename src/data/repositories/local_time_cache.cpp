#include "data/repositories/local_time_cache.h"

namespace virav {

QDateTime LocalTimeCache::at(qint64 secondsSinceEpoch)
{
    const qint64 hour = secondsSinceEpoch >= 0 ? secondsSinceEpoch / 3600 : (secondsSinceEpoch - 3599) / 3600;
    auto found = offsets_.constFind(hour);
    if (found == offsets_.constEnd()) {
        const int first = QDateTime::fromSecsSinceEpoch(hour * 3600).offsetFromUtc();
        const int last = QDateTime::fromSecsSinceEpoch(hour * 3600 + 3599).offsetFromUtc();
        found = offsets_.insert(hour, first == last ? first : kMixedHour);
    }
    if (*found == kMixedHour)
        return QDateTime::fromSecsSinceEpoch(secondsSinceEpoch);
    return QDateTime::fromSecsSinceEpoch(secondsSinceEpoch, Qt::OffsetFromUTC, *found);
}

}  // namespace virav
