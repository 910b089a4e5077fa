// What the sync page says of a synchronisation that met a hostile or broken hub: a failure tells
// what was pushed and pulled before it, since that stays done; the other PCs' first administrators
// are spoken of once; a redirect and an answer without a text say what happened.

#include "core/sync/sync_service.h"
#include "features/sync/sync_page_controller.h"

#include <QTest>

using namespace virav;
using Tone = SyncMessage::Tone;

namespace {

// The sentence that comes before the hub's own message in these expected texts when an HTTP status
// is set; it is absent when no status is given.
const QString kEndpoint = SyncService::kEndpointFailed;
// Appended only when something was pushed or pulled before the failure.
const QString kStayDone = QStringLiteral(" Those stay done; the next sync goes on from there.");

// Sets pushed, pulled and httpStatus on a failure, the values these failure texts are built from.
SyncResult failedAfter(int pushed, int pulled, const char* message, std::optional<int> httpStatus)
{
    SyncResult result = SyncResult::failure(QString::fromUtf8(message), 4);
    result.pushed = pushed;
    result.pulled = pulled;
    result.httpStatus = httpStatus;
    return result;
}

// A successful sync that pulled 5 rows and received one more per other PC, each extra row skipped
// as that PC's first administrator; for 3 other PCs, received is 8 and skipped is 3.
SyncResult withAdministrators(int otherPcs)
{
    SyncResult result;
    result.ok = true;
    result.pulled = 5;
    result.received = 5 + otherPcs;
    result.skipped = otherPcs;
    // The uuids differ only in their last digit, so each skip is a separate record while all share
    // the user name "admin".
    for (int i = 0; i < otherPcs; ++i)
        result.skippedRecords.push_back({QStringLiteral("users"),
                                         "0f1e2d3c-aaaa-4bbb-8ccc-00000000000" + std::to_string(i),
                                         QStringLiteral("admin"),
                                         SkippedRecord::Reason::FirstAdministrator,
                                         {}});
    return result;
}

}  // namespace

class TestSyncHostileMessages : public QObject {
    Q_OBJECT

private slots:
    void saidOnce_data();
    void saidOnce();
};

void TestSyncHostileMessages::saidOnce_data()
{
    QTest::addColumn<SyncResult>("result");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("tone");

    // Pushed 3 before a 503 gives the endpoint sentence, the message, then a new line with the
    // counts and kStayDone.
    QTest::newRow("failed after the push") << failedAfter(3, 0, "HTTP 503: the hub gave no reason.", 503)
                                           << QStringLiteral("Sync failed: ") + kEndpoint +
                                                  "HTTP 503: the hub gave no reason.\nBefore it stopped: pushed 3, "
                                                  "pulled 0." +
                                                  kStayDone
                                           << int(Tone::Error);
    // No HTTP status means no endpoint sentence, but the 120 pulled rows still bring the counts
    // line.
    QTest::newRow("failed after pages were pulled")
        << failedAfter(0, 120, "The hub at 10.0.0.5:8765 did not answer within 30 s", std::nullopt)
        << QStringLiteral("Sync failed: The hub at 10.0.0.5:8765 did not answer within 30 s\nBefore it stopped: "
                          "pushed 0, pulled 120.") +
               kStayDone
        << int(Tone::Error);
    // Nothing moved, so the text ends with the message and has no counts line.
    QTest::newRow("failed before anything moved")
        << failedAfter(0, 0, "HTTP 500: disk full", 500)
        << QStringLiteral("Sync failed: ") + kEndpoint + "HTTP 500: disk full" << int(Tone::Error);
    // A redirect is reported as a failure, its own message kept whole after the endpoint sentence.
    QTest::newRow("a redirect")
        << failedAfter(0, 0,
                       "HTTP 302: the hub sends the request on to https://hub.office/sync/pull, and this PC does not "
                       "follow it (the access token would go along). Enter the address the hub is reached at.",
                       302)
        << QStringLiteral("Sync failed: ") + kEndpoint +
               "HTTP 302: the hub sends the request on to https://hub.office/sync/pull, and this PC does not follow it "
               "(the access token would go along). Enter the address the hub is reached at."
        << int(Tone::Error);

    // A first-administrator skip is named once, keeps the tone at success and adds no "skipped"
    // count to the counts.
    QTest::newRow("one other PC's first administrator")
        << withAdministrators(1)
        << QStringLiteral(
               "Synced — pushed 0, pulled 5. The other PC's first administrator \"admin\" is kept on that PC "
               "only.")
        << int(Tone::Success);
    // With several such skips one sentence gives the number of PCs instead of one line per PC.
    QTest::newRow("three other PCs' first administrators")
        << withAdministrators(3)
        << QStringLiteral("Synced — pushed 0, pulled 5. The first administrator \"admin\" of each of the 3 other PCs "
                          "is kept on that PC only.")
        << int(Tone::Success);
}

void TestSyncHostileMessages::saidOnce()
{
    QFETCH(SyncResult, result);
    QFETCH(QString, text);
    QFETCH(int, tone);
    // Text and tone are compared together as one SyncMessage.
    QCOMPARE(SyncPageController::resultMessage(result), (SyncMessage{text, Tone(tone)}));
}

QTEST_MAIN(TestSyncHostileMessages)
#include "tst_sync_hostile_messages.moc"
