#pragma once

#include <QString>

namespace virav {

// A worked time as "<hours>h <minutes>m": whole hours, then the whole minutes past the hour
// (0 to 59), no leading zeros; 95 minutes read "1h 35m". A negative time keeps its sign in front
// ("-1h 35m"), so a card entered backwards is visible as such rather than read as a short one.
QString durationText(qint64 seconds);

}  // namespace virav
