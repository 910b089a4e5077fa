#include "core/team/duration_text.h"
#include "features/team/team_texts.h"

#include <QTest>

#include <vector>

using namespace virav;

// The list writers keep the texts they wrote; whatever they kept, each time and duration must
// read as written on its own.
class TestTeamTexts : public QObject {
    Q_OBJECT

private slots:
    void aListOfTimesReadsAsEachTimeAlone();
    void aListOfDurationsReadsAsEachDurationAlone();
};

void TestTeamTexts::aListOfTimesReadsAsEachTimeAlone()
{
    const QDate day(2026, 3, 5);
    // The same minute with other seconds, the same minute of another day, the same day at another
    // minute, noon and midnight.
    const std::vector<QDateTime> times{
        QDateTime(day, QTime(9, 7, 12)), QDateTime(day, QTime(9, 7, 59)),  QDateTime(day.addDays(1), QTime(9, 7, 0)),
        QDateTime(day, QTime(21, 7, 0)), QDateTime(day, QTime(12, 0, 30)), QDateTime(day.addYears(-1), QTime(0, 0, 1)),
    };
    team_texts::CardTimes list;
    for (const QDateTime& time : times)
        QCOMPARE(list.of(time), team_texts::cardTime(time));
    QCOMPARE(list.of(times.front()), QStringLiteral("Mar 5 \u00B7 9:07 AM"));
    QCOMPARE(list.of(times.back()), QStringLiteral("Mar 5 \u00B7 12:00 AM"));
    QCOMPARE(list.of(QDateTime()), QString());
}

void TestTeamTexts::aListOfDurationsReadsAsEachDurationAlone()
{
    // Pairs that share whole minutes, and durations on either side of zero that a key without its
    // sign would mix up.
    const std::vector<qint64> seconds{90, 119, -90, -119, 30, -30, 0, 60, -60, 8 * 3600, 8 * 3600 + 59, -8 * 3600};
    team_texts::Durations list;
    for (const qint64 duration : seconds)
        QCOMPARE(list.of(duration), durationText(duration));
}

QTEST_GUILESS_MAIN(TestTeamTexts)
#include "tst_team_texts.moc"
