#pragma once

#include <QDateTime>
#include <QHash>

namespace virav {

// Turns stored Unix seconds into local date-times for one long read. The operating system's
// local-time conversion costs microseconds a call, which a list of tens of thousands of rows pays
// several times a row; the offset from UTC is looked up once per day instead (a year of daily
// time cards meets a few hundred days) and reused for every time in that day. A day whose offset
// changes inside it (a daylight-saving switch) is looked up hour by hour, and an hour that
// changes inside it is converted time by time. The times made this way carry their offset rather
// than the local-time tag; they compare, hash and display as the same instants.
class LocalTimeCache {
public:
    QDateTime at(qint64 secondsSinceEpoch);

private:
    static constexpr int kMixed = 1 << 30;  // no offset is this large
    static int offsetAcross(qint64 from, qint64 length);

    QHash<qint64, int> days_;
    QHash<qint64, int> hours_;
};

}  // namespace virav
