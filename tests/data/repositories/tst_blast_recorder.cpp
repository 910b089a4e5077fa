/*
 * Tests the blast recorder against a temporary database. Each test builds a fresh fixture with a
 * stored Supervisor sender, a clock the test can set, and accounts assigned to that sender. It
 * then calls checkAndRecord, check or record and reads back the stored activities and account
 * rows. Results come back one per recipient in input order, and allowedFlags flattens them to "ok"
 * or the refusal reason so a whole batch compares as one list. Refusals of who acts arrive as
 * PermissionDeniedError from the awaited future; other write failures arrive as any
 * std::exception.
 */
#include "data/repositories/blast_recorder.h"

#include "data/repositories/actor_permissions.h"
#include "support/await_future.h"
#include "support/collections_rows.h"
#include "support/stored_compliance.h"
#include "support/temp_database.h"
#include "support/user_rows.h"

#include <QTest>

using namespace virav;

namespace {

// Mid-morning: inside the default call window.
const QDateTime kMorning(QDate(2026, 3, 2), QTime(10, 0, 0));
// Past the default call window, so a recipient is reached only when something else allows it, as
// callWindowAndConsent shows with SMS consent.
const QDateTime kLateEvening(QDate(2026, 3, 2), QTime(23, 0, 0));
const Actor kBlaster{QStringLiteral("user-1"), QStringLiteral("Bea Blaster")};

// Members are built in declaration order, and that order matters. temp must exist before the
// stored sender and the recorder use its database, and now must exist before the recorder's clock
// can read it.
struct RecorderFixture {
    test::TempDatabase temp;
    // The recorder checks who acts: the blaster is a stored user.
    const User storedBlaster = test::storeActor(temp.db(), kBlaster, AppRole::Supervisor);
    // The recorder's clock reads this field on every call, so a test may change it after
    // construction and before the call it affects.
    QDateTime now = kMorning;
    BlastRecorder recorder{temp.db(), [this] { return now; }};

    // Every account gets a mobile number and is assigned to the blaster, so the sender may reach
    // it unless a flag refuses it. Both flags default to off, and the new row's id is returned.
    qint64 account(const QString& name, bool doNotContact = false, bool consentSms = false)
    {
        auto row = test::accountRow(name);
        row.mobile = QStringLiteral("0917");
        row.doNotContact = doNotContact;
        row.consentSms = consentSms;
        // The blaster's own account: a blast reaches only accounts its sender works.
        row.assignedTo = kBlaster.uuid;
        return test::insertRow(temp, row);
    }

    // Starts from the default configuration, so a change that sets one field leaves every other
    // rule at its default.
    void setCompliance(const ComplianceConfigChange& change)
    {
        test::storeComplianceRow(temp.db(), ComplianceConfig::defaults().copyWith(change));
    }

    std::vector<CollectionActivity> activities() { return test::allRows<CollectionActivity>(temp); }
};

// A refused result without a reason shows as "?", so a missing reason fails the comparison visibly
// instead of matching an empty string.
QStringList allowedFlags(const std::vector<ComplianceResult>& results)
{
    QStringList flags;
    for (const ComplianceResult& result : results)
        flags << (result.allowed ? QStringLiteral("ok") : result.reason.value_or(QStringLiteral("?")));
    return flags;
}

// The words of the refusal, empty when the job went through.
template <class T>
QString refusalOf(QFuture<T> future)
{
    // Only PermissionDeniedError is caught here; any other exception escapes and fails the test
    // that called this.
    try {
        test::await(std::move(future));
    } catch (const PermissionDeniedError& error) {
        return QString::fromUtf8(error.what());
    }
    return {};
}

}  // namespace

// Needed so AppRole can be a column of QTest data and be read back with QFETCH.
Q_DECLARE_METATYPE(AppRole)

class TestBlastRecorder : public QObject {
    Q_OBJECT

private slots:
    void allowedRecipientGetsItsOutgoingActivity();
    void storedDoNotContactIsRefused();
    void killSwitchRefusesEveryone();
    void dailyCapCountsTheBlastsOwnMessages();
    void callWindowAndConsent();
    void failedWriteKeepsNothingOfTheBatch();
    void liveStepsCheckThenRecord();
    void aSenderWhoMayNotReachTheRecipientIsRefused_data();
    void aSenderWhoMayNotReachTheRecipientIsRefused();
};

void TestBlastRecorder::allowedRecipientGetsItsOutgoingActivity()
{
    RecorderFixture f;
    const qint64 id = f.account(QStringLiteral("Ana"));
    // Sent under another name: the activity names the sender as stored.
    const auto results = test::await(f.recorder.checkAndRecord({{id, QStringLiteral("(offline) Hi Ana")}}, "sms",
                                                               {kBlaster.uuid, QStringLiteral("Someone Else")}));
    QCOMPARE(allowedFlags(results), QStringList{"ok"});

    const auto activities = f.activities();
    QCOMPARE(activities.size(), 1u);
    QCOMPARE(activities[0].type, QStringLiteral("sms"));
    QCOMPARE(activities[0].direction, QStringLiteral("out"));
    QCOMPARE(activities[0].remarks, QStringLiteral("(offline) Hi Ana"));
    QCOMPARE(activities[0].agentName, QStringLiteral("Bea Blaster"));
    QCOMPARE(activities[0].occurredAt, kMorning);
    const auto stored = test::rowById<CollectionAccount>(f.temp, id);
    // A recorded send counts as one contact attempt and stamps the last contact with the clock's
    // time.
    QCOMPARE(stored->attempts, 1);
    QCOMPARE(stored->lastContactAt, kMorning);
}

void TestBlastRecorder::storedDoNotContactIsRefused()
{
    RecorderFixture f;
    // Flagged after the recipient list was read: the stored row decides.
    const qint64 flagged = f.account(QStringLiteral("Ben"), true);
    const qint64 fine = f.account(QStringLiteral("Cy"));
    const auto results =
        test::await(f.recorder.checkAndRecord({{flagged, "a"}, {fine, "b"}}, QStringLiteral("email"), kBlaster));
    // The refusal comes first because results follow the input order, not the order of success.
    QCOMPARE(allowedFlags(results), (QStringList{"Account is flagged Do-Not-Contact.", "ok"}));
    QCOMPARE(f.activities().size(), 1u);
    QCOMPARE(f.activities()[0].type, QStringLiteral("email"));
}

void TestBlastRecorder::killSwitchRefusesEveryone()
{
    RecorderFixture f;
    // Only the kill switch changes; every other rule stays at its default.
    f.setCompliance({.killSwitch = true});
    const auto results = test::await(
        f.recorder.checkAndRecord({{f.account("A"), "a"}, {f.account("B", false, true), "b"}}, "sms", kBlaster));
    QCOMPARE(allowedFlags(results), QStringList(2, "Collections are HALTED (kill switch is ON)."));
    QVERIFY(f.activities().empty());
}

void TestBlastRecorder::dailyCapCountsTheBlastsOwnMessages()
{
    RecorderFixture f;
    f.setCompliance({.dailyFreqCap = 1});
    const qint64 id = f.account(QStringLiteral("Ana"));
    // The same account appears twice. The first message counts toward the cap of 1 within this
    // same batch, so the second is refused and only one activity is stored.
    const auto results = test::await(f.recorder.checkAndRecord({{id, "first"}, {id, "second"}}, "sms", kBlaster));
    QCOMPARE(allowedFlags(results), (QStringList{"ok", "Daily contact cap reached (1 per day)."}));
    QCOMPARE(f.activities().size(), 1u);
}

void TestBlastRecorder::callWindowAndConsent()
{
    RecorderFixture f;
    // Moves the clock to 23:00 before the call, since the recorder reads the time per call.
    f.now = kLateEvening;
    const auto results = test::await(f.recorder.checkAndRecord(
        {{f.account("No consent"), "a"}, {f.account("Consented", false, true), "b"}}, "sms", kBlaster));
    QCOMPARE(allowedFlags(results),
             (QStringList{"Outside call window (6 AM–10 PM). Not >15d past due and no consent.", "ok"}));
}

void TestBlastRecorder::failedWriteKeepsNothingOfTheBatch()
{
    RecorderFixture f;
    const qint64 id = f.account(QStringLiteral("Ana"));
    // The second recipient's id names no row, so the batch throws. The first recipient's activity
    // and attempt are not kept either: the batch is written whole or not at all.
    QVERIFY_THROWS_EXCEPTION(std::exception,
                             test::await(f.recorder.checkAndRecord({{id, "a"}, {id + 999, "gone"}}, "sms", kBlaster)));
    QVERIFY(f.activities().empty());
    QCOMPARE(test::rowById<CollectionAccount>(f.temp, id)->attempts, 0);
}

void TestBlastRecorder::liveStepsCheckThenRecord()
{
    RecorderFixture f;
    const qint64 id = f.account(QStringLiteral("Ana"));
    // check only decides; nothing is stored until record is called separately.
    QVERIFY(test::await(f.recorder.check(id, "sms", kBlaster)).allowed);
    QVERIFY(!test::await(f.recorder.check(f.account("Ben", true), "sms", kBlaster)).allowed);
    test::await(f.recorder.record({id, QStringLiteral("SENT #1 Hi")}, "sms", kBlaster));
    QCOMPARE(f.activities().size(), 1u);
    QCOMPARE(f.activities()[0].remarks, QStringLiteral("SENT #1 Hi"));
    // record on an id with no row throws, as the batch does.
    QVERIFY_THROWS_EXCEPTION(std::exception, test::await(f.recorder.record({id + 999, "x"}, "sms", kBlaster)));
}

void TestBlastRecorder::aSenderWhoMayNotReachTheRecipientIsRefused_data()
{
    QTest::addColumn<AppRole>("role");
    QTest::addColumn<bool>("ownAccount");
    QTest::addColumn<QString>("refusal");  // after the operation's name

    // An Agent is refused even on their own account, for lack of the blasting section.
    QTest::newRow("no blasting section") << AppRole::Agent << true << "needs access to SMS Blasting.";
    // A Supervisor passes the section check but is refused for an account assigned to someone
    // else.
    QTest::newRow("someone else's account")
        << AppRole::Supervisor << false << "was refused: this account is not among the accounts you may work on.";
}

void TestBlastRecorder::aSenderWhoMayNotReachTheRecipientIsRefused()
{
    QFETCH(AppRole, role);
    QFETCH(bool, ownAccount);
    QFETCH(QString, refusal);
    RecorderFixture f;
    const Actor sender{QStringLiteral("user-2"), QStringLiteral("Sam Sender")};
    test::storeActor(f.temp.db(), sender, role);
    auto row = test::accountRow(QStringLiteral("Ana"));
    row.mobile = QStringLiteral("0917");
    // The account belongs either to the new sender or to the fixture's blaster, depending on the
    // row.
    row.assignedTo = ownAccount ? sender.uuid : kBlaster.uuid;
    const qint64 id = test::insertRow(f.temp, row);

    // The check comes before the gateway: a refused sender sends nothing that could not be recorded.
    QCOMPARE(refusalOf(f.recorder.check(id, "sms", sender)), "Sending a blast message " + refusal);
    // record and checkAndRecord both report the refusal as recording, while check reports it as
    // sending.
    QCOMPARE(refusalOf(f.recorder.record({id, "a"}, "sms", sender)), "Recording a blast message " + refusal);
    QCOMPARE(refusalOf(f.recorder.checkAndRecord({{id, "a"}}, "sms", sender)), "Recording a blast message " + refusal);
    // None of the three refused calls left an activity behind.
    QVERIFY(f.activities().empty());
}

QTEST_MAIN(TestBlastRecorder)
#include "tst_blast_recorder.moc"
