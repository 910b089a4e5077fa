#include "core/platform/local_time_zone.h"

#include <QByteArray>
#include <QByteArrayList>
#include <QDateTime>
#include <QFileInfo>
#include <QTimeZone>
#include <QtGlobal>

#include <climits>
#include <ctime>
#include <vector>

namespace virav::platform {

#ifdef Q_OS_UNIX

namespace {

struct PinnedZoneReading {
    long offsetSeconds = 0;
    bool daylightTime = false;
    bool operator==(const PinnedZoneReading&) const = default;
};

// Month by month over two years, and either side of each change the zone makes in that time: two
// zones that disagree anywhere near the present disagree at one of these.
std::vector<std::time_t> pinnedZoneProbeInstants(const QTimeZone& zone)
{
    const QDateTime now = QDateTime::currentDateTimeUtc();
    const QDateTime from = now.addYears(-1);
    const QDateTime to = now.addYears(1);
    std::vector<std::time_t> instants;
    for (QDateTime at = from; at <= to; at = at.addMonths(1))
        instants.push_back(static_cast<std::time_t>(at.toSecsSinceEpoch()));
    for (const QTimeZone::OffsetData& change : zone.transitions(from, to)) {
        const auto at = static_cast<std::time_t>(change.atUtc.toSecsSinceEpoch());
        instants.push_back(at - 1);
        instants.push_back(at);
    }
    return instants;
}

// What the C library makes of the instants under the environment as it stands now.
std::vector<PinnedZoneReading> pinnedZoneLocalReadings(const std::vector<std::time_t>& instants)
{
    tzset();
    std::vector<PinnedZoneReading> readings;
    readings.reserve(instants.size());
    for (const std::time_t instant : instants) {
        std::tm parts{};
        if (localtime_r(&instant, &parts) == nullptr)
            readings.push_back({LONG_MIN, false});
        else
            readings.push_back({parts.tm_gmtoff, parts.tm_isdst > 0});
    }
    return readings;
}

// A zone id names a file under the zone folder; anything that could reach outside it is refused.
bool isPlainZoneId(const QByteArray& id)
{
    if (id.isEmpty() || id.startsWith('/') || id.contains(':'))
        return false;
    const QByteArrayList parts = id.split('/');
    return !parts.contains(QByteArray("..")) && !parts.contains(QByteArray("."));
}

bool hasLoadableZoneFile(const QByteArray& id)
{
    QString folder = qEnvironmentVariable("TZDIR");
    if (folder.isEmpty())
        folder = QStringLiteral("/usr/share/zoneinfo");
    return QFileInfo(folder + QLatin1Char('/') + QString::fromLatin1(id)).isFile();
}

}  // namespace

bool pinLocalTimeZone()
{
    if (!qEnvironmentVariableIsEmpty("TZ"))
        return false;
    const QByteArray id = QTimeZone::systemTimeZoneId();
    if (!isPlainZoneId(id) || !hasLoadableZoneFile(id))
        return false;
    const QTimeZone zone(id);
    if (!zone.isValid())
        return false;

    const bool wasSet = qEnvironmentVariableIsSet("TZ");
    const std::vector<std::time_t> instants = pinnedZoneProbeInstants(zone);
    const std::vector<PinnedZoneReading> before = pinnedZoneLocalReadings(instants);
    qputenv("TZ", id);
    if (pinnedZoneLocalReadings(instants) == before)
        return true;

    // The id Qt reports is not the zone the C library was using (a stale id, or an empty TZ that
    // the C library reads as UTC): leave the environment as it was.
    if (wasSet)
        qputenv("TZ", QByteArray(""));
    else
        qunsetenv("TZ");
    tzset();
    return false;
}

#else

// Elsewhere the zone is left as the system gives it.
bool pinLocalTimeZone()
{
    return false;
}

#endif

}  // namespace virav::platform
