#pragma once

#include <QDateTime>
#include <QHash>

namespace virav {

// Turns stored Unix seconds into local date-times for one long read. The operating system's
// local-time conversion costs microseconds a call, which a list of tens of thousands of rows pays
// several times a row; the offset from UTC is looked up once per hour instead and reused for
// every time in that hour. An hour whose offset changes inside it (a daylight-saving switch) is
// converted time by time. The times made this way carry their offset rather than the local-time
// tag; they compare, hash and display as the same instants.
class LocalTimeCache {
public:
    QDateTime at(qint64 secondsSinceEpoch);

private:
    static constexpr int kMixedHour = 1 << 30;  // no offset is this large
    QHash<qint64, int> offsets_;
};

}  // namespace virav
