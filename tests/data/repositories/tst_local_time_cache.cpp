/*
 * Checks that LocalTimeCache::at gives the same local date, time and UTC offset as
 * QDateTime::fromSecsSinceEpoch at every sampled second across a little over a year. The zone is
 * chosen through the TZ variable: UTC, whole-hour switches, a half-hour offset and half-hour
 * switches. Each case also compares the set of offsets met with the expected set, which shows that
 * the zone really took effect.
 */
#include "data/repositories/local_time_cache.h"

#include <QSet>
#include <QTest>

#include <ctime>

using namespace virav;

class TestLocalTimeCache : public QObject {
    Q_OBJECT

private slots:
    void matchesTheSystemConversion_data();
    void matchesTheSystemConversion();
    void cleanupTestCase();

private:
    // Read when the test object is built, before any case changes TZ; a null value means the
    // variable was unset, and it is unset again at the end.
    QByteArray previousZone_ = qgetenv("TZ");
};

void TestLocalTimeCache::matchesTheSystemConversion_data()
{
    QTest::addColumn<QByteArray>("zone");
    QTest::addColumn<QSet<int>>("offsets");  // in the year, in seconds
    QTest::newRow("UTC") << QByteArray("UTC") << QSet<int>{0};
    QTest::newRow("hour switches") << QByteArray("Europe/Berlin") << QSet<int>{3600, 7200};
    QTest::newRow("half-hour offset") << QByteArray("America/St_Johns") << QSet<int>{-12600, -9000};
    QTest::newRow("half-hour switches") << QByteArray("Australia/Lord_Howe") << QSet<int>{37800, 39600};
}

void TestLocalTimeCache::matchesTheSystemConversion()
{
    QFETCH(QByteArray, zone);
    QFETCH(QSet<int>, offsets);
    qputenv("TZ", zone);
    // tzset makes the C library read the new TZ; the cache is built afterwards, so it starts out
    // in the zone of the case.
    tzset();
    LocalTimeCache cache;
    QSet<int> seen;
    const qint64 from = QDateTime(QDate(2025, 12, 31), QTime(0, 0), Qt::UTC).toSecsSinceEpoch();
    const qint64 to = QDateTime(QDate(2027, 1, 2), QTime(0, 0), Qt::UTC).toSecsSinceEpoch();
    // Steps that drift across every minute of the hour, so each switch is passed at many points.
    for (qint64 seconds = from; seconds < to; seconds += 433) {
        const QDateTime expected = QDateTime::fromSecsSinceEpoch(seconds);
        const QDateTime actual = cache.at(seconds);
        seen.insert(expected.offsetFromUtc());
        // QDateTime equality compares instants only, so the local time, the date and the offset
        // are each compared on their own.
        if (actual != expected || actual.time() != expected.time() || actual.date() != expected.date() ||
            actual.offsetFromUtc() != expected.offsetFromUtc()) {
            QFAIL(qPrintable(QStringLiteral("%1: %2 instead of %3")
                                 .arg(seconds)
                                 .arg(actual.toString(Qt::ISODate), expected.toString(Qt::ISODate))));
        }
    }
    QCOMPARE(seen, offsets);
}

void TestLocalTimeCache::cleanupTestCase()
{
    if (previousZone_.isNull())
        qunsetenv("TZ");
    else
        qputenv("TZ", previousZone_);
    tzset();
}

QTEST_GUILESS_MAIN(TestLocalTimeCache)
#include "tst_local_time_cache.moc"
