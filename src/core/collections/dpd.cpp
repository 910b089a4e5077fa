/*
 * Names the days-past-due buckets and maps a day count to its bucket by rounding up to the next
 * multiple of 30, with anything beyond 150 days capped at "180".
 */
#include "core/collections/dpd.h"

namespace virav {

const QStringList& Dpd::codes()
{
    static const QStringList codes{kCurrent,
                                   QStringLiteral("30"),
                                   QStringLiteral("60"),
                                   QStringLiteral("90"),
                                   QStringLiteral("120"),
                                   QStringLiteral("150"),
                                   QStringLiteral("180")};
    return codes;
}

QString Dpd::label(QStringView code)
{
    if (code == kCurrent)
        return QStringLiteral("Current");
    return code.toString() + QStringLiteral(" DPD");
}

QString Dpd::bucketFor(qint64 daysPastDue)
{
    if (daysPastDue <= 0)
        return kCurrent;
    // Any count of 151 days or more lands in "180", the last listed code, however large the count
    // is.
    if (daysPastDue > 150)
        return QStringLiteral("180");
    // 1..30 -> 30, 31..60 -> 60, ..., 121..150 -> 150
    const qint64 upperEdge = (daysPastDue + 29) / 30 * 30;
    return QString::number(upperEdge);
}

}  // namespace virav
