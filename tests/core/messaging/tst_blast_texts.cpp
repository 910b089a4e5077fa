/*
 * Qt Test cases for the user-facing texts of a bulk SMS or email send: how the recipient limit is
 * read, the gateway banner, the recipient count line and buttons, the confirmation dialog,
 * progress, done and stopped lines, and the note stored per recipient. Each slot calls one static
 * BlastTexts builder and compares it with an exact expected string, so any change to wording,
 * spacing or separators shows up here.
 */
#include "core/messaging/blast_texts.h"

#include <QTest>

using namespace virav;

class TestBlastTexts : public QObject {
    Q_OBJECT

private slots:
    void willSendTo_data();
    void willSendTo();
    void banner_data();
    void banner();
    void countAndButtons();
    void confirmation();
    void progressAndDone();
    void notes();
};

void TestBlastTexts::willSendTo_data()
{
    QTest::addColumn<QString>("limit");
    QTest::addColumn<int>("eligible");
    QTest::addColumn<int>("willSend");

    // Limit text that trims to a positive whole number caps the eligible count. Zero, a negative
    // number, non-digits or a fraction all mean every eligible recipient.
    QTest::newRow("the default limit") << "200" << 500 << 200;
    QTest::newRow("never more than eligible") << "200" << 12 << 12;
    QTest::newRow("blanks around") << " 5 " << 12 << 5;
    QTest::newRow("zero means all") << "0" << 12 << 12;
    QTest::newRow("negative means all") << "-3" << 12 << 12;
    QTest::newRow("not a number means all") << "lots" << 12 << 12;
    QTest::newRow("a fraction means all") << "2.5" << 12 << 12;
    QTest::newRow("nobody eligible") << "200" << 0 << 0;
    // A limit beyond the int range does not fail or wrap: 7 eligible still gives 7.
    QTest::newRow("past the int range still clamps") << "99999999999" << 7 << 7;
}

void TestBlastTexts::willSendTo()
{
    QFETCH(QString, limit);
    QFETCH(int, eligible);
    QFETCH(int, willSend);
    QCOMPARE(BlastTexts::willSendTo(limit, eligible), willSend);
}

void TestBlastTexts::banner_data()
{
    QTest::addColumn<QString>("channel");
    QTest::addColumn<MessagingConfig>("config");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("set");

    // With the default gateway type, the banner shows the port list. The copy below sets another
    // type and a trunk, so its banner names the trunk instead.
    MessagingConfig t200;
    t200.smsUrl = QStringLiteral("http://10.0.0.5:80");
    t200.smsPort = QStringLiteral("1,2");
    MessagingConfig yeastar = t200;
    yeastar.gatewayType = QStringLiteral("yeastar");
    yeastar.smsTrunk = QStringLiteral("GSM2");
    MessagingConfig blank;
    // A URL made only of blanks counts as unset, so the SMS banner reports offline and the set
    // flag is false.
    blank.smsUrl = QStringLiteral("   ");
    MessagingConfig smtp;
    smtp.smtpHost = QStringLiteral("smtp.example.com");

    QTest::newRow("t200") << "sms" << t200 << "SMS: T200 http://10.0.0.5:80 · port 1,2 — LIVE" << true;
    QTest::newRow("yeastar") << "sms" << yeastar << "SMS: YEASTAR http://10.0.0.5:80 · trunk GSM2 — LIVE" << true;
    QTest::newRow("blank url") << "sms" << blank
                               << "No SMS gateway set — OFFLINE (logs only). Set it in Gateway settings." << false;
    QTest::newRow("smtp") << "email" << smtp << "SMTP: smtp.example.com — (send coming soon; logs for now)" << true;
    // For email, only the SMTP host matters. A config with an SMS gateway but no SMTP host is
    // still offline.
    QTest::newRow("no smtp") << "email" << t200 << "No SMTP set — OFFLINE (logs only)." << false;
}

void TestBlastTexts::banner()
{
    QFETCH(QString, channel);
    QFETCH(MessagingConfig, config);
    QFETCH(QString, text);
    QFETCH(bool, set);
    // Text and the set flag are compared together as one BlastBanner value.
    QCOMPARE(BlastTexts::banner(channel, config), (BlastBanner{text, set}));
}

void TestBlastTexts::countAndButtons()
{
    // With no eligible count yet, the line shows a counting message whatever the will-send number
    // is. The channel picks "has mobile" or "has email" in the filled-in line.
    QCOMPARE(BlastTexts::countLine("sms", std::nullopt, 0), QStringLiteral("Counting recipients…"));
    QCOMPARE(BlastTexts::countLine("sms", 40, 12),
             QStringLiteral("Eligible: 40  ·  will send to: 12  (has mobile, not DNC)"));
    QCOMPARE(BlastTexts::countLine("email", 3, 3),
             QStringLiteral("Eligible: 3  ·  will send to: 3  (has email, not DNC)"));
    QCOMPARE(BlastTexts::sendButton("sms", 12), QStringLiteral("Send SMS Blast (12)"));
    QCOMPARE(BlastTexts::sendButton("email", 0), QStringLiteral("Send Email Blast (0)"));
    // Inputs are inserted as given: the "%1" and "%2" in them stay literal and are not filled as
    // placeholders.
    QCOMPARE(BlastTexts::previewLine("Ana %1", "Hi %2 Ana"), QStringLiteral("Preview (Ana %1): Hi %2 Ana"));
}

void TestBlastTexts::confirmation()
{
    QCOMPARE(BlastTexts::confirmTitle("sms"), QStringLiteral("SMS Blast — confirm"));
    QCOMPARE(BlastTexts::confirmTitle("email"), QStringLiteral("Email Blast — confirm"));
    QCOMPARE(BlastTexts::confirmText(5, true, "http://10.0.0.5"),
             QStringLiteral("Recipients: 5\nMode: LIVE send via gateway (http://10.0.0.5)\n\n"
                            "Do-Not-Contact accounts are automatically excluded."));
    // In offline mode the gateway URL is ignored and does not appear in the text.
    QCOMPARE(BlastTexts::confirmText(7, false, "http://ignored"),
             QStringLiteral("Recipients: 7\nMode: OFFLINE — logs to history only (no gateway).\n\n"
                            "Do-Not-Contact accounts are automatically excluded."));
    QCOMPARE(BlastTexts::confirmButton(7), QStringLiteral("Start (7)"));
}

void TestBlastTexts::progressAndDone()
{
    // Nine recipients handled: 4 sent, 3 logged, and 1 each failed and skipped, as the expected
    // lines show.
    const BlastCounts counts{9, 4, 1, 3, 1};
    QCOMPARE(BlastTexts::progressLine(counts, 10),
             QStringLiteral("Progress: 9 / 10  ·  sent 4 · logged 3 · failed 1 · skipped 1"));
    QCOMPARE(BlastTexts::doneLine(counts), QStringLiteral("Blast done — sent 4 · logged 3 · failed 1 · skipped 1"));
    // A stopped blast says so, and how far of its recipients it went.
    BlastSkips skips;
    skips.doNotContact = 1;
    // The stopped line uses the blast's full total, 20, rather than the progress total, and lists
    // each nonzero skip reason in parentheses.
    QCOMPARE(
        BlastTexts::stoppedLine(counts, 20, skips),
        QStringLiteral("Blast stopped after 9 of 20 — sent 4 · logged 3 · failed 1 · skipped 1 (do not contact 1)"));
}

void TestBlastTexts::notes()
{
    QCOMPARE(BlastTexts::sentNote(QStringLiteral("9001"), "Hi"), QStringLiteral("SENT #9001 Hi"));
    // Without a message id, the note drops both the "#" and the id.
    QCOMPARE(BlastTexts::sentNote(std::nullopt, "Hi"), QStringLiteral("SENT Hi"));
    QCOMPARE(BlastTexts::offlineNote("Hi %1"), QStringLiteral("(offline) Hi %1"));
    QCOMPARE(BlastTexts::failedNote("HTTP 500", "Hi"), QStringLiteral("FAILED (HTTP 500) Hi"));
    QCOMPARE(BlastTexts::emailNote("Notice", "Hi"), QStringLiteral("(logged) Notice — Hi"));
    // An empty subject is not trimmed away, which leaves two blanks before the dash.
    QCOMPARE(BlastTexts::emailNote("", "Hi"), QStringLiteral("(logged)  — Hi"));
}

QTEST_MAIN(TestBlastTexts)
#include "tst_blast_texts.moc"
