/*
 * Tests platform::pinLocalTimeZone, which is expected to set TZ to the system zone id only when
 * that leaves local time as it was, and to report whether it did. Each case sets TZ and, through
 * TZDIR, the zone folder the C library reads, then calls tzset. It records local UTC offsets at
 * fixed instants, then checks the call's result, that no offset moved, and TZ's final value. init
 * and cleanup save and restore TZ and TZDIR around every row, so no case leaks into the next.
 */
#include "core/platform/local_time_zone.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>
#include <QTimeZone>

#include <ctime>
#include <optional>

using namespace virav;

namespace {

// How the zone folder looks to the C library in a case.
enum class ZoneFolder { System, Empty, OtherZoneUnderSystemId };

// Tells an unset variable from an empty one, since an empty TZ is read differently from no TZ.
std::optional<QByteArray> environmentValue(const char* name)
{
    if (!qEnvironmentVariableIsSet(name))
        return std::nullopt;
    return qgetenv(name);
}

void setEnvironmentValue(const char* name, const std::optional<QByteArray>& value)
{
    if (value)
        qputenv(name, *value);
    else
        qunsetenv(name);
}

// Either side of the 2024 changes in Berlin and New York, now, and a summer well ahead.
QList<qint64> probeInstants()
{
    QList<qint64> instants;
    const auto utc = [](int year, int month, int day, int hour) {
        return QDateTime(QDate(year, month, day), QTime(hour, 0), Qt::UTC).toSecsSinceEpoch();
    };
    // Each change and the second before it, so a pinned zone that missed a daylight change by an
    // hour shows up as a different offset.
    for (const qint64 change : {utc(2024, 3, 31, 1), utc(2024, 10, 27, 1), utc(2024, 3, 10, 7), utc(2024, 11, 3, 6)}) {
        instants << change - 1 << change;
    }
    // Now and a summer well ahead, so both current and future rules are compared.
    instants << QDateTime::currentSecsSinceEpoch() << utc(2040, 7, 1, 12);
    return instants;
}

QList<int> localOffsets(const QList<qint64>& instants)
{
    QList<int> offsets;
    for (const qint64 instant : instants)
        offsets << QDateTime::fromSecsSinceEpoch(instant).offsetFromUtc();
    return offsets;
}

QString systemZoneFile()
{
    // Builds the path from the id under /usr/share/zoneinfo; when that file is absent, hasZoneFile
    // makes the first rows expect no pinning.
    return QStringLiteral("/usr/share/zoneinfo/") + QString::fromLatin1(QTimeZone::systemTimeZoneId());
}

// The C library reads an empty TZ as UTC; the system's zone may be pinned then only when it is UTC
// all year.
bool systemZoneIsUtc()
{
    const QTimeZone zone(QTimeZone::systemTimeZoneId());
    return zone.isValid() && !zone.hasDaylightTime() && zone.offsetFromUtc(QDateTime::currentDateTimeUtc()) == 0;
}

}  // namespace

class TestLocalTimeZone : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void pinsOnlyTheZoneAlreadyInUse_data();
    void pinsOnlyTheZoneAlreadyInUse();

private:
    std::optional<QByteArray> savedTz_;
    std::optional<QByteArray> savedTzDir_;
};

void TestLocalTimeZone::init()
{
    savedTz_ = environmentValue("TZ");
    savedTzDir_ = environmentValue("TZDIR");
}

void TestLocalTimeZone::cleanup()
{
    setEnvironmentValue("TZ", savedTz_);
    setEnvironmentValue("TZDIR", savedTzDir_);
    // tzset makes the C library reread the restored TZ; without it later cases would still see the
    // last case's zone.
    tzset();
}

void TestLocalTimeZone::pinsOnlyTheZoneAlreadyInUse_data()
{
    QTest::addColumn<std::optional<QByteArray>>("tzBefore");
    QTest::addColumn<ZoneFolder>("folder");
    QTest::addColumn<bool>("pinned");

    // Pinning an unset TZ is expected only where the id's zone file exists on this machine.
    const bool hasZoneFile = QFileInfo(systemZoneFile()).isFile();
    QTest::newRow("TZ unset, the machine's zone") << std::optional<QByteArray>() << ZoneFolder::System << hasZoneFile;
    QTest::newRow("TZ empty") << std::optional<QByteArray>(QByteArray("")) << ZoneFolder::System
                              << (hasZoneFile && systemZoneIsUtc());
    // A zone name or a POSIX rule already in TZ is expected to be left alone.
    QTest::newRow("TZ names a zone") << std::optional<QByteArray>("America/New_York") << ZoneFolder::System << false;
    QTest::newRow("TZ holds a rule") << std::optional<QByteArray>("CET-1CEST,M3.5.0,M10.5.0/3") << ZoneFolder::System
                                     << false;
    // In an empty TZDIR folder the system id has no file, so pinning would change local time and
    // must not happen.
    QTest::newRow("no zone file for the id") << std::optional<QByteArray>() << ZoneFolder::Empty << false;
    QTest::newRow("the id's file holds another zone")
        << std::optional<QByteArray>() << ZoneFolder::OtherZoneUnderSystemId << false;
}

void TestLocalTimeZone::pinsOnlyTheZoneAlreadyInUse()
{
    QFETCH(std::optional<QByteArray>, tzBefore);
    QFETCH(ZoneFolder, folder);
    QFETCH(bool, pinned);

    const QByteArray systemId = QTimeZone::systemTimeZoneId();
    QTemporaryDir zoneFolder;
    QVERIFY(zoneFolder.isValid());
    if (folder == ZoneFolder::OtherZoneUnderSystemId) {
        // A zone with daylight time that differs from the machine's at the probed instants.
        const QString other =
            systemId == "Europe/Berlin" ? QStringLiteral("America/New_York") : QStringLiteral("Europe/Berlin");
        const QString copy = zoneFolder.filePath(QString::fromLatin1(systemId));
        QVERIFY(QDir().mkpath(QFileInfo(copy).path()));
        QVERIFY(QFile::copy(QStringLiteral("/usr/share/zoneinfo/") + other, copy));
    }
    // Only the non-System cases point TZDIR at the temporary folder; System keeps the machine's
    // folder.
    if (folder != ZoneFolder::System)
        qputenv("TZDIR", QFile::encodeName(zoneFolder.path()));
    setEnvironmentValue("TZ", tzBefore);
    tzset();

    const QList<qint64> instants = probeInstants();
    // Offsets taken before the call are compared after it: pinning must not shift local time at
    // any probed instant.
    const QList<int> before = localOffsets(instants);

    QCOMPARE(platform::pinLocalTimeZone(), pinned);

    QCOMPARE(localOffsets(instants), before);
    const auto shown = [](const std::optional<QByteArray>& value) { return value.value_or("(unset)"); };
    // value_or shows unset as "(unset)", so an unset TZ and an empty one differ in a failure
    // message.
    QCOMPARE(shown(environmentValue("TZ")), shown(pinned ? std::optional<QByteArray>(systemId) : tzBefore));
}

QTEST_GUILESS_MAIN(TestLocalTimeZone)
#include "tst_local_time_zone.moc"
