#pragma once

#include <QtGlobal>

namespace virav {

// Today's contact attempts and how they went.
struct TodaySegregation {
    qint64 contacts = 0;
    qint64 connected = 0;
    qint64 unconnected = 0;
    qint64 rpc = 0;
    qint64 tpc = 0;
    qint64 ptp = 0;

    bool operator==(const TodaySegregation&) const = default;
};

}  // namespace virav
