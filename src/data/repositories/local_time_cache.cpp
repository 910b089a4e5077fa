/*
 * Turns seconds into local date-times by lazily filling two offset tables: at() uses the day's
 * offset, the hour's when the day's changes inside it, and a full local-time conversion only when
 * the hour's changes too.
 */
#include "data/repositories/local_time_cache.h"

namespace virav {
namespace {

qint64 localTimeBucket(qint64 seconds, qint64 length)
{
    // Rounds toward minus infinity, so times before the epoch fall in their own bucket: -1 with a
    // day's length gives (-1 - 86399) / 86400 = -1, not 0.
    return seconds >= 0 ? seconds / length : (seconds - (length - 1)) / length;
}

}  // namespace

int LocalTimeCache::offsetAcross(qint64 from, qint64 length)
{
    // Only the first and last second are compared, so a change that goes and comes back within the
    // span counts as one offset.
    const int first = QDateTime::fromSecsSinceEpoch(from).offsetFromUtc();
    const int last = QDateTime::fromSecsSinceEpoch(from + length - 1).offsetFromUtc();
    return first == last ? first : kMixed;
}

QDateTime LocalTimeCache::at(qint64 secondsSinceEpoch)
{
    constexpr qint64 kDay = 86400;
    constexpr qint64 kHour = 3600;
    const qint64 day = localTimeBucket(secondsSinceEpoch, kDay);
    auto dayOffset = days_.constFind(day);
    if (dayOffset == days_.constEnd())
        dayOffset = days_.insert(day, offsetAcross(day * kDay, kDay));
    int offset = *dayOffset;
    if (offset == kMixed) {
        const qint64 hour = localTimeBucket(secondsSinceEpoch, kHour);
        auto hourOffset = hours_.constFind(hour);
        if (hourOffset == hours_.constEnd())
            hourOffset = hours_.insert(hour, offsetAcross(hour * kHour, kHour));
        offset = *hourOffset;
    }
    // Only an hour whose offset changes inside it gets here.
    if (offset == kMixed)
        return QDateTime::fromSecsSinceEpoch(secondsSinceEpoch);
    return QDateTime::fromSecsSinceEpoch(secondsSinceEpoch, Qt::OffsetFromUTC, offset);
}

}  // namespace virav
