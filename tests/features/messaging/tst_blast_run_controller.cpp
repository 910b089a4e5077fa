/*
 * Drives the blast run controller against a temporary database, a fixed clock and local gateway
 * servers that record each request and answer as the test sets. Each test builds a BlastFixture,
 * which hands the database and clock to the provider container, inserts accounts assigned to the
 * acting user, and reads back progress and stored activity notes. A run starts from a plan plus a
 * context of messaging service, actor and subject callback. The test then polls until sending ends
 * and checks the phase, counts, closing line, gateway requests and notes. Compliance rows,
 * do-not-contact flags, deletions and reassignments are written before start, or after the plan's
 * rows were read, to cause each skip or refusal.
 */
#include "features/messaging/blast_run_controller.h"

#include "core/providers/clock_provider.h"
#include "core/state/state.h"
#include "features/common/app_database_provider.h"
#include "support/await_future.h"
#include "support/collections_rows.h"
#include "support/stored_compliance.h"
#include "support/t200_stand_in.h"
#include "support/temp_database.h"
#include "support/user_rows.h"
#include "support/yeastar_stand_in.h"

#include <QElapsedTimer>
#include <QTest>

using namespace virav;

namespace {

using namespace std::chrono_literals;

// Every run reads this moment from the overridden clock, so the outside-window case only has to
// move the window start past its ten o'clock hour.
const QDateTime kBlastMorning(QDate(2026, 3, 2), QTime(10, 0, 0));
const Actor kBlastActor{QStringLiteral("user-1"), QStringLiteral("Bea Blaster")};
const HttpTimeouts kBlastTimeouts{2000ms, 2000ms};
// Body that each gateway responder pairs with status 200 so the send counts as taken; failing
// answers pair status 500 with a plain body.
const QByteArray kT200Taken = QByteArrayLiteral("Response: Success\r\nMessage: Commit successfully!\r\n");

// Members are built in declaration order, so temp exists before blaster is stored in it and before
// the container takes its database's address.
struct BlastFixture {
    test::TempDatabase temp;
    // The history checks who sends: the blaster is a stored user whose role reaches the blasting
    // sections, and the accounts are theirs.
    const User blaster = test::storeActor(temp.db(), kBlastActor, AppRole::Supervisor);
    state::ProviderContainer container{{appDatabaseProvider.overrideWithValue(&temp.db()),
                                        clockProvider.overrideWithValue([] { return kBlastMorning; })}};

    // Controller and progress come from the same provider, so progress read after a wait reflects
    // what the controller last published.
    BlastRunController& controller() { return container.notifier(blastRunProvider); }
    const BlastProgress& progress() { return container.read(blastRunProvider); }

    // Rows owe 150000 cents, which notes render as ₱1,500.00, and are assigned to the acting user
    // so the ownership check passes. The row is read back so the plan carries the stored id and
    // defaults.
    CollectionAccount account(const QString& name, std::optional<QString> mobile = QStringLiteral("09171234567"),
                              std::optional<QString> email = QStringLiteral("a@example.com"))
    {
        auto row = test::accountRow(name);
        row.mobile = mobile;
        row.email = email;
        row.outstandingCents = 150000;
        row.assignedTo = kBlastActor.uuid;
        const qint64 id = test::insertRow(temp, row);
        return *test::rowById<CollectionAccount>(temp, id);
    }

    // Only the stored row changes, so a copy already placed in a plan keeps its old flag; skips
    // seen in the tests therefore come from the controller rechecking stored rows.
    void setDoNotContact(const CollectionAccount& account)
    {
        temp.run([id = account.id](SqlConnection& c) {
            c.execute(QStringLiteral("UPDATE collection_accounts SET do_not_contact = 1 WHERE id = ?"), {id});
        });
    }

    // Each stored activity becomes type, colon, remarks, with a missing remark giving nothing
    // after the colon, in the order allRows returns them.
    QStringList notes()
    {
        QStringList result;
        for (const CollectionActivity& activity : test::allRows<CollectionActivity>(temp))
            result << activity.type + QLatin1Char(':') + activity.remarks.value_or(QString());
        return result;
    }

    // Polls while the event loop runs, so queued work can finish; returns false on timeout, which
    // makes the calling QVERIFY fail.
    bool waitUntilFinished(int timeoutMs = 10000)
    {
        return QTest::qWaitFor([this] { return !progress().sending(); }, timeoutMs);
    }
};

// The template is padded on both sides, and the stored notes begin at "Hi" and end at the full
// stop, showing that the rendered text is trimmed. By default the plan is offline with no
// throttle.
BlastPlan smsPlan(std::vector<CollectionAccount> recipients, bool live = false, int throttleMs = 0)
{
    return {BlastTexts::kSms, QStringLiteral("  Hi <CH Name>, pay <Outstanding>.  "), std::move(recipients), live,
            throttleMs};
}

// Builds a real messaging service aimed at the given server, with two-second timeouts, so live
// runs go over HTTP.
std::shared_ptr<MessagingService> gatewayAt(const QString& url, const QString& type = QStringLiteral("t200"))
{
    MessagingConfig config;
    config.gatewayType = type;
    config.smsUrl = url;
    config.smsUser = QStringLiteral("api");
    config.smsPass = QStringLiteral("secret");
    return std::make_shared<MessagingService>(config, platform::systemClock(), kBlastTimeouts);
}

// What stands in the way of the second of two recipients, or of both.
enum class Hurdle { None, DoNotContactSecond, NoAddressSecond, DailyCap, OutsideWindow, KillSwitch };

}  // namespace

class TestBlastRunController : public QObject {
    Q_OBJECT

private slots:
    void offlineSmsLogsSkipsAndFinishes();
    void emailNotesReadTheSubjectAsTheyGo();
    void liveT200OneSentOneFailed();
    void liveYeastarNoteCarriesTheMessageId();
    void refusedRecipientIsSkippedWithoutSending();
    void aSenderWhoMayNotReachTheRecipientSendsNothing_data();
    void aSenderWhoMayNotReachTheRecipientSendsNothing();
    void oneBlastAtATimeAndStopCutsTheWaitShort();
    void failedWriteEndsTheRunWithAnError_data();
    void failedWriteEndsTheRunWithAnError();
    void largeOfflineBlastRunsInBatches();
    void closingLineTellsTheOutcomeAndWhySkipped_data();
    void closingLineTellsTheOutcomeAndWhySkipped();
};

// Three recipients: one deliverable, one without a mobile, one flagged after the rows were read.
// Offline, nothing is sent; only Ana is logged.
void TestBlastRunController::offlineSmsLogsSkipsAndFinishes()
{
    BlastFixture f;
    const CollectionAccount ana = f.account(QStringLiteral("Ana"));
    const CollectionAccount noMobile = f.account(QStringLiteral("Ben"), QString());
    const CollectionAccount flagged = f.account(QStringLiteral("Cy"));
    f.setDoNotContact(flagged);

    QVERIFY(f.controller().start(smsPlan({ana, noMobile, flagged}), {nullptr, kBlastActor, {}}));
    QVERIFY(f.progress().sending());
    QCOMPARE(f.progress().total, 3);
    QVERIFY(f.waitUntilFinished());

    QCOMPARE(f.progress().phase, BlastProgress::Phase::Done);
    // Read against the closing line: 3 processed, 0 sent, 0 failed, 1 logged, 2 skipped. Total and
    // processed both equal 3 because skips still count as processed.
    QCOMPARE(f.progress().counts, (BlastCounts{3, 0, 0, 1, 2}));
    QCOMPARE(f.progress().message,
             QStringLiteral("Blast done — sent 0 · logged 1 · failed 0 · skipped 2 (do not contact 1 · no address 1)"));
    QCOMPARE(f.progress().skips, (BlastSkips{.noAddress = 1, .doNotContact = 1}));
    // The placeholders are filled from the row: <CH Name> becomes Ana and <Outstanding> becomes
    // 150000 cents as ₱1,500.00.
    QCOMPARE(f.notes(), QStringList{"sms:(offline) Hi Ana, pay ₱1,500.00."});
}

void TestBlastRunController::emailNotesReadTheSubjectAsTheyGo()
{
    BlastFixture f;
    std::vector<CollectionAccount> recipients;
    // One past the offline batch size, so the last recipient falls into a second batch.
    for (int i = 0; i < BlastRunController::kOfflineBatch + 1; ++i)
        recipients.push_back(f.account(QStringLiteral("P%1").arg(i)));
    int asked = 0;
    // The first call returns a padded subject and later calls another, so the first and last notes
    // show when the subject is read again.
    const auto subject = [&asked] { return ++asked == 1 ? QStringLiteral(" Notice ") : QStringLiteral("Second"); };
    QVERIFY(f.controller().start({BlastTexts::kEmail, QStringLiteral("Dear <CH Name>"), recipients, false, 0},
                                 {nullptr, kBlastActor, subject}));
    QVERIFY(f.waitUntilFinished());

    QCOMPARE(f.progress().counts.logged, BlastRunController::kOfflineBatch + 1);
    const QStringList notes = f.notes();
    // Leading and trailing spaces of the subject are trimmed in the note, which reads subject,
    // dash, body.
    QCOMPARE(notes.first(), QStringLiteral("email:(logged) Notice — Dear P0"));
    // The last note, in the second batch, shows the new subject, so the subject was asked for
    // again after the first batch.
    QCOMPARE(notes.last(), QStringLiteral("email:(logged) Second — Dear P%1").arg(BlastRunController::kOfflineBatch));
}

void TestBlastRunController::liveT200OneSentOneFailed()
{
    BlastFixture f;
    test::T200StandIn gateway;
    int requests = 0;
    // Accepts the first request and answers 500 to every later one, so the first recipient is sent
    // and the second fails.
    gateway.setResponder([&requests](const test::RecordedRequest&) {
        return ++requests == 1 ? test::StandInReply::answer(200, kT200Taken)
                               : test::StandInReply::answer(500, QByteArrayLiteral("busy"));
    });
    const auto recipients = std::vector{f.account(QStringLiteral("Ana")), f.account(QStringLiteral("Ben"))};

    // A 20 ms throttle keeps the live run short while still pausing between sends.
    QVERIFY(f.controller().start(smsPlan(recipients, true, 20), {gatewayAt(gateway.baseUrl()), kBlastActor, {}}));
    QVERIFY(f.waitUntilFinished());

    QCOMPARE(f.progress().counts, (BlastCounts{2, 1, 1, 0, 0}));
    QCOMPARE(gateway.requests().size(), 2);
    const QStringList notes = f.notes();
    QCOMPARE(notes.size(), 2);
    QCOMPARE(notes[0], QStringLiteral("sms:SENT Hi Ana, pay ₱1,500.00."));
    // The failure reason sits in parentheses between FAILED and the body, and only its frame is
    // checked.
    QVERIFY2(notes[1].startsWith(QStringLiteral("sms:FAILED (")) && notes[1].endsWith(") Hi Ben, pay ₱1,500.00."),
             qPrintable(notes[1]));
}

void TestBlastRunController::liveYeastarNoteCarriesTheMessageId()
{
    BlastFixture f;
    // The second argument is the credential this server expects; it is used as given.
    test::YeastarStandIn gateway(QStringLiteral("api"), QStringLiteral("5ebe2294ecd0e0f08eab7690d2a6ee69"));
    gateway.setSendReply(test::StandInReply::json(R"({"status":"Success","smsid":"9001"})"));
    QVERIFY(f.controller().start(smsPlan({f.account(QStringLiteral("Ana"))}, true, 20),
                                 {gatewayAt(gateway.baseUrl(), QStringLiteral("yeastar")), kBlastActor, {}}));
    QVERIFY(f.waitUntilFinished());
    QCOMPARE(f.progress().counts, (BlastCounts{1, 1, 0, 0, 0}));
    // The id from the gateway's reply is placed after SENT with a hash.
    QCOMPARE(f.notes(), QStringList{"sms:SENT #9001 Hi Ana, pay ₱1,500.00."});
}

void TestBlastRunController::refusedRecipientIsSkippedWithoutSending()
{
    BlastFixture f;
    test::T200StandIn gateway;
    // With the kill switch stored, the recipient is counted as skipped, not failed, and no request
    // or note is made.
    test::storeComplianceRow(f.temp.db(), ComplianceConfig::defaults().copyWith({.killSwitch = true}));

    QVERIFY(f.controller().start(smsPlan({f.account(QStringLiteral("Ana"))}, true, 20),
                                 {gatewayAt(gateway.baseUrl()), kBlastActor, {}}));
    QVERIFY(f.waitUntilFinished());
    QCOMPARE(f.progress().counts, (BlastCounts{1, 0, 0, 0, 1}));
    QVERIFY(gateway.requests().isEmpty());
    QVERIFY(f.notes().isEmpty());
}

void TestBlastRunController::aSenderWhoMayNotReachTheRecipientSendsNothing_data()
{
    QTest::addColumn<bool>("mayBlast");
    QTest::addColumn<QString>("message");

    // The agent role lacks the blasting section, so the run is refused before any send.
    QTest::newRow("no blasting section") << false << "Error: Sending a blast message needs access to SMS Blasting.";
    QTest::newRow("someone else's account")
        << true
        << "Error: Sending a blast message was refused: this account is not among the accounts you may work on.";
}

void TestBlastRunController::aSenderWhoMayNotReachTheRecipientSendsNothing()
{
    QFETCH(bool, mayBlast);
    QFETCH(QString, message);
    BlastFixture f;
    test::T200StandIn gateway;
    const CollectionAccount ana = f.account(QStringLiteral("Ana"));
    Actor sender = kBlastActor;
    if (!mayBlast) {
        sender = {QStringLiteral("agent-2"), QStringLiteral("Al Agent")};
        test::storeActor(f.temp.db(), sender, AppRole::Agent);
    }
    // The account is dealt to the sender, or taken from the blaster after the list was read.
    f.temp.run([id = ana.id, owner = mayBlast ? QStringLiteral("someone-else") : *sender.uuid](SqlConnection& c) {
        // If mayBlast is false, the account goes to the agent so only role access fails; if true,
        // it goes to another owner so only ownership fails.
        c.execute(QStringLiteral("UPDATE collection_accounts SET assigned_to = ? WHERE id = ?"), {owner, id});
    });

    QVERIFY(f.controller().start(smsPlan({ana}, true, 20), {gatewayAt(gateway.baseUrl()), sender, {}}));
    QVERIFY(f.waitUntilFinished());
    // A refusal ends the whole run as Failed, with the reason as its message, rather than counting
    // a skip.
    QCOMPARE(f.progress().phase, BlastProgress::Phase::Failed);
    QCOMPARE(f.progress().message, message);
    QVERIFY(gateway.requests().isEmpty());
    QVERIFY(f.notes().isEmpty());
}

void TestBlastRunController::oneBlastAtATimeAndStopCutsTheWaitShort()
{
    BlastFixture f;
    test::T200StandIn gateway;
    const auto recipients = std::vector{f.account(QStringLiteral("Ana")), f.account(QStringLiteral("Ben"))};
    // A pause far longer than the test may take.
    QVERIFY(f.controller().start(smsPlan(recipients, true, 600000), {gatewayAt(gateway.baseUrl()), kBlastActor, {}}));
    // The ten-minute throttle holds the run in its pause after the first send, which is when the
    // next steps act.
    QTRY_COMPARE(f.progress().counts.processed, 1);

    // A second start is refused while a run is going, and the running blast's total of 2 is left
    // untouched.
    QVERIFY(!f.controller().start(smsPlan(recipients), {nullptr, kBlastActor, {}}));
    QCOMPARE(f.progress().total, 2);

    QElapsedTimer stopping;
    stopping.start();
    // Stopping must break the pause, so the run ends well before the throttle would, in Done with
    // one recipient processed.
    f.controller().stop();
    QVERIFY(f.waitUntilFinished(5000));
    QVERIFY(stopping.elapsed() < 5000);
    QCOMPARE(f.progress().phase, BlastProgress::Phase::Done);
    QCOMPARE(f.progress().counts, (BlastCounts{1, 1, 0, 0, 0}));
    QCOMPARE(gateway.requests().size(), 1);

    // Done, the next blast may start.
    QVERIFY(f.controller().start(smsPlan({recipients[1]}), {nullptr, kBlastActor, {}}));
    // After the stopped run, a fresh offline start is accepted and logs Ben.
    QVERIFY(f.waitUntilFinished());
    QCOMPARE(f.progress().counts.logged, 1);
}

void TestBlastRunController::failedWriteEndsTheRunWithAnError_data()
{
    QTest::addColumn<bool>("live");
    QTest::newRow("offline") << false;
    QTest::newRow("live") << true;
}

void TestBlastRunController::failedWriteEndsTheRunWithAnError()
{
    QFETCH(bool, live);
    BlastFixture f;
    test::T200StandIn gateway;
    CollectionAccount gone = f.account(QStringLiteral("Gone"));
    // The row is deleted after being read, so the plan still lists it but the note write for it
    // fails.
    f.temp.run([id = gone.id](SqlConnection& c) {
        c.execute(QStringLiteral("DELETE FROM collection_accounts WHERE id = ?"), {id});
    });
    QVERIFY(f.controller().start(smsPlan({gone, f.account(QStringLiteral("Ana"))}, live, 20),
                                 {gatewayAt(gateway.baseUrl()), kBlastActor, {}}));
    QVERIFY(f.waitUntilFinished());
    QCOMPARE(f.progress().phase, BlastProgress::Phase::Failed);
    // The first recipient's missing row ends the run, so Ana is never reached and no note is
    // stored, in both offline and live runs.
    QCOMPARE(f.progress().message, QStringLiteral("Error: The account no longer exists."));
    QVERIFY(f.notes().isEmpty());
    // The run is over: another may start.
    QVERIFY(f.controller().start(smsPlan({}), {nullptr, kBlastActor, {}}));
}

void TestBlastRunController::largeOfflineBlastRunsInBatches()
{
    BlastFixture f;
    std::vector<CollectionAccount> recipients;
    for (int i = 0; i < 250; ++i)
        recipients.push_back(f.account(QStringLiteral("P%1").arg(i)));
    QList<int> processedSeen;
    // Records processed on every published progress; the returned subscription is held for the
    // whole test.
    const auto subscription = f.container.listen(
        blastRunProvider, [&processedSeen](const BlastProgress& p) { processedSeen << p.counts.processed; });
    QVERIFY(f.controller().start(smsPlan(recipients), {nullptr, kBlastActor, {}}));
    QVERIFY(f.waitUntilFinished());
    QCOMPARE(f.progress().counts, (BlastCounts{250, 0, 0, 250, 0}));
    QCOMPARE(f.notes().size(), 250);
    // The progress moved in steps between the batches, not only at the end.
    QVERIFY(processedSeen.contains(BlastRunController::kOfflineBatch));
}

void TestBlastRunController::closingLineTellsTheOutcomeAndWhySkipped_data()
{
    QTest::addColumn<QList<int>>("statuses");  // the gateway's answers, in order
    QTest::addColumn<Hurdle>("hurdle");
    QTest::addColumn<QString>("message");
    QTest::addColumn<BlastOutcome>("outcome");

    const QString done = QStringLiteral("Blast done — ");
    QTest::newRow("all sent") << QList{200, 200} << Hurdle::None << done + "sent 2 · logged 0 · failed 0 · skipped 0"
                              << BlastOutcome::Delivered;
    QTest::newRow("some failed") << QList{200, 500} << Hurdle::None << done + "sent 1 · logged 0 · failed 1 · skipped 0"
                                 << BlastOutcome::SomeFailed;
    QTest::newRow("all failed") << QList{500, 500} << Hurdle::None << done + "sent 0 · logged 0 · failed 2 · skipped 0"
                                << BlastOutcome::AllFailed;
    QTest::newRow("do not contact") << QList{200} << Hurdle::DoNotContactSecond
                                    << done + "sent 1 · logged 0 · failed 0 · skipped 1 (do not contact 1)"
                                    << BlastOutcome::Delivered;
    QTest::newRow("no address") << QList{500} << Hurdle::NoAddressSecond
                                << done + "sent 0 · logged 0 · failed 1 · skipped 1 (no address 1)"
                                << BlastOutcome::AllFailed;
    QTest::newRow("daily cap") << QList<int>{} << Hurdle::DailyCap
                               << done + "sent 0 · logged 0 · failed 0 · skipped 2 (daily cap reached 2)"
                               << BlastOutcome::NoneWent;
    QTest::newRow("outside the call window")
        << QList<int>{} << Hurdle::OutsideWindow
        << done + "sent 0 · logged 0 · failed 0 · skipped 2 (outside call window 2)" << BlastOutcome::NoneWent;
    QTest::newRow("kill switch") << QList<int>{} << Hurdle::KillSwitch
                                 << done + "sent 0 · logged 0 · failed 0 · skipped 2 (collections halted 2)"
                                 << BlastOutcome::NoneWent;
}

void TestBlastRunController::closingLineTellsTheOutcomeAndWhySkipped()
{
    QFETCH(QList<int>, statuses);
    QFETCH(Hurdle, hurdle);
    QFETCH(QString, message);
    QFETCH(BlastOutcome, outcome);

    BlastFixture f;
    test::T200StandIn gateway;
    int answered = 0;
    gateway.setResponder([&statuses, &answered](const test::RecordedRequest&) {
        // Answers come from the list in order, and any request beyond it gets 500.
        const int status = statuses.value(answered++, 500);
        return test::StandInReply::answer(status, status == 200 ? kT200Taken : QByteArrayLiteral("busy"));
    });
    const CollectionAccount first = f.account(QStringLiteral("Ana"));
    // Only the no-address case builds Ben with an empty mobile; every other case gives both
    // accounts the default mobile.
    const CollectionAccount second = hurdle == Hurdle::NoAddressSecond ? f.account(QStringLiteral("Ben"), QString())
                                                                       : f.account(QStringLiteral("Ben"));
    const ComplianceConfig defaults = ComplianceConfig::defaults();
    switch (hurdle) {
    case Hurdle::DoNotContactSecond:
        // Flagged after the blast's list was read.
        f.setDoNotContact(second);
        break;
    case Hurdle::DailyCap:
        // A cap of zero skips both recipients before any request, so the outcome is NoneWent.
        test::storeComplianceRow(f.temp.db(), defaults.copyWith({.dailyFreqCap = 0}));
        break;
    case Hurdle::OutsideWindow:
        // The blast runs at ten; neither account is past due or consented to SMS.
        test::storeComplianceRow(f.temp.db(), defaults.copyWith({.callWindowStartHour = 12}));
        break;
    case Hurdle::KillSwitch:
        test::storeComplianceRow(f.temp.db(), defaults.copyWith({.killSwitch = true}));
        break;
    case Hurdle::None:
    case Hurdle::NoAddressSecond:
        break;
    }

    // Both recipients are planned before any hurdle changes the stored rows, so the hurdles act on
    // what the controller reloads.
    QVERIFY(f.controller().start(smsPlan({first, second}, true, 20), {gatewayAt(gateway.baseUrl()), kBlastActor, {}}));
    QVERIFY(f.waitUntilFinished());
    QCOMPARE(f.progress().phase, BlastProgress::Phase::Done);
    QCOMPARE(f.progress().message, message);
    // The outcome is worked out from the counts alone; for example, 0 sent and 1 failed with 1
    // skipped gives AllFailed.
    QCOMPARE(BlastTexts::outcome(f.progress().counts), outcome);
    // Each case lists exactly the answers it needs, so a skipped recipient must leave no request;
    // the hurdle cases expect none at all.
    QCOMPARE(gateway.requests().size(), statuses.size());
}

QTEST_MAIN(TestBlastRunController)
#include "tst_blast_run_controller.moc"
