/*
 * Checks the text and tone the sync page controller gives a finished sync, as a data-driven Qt
 * test. Each row builds a SyncResult, and the test compares the whole SyncMessage from
 * resultMessage with the expected text and tone. The rows cover a hub log that went back, a
 * database copied from another PC, both at once, and neither. The tone is carried as an int in the
 * data columns and turned back into a Tone before the comparison.
 */
#include "features/sync/sync_page_controller.h"

#include <QTest>

using namespace virav;
using Tone = SyncMessage::Tone;

namespace {

// Builds a successful result; received is set to pulled, so synced(40, 12) gives pushed 40, pulled
// 12, received 12.
SyncResult synced(int pushed, int pulled)
{
    SyncResult result;
    result.ok = true;
    result.pushed = pushed;
    result.pulled = pulled;
    result.received = pulled;
    return result;
}

}  // namespace

// What the sync page says when this PC had to send everything again: a hub put back from an
// older copy, a database file copied here from another PC.
class TestSyncTrustMessages : public QObject {
    Q_OBJECT

private slots:
    void startingOverIsToldInAmber_data();
    void startingOverIsToldInAmber();
};

void TestSyncTrustMessages::startingOverIsToldInAmber_data()
{
    QTest::addColumn<SyncResult>("result");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("tone");
    SyncResult wentBack = synced(40, 12);
    wentBack.logWentBack = true;
    SyncResult copied = synced(40, 0);
    copied.renewedFromDeviceId = QStringLiteral("pc-1a2b3c4d");
    // Starts from copied, so it keeps pushed 40, pulled 0 and the device id. Its expected text is
    // the copy sentence followed by the log sentence.
    SyncResult both = copied;
    both.logWentBack = true;
    QTest::newRow("a hub put back")
        << wentBack
        << "Synced — pushed 40, pulled 12. The hub's log went back (its file was put back from an older copy): this PC "
           "sent all its records again and read the hub's log from its start. Sync the other PCs too."
        << int(Tone::Warning);
    QTest::newRow("a copied database")
        << copied
        << "Synced — pushed 40, pulled 0. This database was copied here from another PC (where it is pc-1a2b3c4d): "
           "this PC took a device id of its own, sent all its records again and read the hub's log from its start."
        << int(Tone::Warning);
    QTest::newRow("both")
        << both
        << "Synced — pushed 40, pulled 0. This database was copied here from another PC (where it is pc-1a2b3c4d): "
           "this PC took a device id of its own, sent all its records again and read the hub's log from its start. "
           "The hub's log went back (its file was put back from an older copy): this PC sent all its records again "
           "and read the hub's log from its start. Sync the other PCs too."
        << int(Tone::Warning);
    // With neither flag set, only the counts line is given and the tone is Success.
    QTest::newRow("neither") << synced(40, 12) << "Synced — pushed 40, pulled 12." << int(Tone::Success);
}

void TestSyncTrustMessages::startingOverIsToldInAmber()
{
    QFETCH(SyncResult, result);
    QFETCH(QString, text);
    QFETCH(int, tone);
    // The comparison needs the text, to the last character, and the tone to match. The extra
    // parentheses keep the braced initializer's comma out of the macro's arguments.
    QCOMPARE(SyncPageController::resultMessage(result), (SyncMessage{text, Tone(tone)}));
}

QTEST_GUILESS_MAIN(TestSyncTrustMessages)
#include "tst_sync_trust_messages.moc"
