/*
 * Tests Compliance::check, which decides whether an account may be contacted at a given moment.
 * When the answer is no, it returns the reason text and a Refusal code. The rows fix the order of
 * the checks: kill switch, then do-not-contact, then the daily cap, then the call window, which
 * enough days past due or consent can lift. Configs start from ComplianceConfig::defaults with
 * single fields changed through copyWith, and hourLabel, which renders an hour in 12-hour form for
 * the messages, is tested on its own.
 */
#include "core/compliance/compliance.h"

#include <QTest>

using namespace virav;

Q_DECLARE_METATYPE(ComplianceConfig)
Q_DECLARE_METATYPE(std::optional<QString>)

namespace {

// The refusal text names the window through hourLabel and the override threshold, so each config
// gives its own wording.
const QString kOutsideDefault =
    QStringLiteral("Outside call window (6 AM\u201310 PM). Not >15d past due and no consent.");
const QString kKillSwitch = QStringLiteral("Collections are HALTED (kill switch is ON).");
const QString kDoNotContact = QStringLiteral("Account is flagged Do-Not-Contact.");

// Every row uses the same day, so only the time of day differs between rows.
QDateTime at(int hour, int minute = 0, int second = 0)
{
    return QDateTime(QDate(2026, 3, 2), QTime(hour, minute, second));
}

// Starts from the defaults and replaces only the fields set in the change.
ComplianceConfig withDefaults(const ComplianceConfigChange& change)
{
    return ComplianceConfig::defaults().copyWith(change);
}

}  // namespace

class TestCompliance : public QObject {
    Q_OBJECT

private slots:
    void check_data();
    void check();
    void hourLabel_data();
    void hourLabel();
};

void TestCompliance::check_data()
{
    QTest::addColumn<qint64>("daysPastDue");
    QTest::addColumn<QDateTime>("now");
    QTest::addColumn<qint64>("attempts");
    QTest::addColumn<ComplianceConfig>("config");
    QTest::addColumn<bool>("consent");
    QTest::addColumn<bool>("doNotContact");
    QTest::addColumn<std::optional<QString>>("reason");  // none when allowed

    const ComplianceConfig defaults = ComplianceConfig::defaults();
    const std::optional<QString> allowed;

    QTest::newRow("inside window") << qint64(0) << at(12) << qint64(0) << defaults << false << false << allowed;
    QTest::newRow("kill switch beats do-not-contact")
        << qint64(99) << at(12) << qint64(0) << withDefaults({.killSwitch = true}) << true << true
        << std::optional(kKillSwitch);
    // Without do-not-contact this row would hit the cap, since 9 attempts exceed 3.
    QTest::newRow("do-not-contact beats cap")
        << qint64(99) << at(12) << qint64(9) << defaults << true << true << std::optional(kDoNotContact);
    // The cap counts attempts already made: 3 attempts against a cap of 3 is refused, while 2 is
    // allowed.
    QTest::newRow("cap reached inside window")
        << qint64(99) << at(12) << qint64(3) << defaults << true << false
        << std::optional(QStringLiteral("Daily contact cap reached (3 per day)."));
    QTest::newRow("cap above") << qint64(0) << at(12) << qint64(4) << defaults << false << false
                               << std::optional(QStringLiteral("Daily contact cap reached (3 per day)."));
    QTest::newRow("one below cap") << qint64(0) << at(12) << qint64(2) << defaults << false << false << allowed;
    // A cap of 0 refuses at noon, inside the window, before the window is even looked at.
    QTest::newRow("cap zero refuses before the window")
        << qint64(0) << at(12) << qint64(0) << withDefaults({.dailyFreqCap = 0}) << false << false
        << std::optional(QStringLiteral("Daily contact cap reached (0 per day)."));
    // The default window runs from 6 AM to 10 PM with the start included and the end excluded:
    // 6:00:00 and 21:59:59 pass, 5:59:59 and 22:00 do not.
    QTest::newRow("start hour inclusive") << qint64(0) << at(6) << qint64(0) << defaults << false << false << allowed;
    QTest::newRow("before start") << qint64(0) << at(5, 59, 59) << qint64(0) << defaults << false << false
                                  << std::optional(kOutsideDefault);
    QTest::newRow("last second inside") << qint64(0) << at(21, 59, 59) << qint64(0) << defaults << false << false
                                        << allowed;
    QTest::newRow("end hour exclusive") << qint64(0) << at(22) << qint64(0) << defaults << false << false
                                        << std::optional(kOutsideDefault);
    // The override needs strictly more days than pastDueOverrideDays: 15 against 15 is still
    // refused at 23h, while 16 passes.
    QTest::newRow("15 days past due is not over")
        << qint64(15) << at(23) << qint64(0) << defaults << false << false << std::optional(kOutsideDefault);
    QTest::newRow("16 days past due lifts window")
        << qint64(16) << at(23) << qint64(0) << defaults << false << false << allowed;
    QTest::newRow("consent lifts window") << qint64(0) << at(2) << qint64(0) << defaults << true << false << allowed;

    // A start later than the end does not wrap past midnight: the 22-to-6 window refuses 23h, 3h
    // and noon alike, so only consent or the past-due override gets a contact through.
    const ComplianceConfig acrossMidnight = withDefaults({.callWindowStartHour = 22, .callWindowEndHour = 6});
    const std::optional<QString> outsideNight(
        QStringLiteral("Outside call window (10 PM\u20136 AM). Not >15d past due and no consent."));
    QTest::newRow("22 to 6 at 23h is outside")
        << qint64(0) << at(23) << qint64(0) << acrossMidnight << false << false << outsideNight;
    QTest::newRow("22 to 6 at 3h is outside")
        << qint64(0) << at(3) << qint64(0) << acrossMidnight << false << false << outsideNight;
    QTest::newRow("22 to 6 at noon is outside")
        << qint64(0) << at(12) << qint64(0) << acrossMidnight << false << false << outsideNight;
    QTest::newRow("22 to 6 with consent")
        << qint64(0) << at(23) << qint64(0) << acrossMidnight << true << false << allowed;
    QTest::newRow("22 to 6 with override")
        << qint64(16) << at(3) << qint64(0) << acrossMidnight << false << false << allowed;
    // Equal start and end make an empty window that refuses even its own hour.
    QTest::newRow("empty window 9 to 9") << qint64(0) << at(9) << qint64(0)
                                         << withDefaults({.callWindowStartHour = 9, .callWindowEndHour = 9}) << false
                                         << false
                                         << std::optional(QStringLiteral("Outside call window (9 AM\u20139 AM). "
                                                                         "Not >15d past due and no consent."));
    // With a 30-day override, 30 days past due is not enough, and the message shows 30 instead of
    // 15; hour 0 prints as 12 AM and 12 as 12 PM.
    QTest::newRow("own override in message")
        << qint64(30) << at(23) << qint64(0)
        << withDefaults({.callWindowStartHour = 0, .callWindowEndHour = 12, .pastDueOverrideDays = 30}) << false
        << false
        << std::optional(QStringLiteral("Outside call window (12 AM\u201312 PM). Not >30d past due and no consent."));
}

void TestCompliance::check()
{
    QFETCH(qint64, daysPastDue);
    QFETCH(QDateTime, now);
    QFETCH(qint64, attempts);
    QFETCH(ComplianceConfig, config);
    QFETCH(bool, consent);
    QFETCH(bool, doNotContact);
    QFETCH(std::optional<QString>, reason);

    const ComplianceResult result = Compliance::check(daysPastDue, now, attempts, config, consent, doNotContact);

    // allowed and reason must agree: no reason means allowed.
    QCOMPARE(result.allowed, !reason.has_value());
    QCOMPARE(result.reason, reason);
    // The cause travels with the text, so that a blast can count its skips by it.
    using Refusal = ComplianceResult::Refusal;
    const QString text = reason.value_or(QString());
    // Derives the expected code from the start of the reason text, with any other refusal counted
    // as OutsideWindow.
    const Refusal cause = !reason                                          ? Refusal::None
                          : text.startsWith(QStringLiteral("Collections")) ? Refusal::KillSwitch
                          : text.startsWith(QStringLiteral("Account"))     ? Refusal::DoNotContact
                          : text.startsWith(QStringLiteral("Daily"))       ? Refusal::DailyCap
                                                                           : Refusal::OutsideWindow;
    QCOMPARE(result.refusal, cause);
}

void TestCompliance::hourLabel_data()
{
    QTest::addColumn<int>("hour");
    QTest::addColumn<QString>("label");
    // Hour 0 is 12 AM and hour 12 is 12 PM; other hours show their remainder modulo 12 with AM
    // before noon and PM after.
    QTest::newRow("midnight") << 0 << QStringLiteral("12 AM");
    QTest::newRow("morning") << 6 << QStringLiteral("6 AM");
    QTest::newRow("before noon") << 11 << QStringLiteral("11 AM");
    QTest::newRow("noon") << 12 << QStringLiteral("12 PM");
    QTest::newRow("evening") << 22 << QStringLiteral("10 PM");
    QTest::newRow("last hour") << 23 << QStringLiteral("11 PM");
}

void TestCompliance::hourLabel()
{
    QFETCH(int, hour);
    QFETCH(QString, label);
    QCOMPARE(Compliance::hourLabel(hour), label);
}

QTEST_APPLESS_MAIN(TestCompliance)
#include "tst_compliance.moc"
