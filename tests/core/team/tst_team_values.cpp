/*
 * Table-driven checks of three small team helpers: the hours-and-minutes text of a signed second
 * count, the fixed list of leave codes with their labels, and which role codes count as managers.
 * Each data function lists inputs with their exact expected output, and its slot compares them one
 * row at a time.
 */
#include "core/team/duration_text.h"
#include "core/team/leave_type.h"
#include "core/team/team_access.h"

#include <QTest>

using namespace virav;

class TestTeamValues : public QObject {
    Q_OBJECT

private slots:
    void durationText_data();
    void durationText();
    void leaveLabels();
    void managers_data();
    void managers();
};

void TestTeamValues::durationText_data()
{
    QTest::addColumn<qint64>("seconds");
    QTest::addColumn<QString>("text");
    QTest::newRow("nothing") << qint64(0) << "0h 0m";
    QTest::newRow("95 minutes") << qint64(95 * 60) << "1h 35m";
    QTest::newRow("eight hours") << qint64(8 * 3600) << "8h 0m";
    // A part minute is cut off, not rounded: 3599 s gives 59 m.
    QTest::newRow("seconds are dropped") << qint64(59 * 60 + 59) << "0h 59m";
    // Hours never roll over into days.
    QTest::newRow("a long week") << qint64(100 * 3600 + 60) << "100h 1m";
    QTest::newRow("minus one hour") << qint64(-3600) << "-1h 0m";
    // The sign goes before the text and the magnitude splits as for a positive value: 5700 s is 1
    // h 35 m.
    QTest::newRow("minus 95 minutes") << qint64(-95 * 60) << "-1h 35m";
    // 90 s is one whole minute, so the minus stays although the hours are zero.
    QTest::newRow("minus 90 seconds") << qint64(-90) << "-0h 1m";
    // 30 s makes no whole minute; with nothing left to show, no minus is written.
    QTest::newRow("minus half a minute") << qint64(-30) << "0h 0m";
}

void TestTeamValues::durationText()
{
    QFETCH(qint64, seconds);
    QFETCH(QString, text);
    QCOMPARE(virav::durationText(seconds), text);
}

void TestTeamValues::leaveLabels()
{
    // Compared as a list, so the order of the codes counts.
    QCOMPARE(leave_type::codes(),
             (QStringList{QStringLiteral("vacation"), QStringLiteral("sick"), QStringLiteral("emergency"),
                          QStringLiteral("unpaid"), QStringLiteral("other")}));
    QStringList labels;
    for (const QString& code : leave_type::codes())
        labels << leave_type::label(code);
    QCOMPARE(labels, (QStringList{QStringLiteral("Vacation"), QStringLiteral("Sick"), QStringLiteral("Emergency"),
                                  QStringLiteral("Unpaid"), QStringLiteral("Other")}));
    // A capitalized form comes back as given.
    QCOMPARE(leave_type::label(QStringLiteral("Sick")), QStringLiteral("Sick"));
    // An unknown code is returned unchanged, not as an empty label.
    QCOMPARE(leave_type::label(QStringLiteral("sabbatical")), QStringLiteral("sabbatical"));
}

void TestTeamValues::managers_data()
{
    QTest::addColumn<QString>("role");
    QTest::addColumn<bool>("manager");
    QTest::newRow("super admin") << "super_admin" << true;
    QTest::newRow("admin") << "admin" << true;
    QTest::newRow("supervisor") << "supervisor" << true;
    QTest::newRow("manager") << "manager" << true;
    QTest::newRow("agent") << "agent" << false;
    QTest::newRow("unknown code") << "owner" << false;
    // Role matching is case-sensitive.
    QTest::newRow("letter case counts") << "Admin" << false;
    QTest::newRow("empty") << "" << false;
}

void TestTeamValues::managers()
{
    QFETCH(QString, role);
    QFETCH(bool, manager);
    QCOMPARE(team_access::isManager(role), manager);
}

QTEST_GUILESS_MAIN(TestTeamValues)
#include "tst_team_values.moc"
