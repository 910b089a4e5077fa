#include "features/messaging/blast_run_controller.h"

#include "core/providers/clock_provider.h"
#include "core/state/state.h"
#include "features/common/app_database_provider.h"
#include "support/await_future.h"
#include "support/collections_rows.h"
#include "support/stored_compliance.h"
#include "support/t200_stand_in.h"
#include "support/temp_database.h"
#include "support/yeastar_stand_in.h"

#include <QElapsedTimer>
#include <QTest>

using namespace virav;

namespace {

using namespace std::chrono_literals;

const QDateTime kBlastMorning(QDate(2026, 3, 2), QTime(10, 0, 0));
const Actor kBlastActor{QStringLiteral("user-1"), QStringLiteral("Bea Blaster")};
const HttpTimeouts kBlastTimeouts{2000ms, 2000ms};
const QByteArray kT200Taken = QByteArrayLiteral("Response: Success\r\nMessage: Commit successfully!\r\n");

struct BlastFixture {
    test::TempDatabase temp;
    state::ProviderContainer container{{appDatabaseProvider.overrideWithValue(&temp.db()),
                                        clockProvider.overrideWithValue([] { return kBlastMorning; })}};

    BlastRunController& controller() { return container.notifier(blastRunProvider); }
    const BlastProgress& progress() { return container.read(blastRunProvider); }

    CollectionAccount account(const QString& name, std::optional<QString> mobile = QStringLiteral("09171234567"),
                              std::optional<QString> email = QStringLiteral("a@example.com"))
    {
        auto row = test::accountRow(name);
        row.mobile = mobile;
        row.email = email;
        row.outstandingCents = 150000;
        const qint64 id = test::insertRow(temp, row);
        return *test::rowById<CollectionAccount>(temp, id);
    }

    void setDoNotContact(const CollectionAccount& account)
    {
        temp.run([id = account.id](SqlConnection& c) {
            c.execute(QStringLiteral("UPDATE collection_accounts SET do_not_contact = 1 WHERE id = ?"), {id});
        });
    }

    QStringList notes()
    {
        QStringList result;
        for (const CollectionActivity& activity : test::allRows<CollectionActivity>(temp))
            result << activity.type + QLatin1Char(':') + activity.remarks.value_or(QString());
        return result;
    }

    bool waitUntilFinished(int timeoutMs = 10000)
    {
        return QTest::qWaitFor([this] { return !progress().sending(); }, timeoutMs);
    }
};

BlastPlan smsPlan(std::vector<CollectionAccount> recipients, bool live = false, int throttleMs = 0)
{
    return {BlastTexts::kSms, QStringLiteral("  Hi <CH Name>, pay <Outstanding>.  "), std::move(recipients), live,
            throttleMs};
}

std::shared_ptr<MessagingService> gatewayAt(const QString& url, const QString& type = QStringLiteral("t200"))
{
    MessagingConfig config;
    config.gatewayType = type;
    config.smsUrl = url;
    config.smsUser = QStringLiteral("api");
    config.smsPass = QStringLiteral("secret");
    return std::make_shared<MessagingService>(config, platform::systemClock(), kBlastTimeouts);
}

}  // namespace

class TestBlastRunController : public QObject {
    Q_OBJECT

private slots:
    void offlineSmsLogsSkipsAndFinishes();
    void emailNotesReadTheSubjectAsTheyGo();
    void liveT200OneSentOneFailed();
    void liveYeastarNoteCarriesTheMessageId();
    void refusedRecipientIsSkippedWithoutSending();
    void oneBlastAtATimeAndStopCutsTheWaitShort();
    void failedWriteEndsTheRunWithAnError_data();
    void failedWriteEndsTheRunWithAnError();
    void largeOfflineBlastRunsInBatches();
};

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
    QCOMPARE(f.progress().counts, (BlastCounts{3, 0, 0, 1, 2}));
    QCOMPARE(f.progress().message, QStringLiteral("Blast done — sent 0 · logged 1 · failed 0 · skipped 2"));
    QCOMPARE(f.notes(), QStringList{"sms:(offline) Hi Ana, pay ₱1,500.00."});
}

void TestBlastRunController::emailNotesReadTheSubjectAsTheyGo()
{
    BlastFixture f;
    std::vector<CollectionAccount> recipients;
    for (int i = 0; i < BlastRunController::kOfflineBatch + 1; ++i)
        recipients.push_back(f.account(QStringLiteral("P%1").arg(i)));
    int asked = 0;
    const auto subject = [&asked] { return ++asked == 1 ? QStringLiteral(" Notice ") : QStringLiteral("Second"); };
    QVERIFY(f.controller().start({BlastTexts::kEmail, QStringLiteral("Dear <CH Name>"), recipients, false, 0},
                                 {nullptr, kBlastActor, subject}));
    QVERIFY(f.waitUntilFinished());

    QCOMPARE(f.progress().counts.logged, BlastRunController::kOfflineBatch + 1);
    const QStringList notes = f.notes();
    QCOMPARE(notes.first(), QStringLiteral("email:(logged) Notice — Dear P0"));
    QCOMPARE(notes.last(), QStringLiteral("email:(logged) Second — Dear P%1").arg(BlastRunController::kOfflineBatch));
}

void TestBlastRunController::liveT200OneSentOneFailed()
{
    BlastFixture f;
    test::T200StandIn gateway;
    int requests = 0;
    gateway.setResponder([&requests](const test::RecordedRequest&) {
        return ++requests == 1 ? test::StandInReply::answer(200, kT200Taken)
                               : test::StandInReply::answer(500, QByteArrayLiteral("busy"));
    });
    const auto recipients = std::vector{f.account(QStringLiteral("Ana")), f.account(QStringLiteral("Ben"))};

    QVERIFY(f.controller().start(smsPlan(recipients, true, 20), {gatewayAt(gateway.baseUrl()), kBlastActor, {}}));
    QVERIFY(f.waitUntilFinished());

    QCOMPARE(f.progress().counts, (BlastCounts{2, 1, 1, 0, 0}));
    QCOMPARE(gateway.requests().size(), 2);
    const QStringList notes = f.notes();
    QCOMPARE(notes.size(), 2);
    QCOMPARE(notes[0], QStringLiteral("sms:SENT Hi Ana, pay ₱1,500.00."));
    QVERIFY2(notes[1].startsWith(QStringLiteral("sms:FAILED (")) && notes[1].endsWith(") Hi Ben, pay ₱1,500.00."),
             qPrintable(notes[1]));
}

void TestBlastRunController::liveYeastarNoteCarriesTheMessageId()
{
    BlastFixture f;
    test::YeastarStandIn gateway(QStringLiteral("api"), QStringLiteral("5ebe2294ecd0e0f08eab7690d2a6ee69"));
    gateway.setSendReply(test::StandInReply::json(R"({"status":"Success","smsid":"9001"})"));
    QVERIFY(f.controller().start(smsPlan({f.account(QStringLiteral("Ana"))}, true, 20),
                                 {gatewayAt(gateway.baseUrl(), QStringLiteral("yeastar")), kBlastActor, {}}));
    QVERIFY(f.waitUntilFinished());
    QCOMPARE(f.progress().counts, (BlastCounts{1, 1, 0, 0, 0}));
    QCOMPARE(f.notes(), QStringList{"sms:SENT #9001 Hi Ana, pay ₱1,500.00."});
}

void TestBlastRunController::refusedRecipientIsSkippedWithoutSending()
{
    BlastFixture f;
    test::T200StandIn gateway;
    test::storeComplianceRow(f.temp.db(), ComplianceConfig::defaults().copyWith({.killSwitch = true}));

    QVERIFY(f.controller().start(smsPlan({f.account(QStringLiteral("Ana"))}, true, 20),
                                 {gatewayAt(gateway.baseUrl()), kBlastActor, {}}));
    QVERIFY(f.waitUntilFinished());
    QCOMPARE(f.progress().counts, (BlastCounts{1, 0, 0, 0, 1}));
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
    QTRY_COMPARE(f.progress().counts.processed, 1);

    QVERIFY(!f.controller().start(smsPlan(recipients), {nullptr, kBlastActor, {}}));
    QCOMPARE(f.progress().total, 2);

    QElapsedTimer stopping;
    stopping.start();
    f.controller().stop();
    QVERIFY(f.waitUntilFinished(5000));
    QVERIFY(stopping.elapsed() < 5000);
    QCOMPARE(f.progress().phase, BlastProgress::Phase::Done);
    QCOMPARE(f.progress().counts, (BlastCounts{1, 1, 0, 0, 0}));
    QCOMPARE(gateway.requests().size(), 1);

    // Done, the next blast may start.
    QVERIFY(f.controller().start(smsPlan({recipients[1]}), {nullptr, kBlastActor, {}}));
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
    f.temp.run([id = gone.id](SqlConnection& c) {
        c.execute(QStringLiteral("DELETE FROM collection_accounts WHERE id = ?"), {id});
    });
    QVERIFY(f.controller().start(smsPlan({gone, f.account(QStringLiteral("Ana"))}, live, 20),
                                 {gatewayAt(gateway.baseUrl()), kBlastActor, {}}));
    QVERIFY(f.waitUntilFinished());
    QCOMPARE(f.progress().phase, BlastProgress::Phase::Failed);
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
    const auto subscription = f.container.listen(
        blastRunProvider, [&processedSeen](const BlastProgress& p) { processedSeen << p.counts.processed; });
    QVERIFY(f.controller().start(smsPlan(recipients), {nullptr, kBlastActor, {}}));
    QVERIFY(f.waitUntilFinished());
    QCOMPARE(f.progress().counts, (BlastCounts{250, 0, 0, 250, 0}));
    QCOMPARE(f.notes().size(), 250);
    // The progress moved in steps between the batches, not only at the end.
    QVERIFY(processedSeen.contains(BlastRunController::kOfflineBatch));
}

QTEST_MAIN(TestBlastRunController)
#include "tst_blast_run_controller.moc"
