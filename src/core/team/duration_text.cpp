#include "core/team/duration_text.h"

namespace virav {

QString durationText(qint64 seconds)
{
    const bool negative = seconds < 0;
    // Whole minutes truncate toward zero, so -90 s is "-0h 1m" rather than "-0h 2m".
    const qint64 minutes = (negative ? -seconds : seconds) / 60;
    return QStringLiteral("%1%2h %3m")
        .arg(negative && minutes > 0 ? QStringLiteral("-") : QString())
        .arg(minutes / 60)
        .arg(minutes % 60);
}

}  // namespace virav
