#include "app/virav_app.h"
#include "core/providers/clock_provider.h"
#include "core/providers/secure_store_provider.h"
#include "core/state/state.h"
#include "data/repositories/messaging_settings_store.h"
#include "features/common/app_database_provider.h"
#include "features/common/confirm_dialog.h"
#include "features/common/elided_label.h"
#include "features/common/load_state_view.h"
#include "features/common/message_bar.h"
#include "features/common/messaging_providers.h"
#include "features/common/session_actor.h"
#include "features/messaging/blast_run_controller.h"
#include "features/messaging/blasts/blast_screen.h"
#include "features/messaging/gateway_settings_dialog.h"
#include "support/audit_log_reader.h"
#include "support/collections_rows.h"
#include "support/memory_secure_store.h"
#include "support/t200_stand_in.h"
#include "support/temp_database.h"
#include "support/ui/accessible_events.h"
#include "support/ui/assistive_input.h"
#include "support/ui/blast_screen_fixture.h"
#include "support/ui/shown_widget.h"
#include "support/ui/test_session.h"
#include "support/ui/user_input.h"
#include "support/ui/widget_lookup.h"
#include "support/ui_await.h"
#include "support/worker_gate.h"
#include "support/yeastar_stand_in.h"
#include "tables/clients_table.h"
#include "tables/message_templates_table.h"

#include <QAbstractItemView>
#include <QAccessible>
#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QTest>

#include <memory>

using namespace virav;

namespace {

using test::BlastScreenFixture;
using test::kBlastScreenWaitMs;

// Returns the dialog only once its primary button is enabled, which is the sign that the stored
// settings have loaded. If the button stays disabled past kBlastScreenWaitMs the helper returns
// nullptr, so the caller's QVERIFY fails instead of editing a half-loaded form. If no dialog was
// shown at all, the null from shownChild passes straight through.
GatewaySettingsDialog* openGatewayDialog(BlastScreenFixture& f)
{
    QTest::mouseClick(f.button("gatewaySettingsButton"), Qt::LeftButton);
    auto* dialog = test::shownChild<GatewaySettingsDialog>(*f.screen);
    if (dialog && !QTest::qWaitFor([&] { return dialog->primaryButton().isEnabled(); }, kBlastScreenWaitMs))
        return nullptr;
    return dialog;
}

QLineEdit* dialogField(GatewaySettingsDialog& dialog, const char* name)
{
    // The name is matched against the child's object name; callers holding a QString pass it
    // through toLatin1 first.
    return test::child<QLineEdit>(dialog, QString::fromLatin1(name));
}

// The words under a field of the dialog, empty while none show.
QString problemUnder(GatewaySettingsDialog& dialog, const QString& lineName)
{
    auto* line = test::child<QLabel>(dialog, lineName);
    // A hidden label counts as no problem even if it still holds old text, so comparing with an
    // empty QString tests visibility as well as wording.
    return line->isVisible() ? line->text() : QString();
}

// An SMS template stored for every client.
void storeSmsTemplate(BlastScreenFixture& f, const QString& uuid, const QString& name, const QString& body)
{
    // The row comes back from insert without the channel it belongs to; setting type to "sms"
    // before insertRow is what makes it appear in the SMS screen's picker.
    auto row = MessageTemplatesCompanion::insert(uuid, name, body);
    row.type = QStringLiteral("sms");
    test::insertRow(f.temp, row);
}

}  // namespace

// QTest runs every private slot in declaration order. A slot ending in _data fills the columns and
// rows that the slot of the same name reads with QFETCH, and the body runs once per row.
class TestBlastScreens : public QObject {
    Q_OBJECT

private slots:
    void liveSmsBlastSendsToTheRightRecipientsAndWritesHistory();
    void countFollowsTheFiltersAndTheLimit_data();
    void countFollowsTheFiltersAndTheLimit();
    void sendWaitsForAMessageAndRecipients();
    void offlineBlastLogsToHistoryOnly();
    void emailBlastLogsWithTheSubject();
    void templatePickerPutsTheStoredBody();
    void templatePickerIsNotChosenByAnArrowKey();
    void aTemplateAsksBeforeReplacingTypedTextAndCanBeUndone_data();
    void aTemplateAsksBeforeReplacingTypedTextAndCanBeUndone();
    void cancellingTheConfirmationSendsNothing();
    void stopEndsTheRunAndTheScreenLeavesSending();
    void progressIsToldAtACalmRate();
    void reopenedScreenShowsTheRunningBlast();
    void failedWriteShowsTheErrorAndEndsSending();
    void closingBarToneFollowsTheOutcome_data();
    void closingBarToneFollowsTheOutcome();
    void previewShowsMarkupAsTyped();

    void gatewayDialogTypeSwitchProposesTheThrottle();
    void gatewayFieldsAreReadByTheirTypesCaptions_data();
    void gatewayFieldsAreReadByTheirTypesCaptions();
    void gatewayDialogSaveStoresTheNormalisedForm();
    void gatewayDialogUntouchedPasswordKeepsTheStoredOne();
    void gatewayDialogSavesAPasswordSetByAssistiveTechnology_data();
    void gatewayDialogSavesAPasswordSetByAssistiveTechnology();
    void gatewayDialogRefusesWhatIsNoGatewayUnderTheField_data();
    void gatewayDialogRefusesWhatIsNoGatewayUnderTheField();
    void gatewayDialogRefusesAThrottleOfZeroOrLess_data();
    void gatewayDialogRefusesAThrottleOfZeroOrLess();
    void gatewayDialogTestsTheUnsavedForm();
    void gatewayDialogSendsTheStoredPasswordOnlyToItsAddress_data();
    void gatewayDialogSendsTheStoredPasswordOnlyToItsAddress();
    void gatewayDialogYeastarTestLogsIn();
    void gatewayDialogSaveWaitsForTheStoredSettings();
    void gatewayDialogShowsALoadFailure();
    void quittingDuringABlastAsksFirst();
};

void TestBlastScreens::liveSmsBlastSendsToTheRightRecipientsAndWritesHistory()
{
    BlastScreenFixture f;
    test::T200StandIn gateway;
    // Of the five accounts only the first two can receive: the third is marked do-not-contact, the
    // fourth lacks SMS consent and the fifth has no mobile. The count line therefore reads 2 out
    // of 5.
    f.account(QStringLiteral("Ana"), 300000, QStringLiteral("09170000001"));
    f.account(QStringLiteral("Ben"), 200000, QStringLiteral("09170000002"));
    f.account(QStringLiteral("Cy"), 900000, QStringLiteral("09170000003"), true, true);  // do not contact
    f.account(QStringLiteral("Dee"), 800000, QStringLiteral("09170000004"), false);      // no SMS consent
    f.account(QStringLiteral("Eve"), 700000, QString());                                 // no mobile
    // The second argument is the pause in milliseconds between sends. A short 20 keeps this
    // two-recipient run quick, while other tests pass 600000 so that the run stalls after its
    // first send.
    f.storeGateway(gateway.baseUrl(), 20);
    f.open();

    QCOMPARE(f.text("countLine"), QStringLiteral("Eligible: 2  ·  will send to: 2  (has mobile, not DNC)"));
    QVERIFY(f.text("bannerText").endsWith(QStringLiteral(" · port 1 — LIVE")));
    f.typeMessage(QStringLiteral("Hi <CH Name>"));
    QVERIFY(f.widget("previewLine")->isVisible());
    // The first recipient is the one with the highest balance.
    QCOMPARE(test::child<ElidedLabel>(*f.screen, QStringLiteral("previewLine"))->fullText(),
             QStringLiteral("Preview (Ana): Hi Ana"));
    // The send button carries the recipient count; with no limit set it equals the "will send to"
    // figure above.
    QCOMPARE(f.button("sendButton")->text(), QStringLiteral("Send SMS Blast (2)"));

    // pressSend returns the confirmation it opened, or null if none showed, so the QVERIFY guards
    // every later dereference.
    ConfirmDialog* confirm = f.pressSend();
    QVERIFY(confirm);
    QCOMPARE(confirm->windowTitle(), QStringLiteral("SMS Blast — confirm"));
    QCOMPARE(confirm->text(),
             QStringLiteral("Recipients: 2\nMode: LIVE send via gateway (%1)\n\nDo-Not-Contact accounts "
                            "are automatically excluded.")
                 .arg(gateway.baseUrl()));
    QCOMPARE(confirm->confirmButton().text(), QStringLiteral("Start (2)"));
    QTest::mouseClick(&confirm->confirmButton(), Qt::LeftButton);

    // Waiting for idle first makes sure every send and history write has finished before the
    // closing message and the requests are compared.
    QVERIFY(f.waitUntilIdle());
    QTRY_COMPARE(f.screen->messageBar().lastText(),
                 QStringLiteral("Blast done — sent 2 · logged 0 · failed 0 · skipped 0"));
    QCOMPARE(gateway.requests().size(), 2);
    QStringList destinations;
    // Each recorded request is split into key/value pairs, and only the destination values are
    // gathered, in the order the gateway received them.
    for (const test::RecordedRequest& request : gateway.requests()) {
        for (const auto& [key, value] : test::T200StandIn::parameters(request)) {
            if (key == QStringLiteral("destination"))
                destinations << value;
        }
    }
    // The numbers entered as 0917… arrive as 63917…, with the leading 0 replaced by 63. The
    // higher-balance account comes first, matching the preview's first recipient.
    QCOMPARE(destinations, (QStringList{"639170000001", "639170000002"}));
    // One history note per recipient, in the form channel:STATUS followed by the message with its
    // placeholder filled in.
    QCOMPARE(f.notes(), (QStringList{"sms:SENT Hi Ana", "sms:SENT Hi Ben"}));
    // After a finished run the screen returns to its idle layout, with Send shown and Stop hidden.
    QVERIFY(f.button("sendButton")->isVisible());
    QVERIFY(!f.widget("stopButton")->isVisible());
}

// The limit column is text because the field accepts anything typed. Each row's line uses the
// shared template, with the eligible count first and the capped count second.
void TestBlastScreens::countFollowsTheFiltersAndTheLimit_data()
{
    QTest::addColumn<QString>("limit");
    QTest::addColumn<bool>("consentedOnly");
    QTest::addColumn<QString>("line");
    const QString line = QStringLiteral("Eligible: %1  ·  will send to: %2  (has mobile, not DNC)");
    // Three consented accounts plus one without consent: a limit of 2 caps the send count at 2;
    // 50, 0, -4 and "abc" all leave it at 3; and unticking consented-only counts all four.
    QTest::newRow("limit below the count") << "2" << true << line.arg(3).arg(2);
    QTest::newRow("limit above the count") << "50" << true << line.arg(3).arg(3);
    QTest::newRow("zero means all") << "0" << true << line.arg(3).arg(3);
    QTest::newRow("negative means all") << "-4" << true << line.arg(3).arg(3);
    QTest::newRow("not a number means all") << "abc" << true << line.arg(3).arg(3);
    QTest::newRow("without consent too") << "200" << false << line.arg(4).arg(4);
}

void TestBlastScreens::countFollowsTheFiltersAndTheLimit()
{
    QFETCH(QString, limit);
    QFETCH(bool, consentedOnly);
    QFETCH(QString, line);
    BlastScreenFixture f;
    // Balances are 1000, 2000 and 3000. The two-argument form of account gives a mobile and
    // consent, since all three are counted as eligible.
    for (int i = 0; i < 3; ++i)
        f.account(QStringLiteral("P%1").arg(i), 1000 * (i + 1));
    f.account(QStringLiteral("No consent"), 500, QStringLiteral("09170000009"), false);
    f.open();

    // retype replaces the field's whole text, so the earlier value cannot linger in front of the
    // new one.
    test::retype(*test::child<QLineEdit>(*f.screen, QStringLiteral("limitField")), limit);
    if (!consentedOnly) {
        // The click unticks consented-only. waitCounted lets the recount finish before the
        // comparison, and QTRY covers the limit's own recount.
        QTest::mouseClick(f.widget("consentedOnly"), Qt::LeftButton);
        f.waitCounted();
    }
    QTRY_COMPARE(f.text("countLine"), line);
}

void TestBlastScreens::sendWaitsForAMessageAndRecipients()
{
    BlastScreenFixture f;
    f.open();
    f.typeMessage(QStringLiteral("Hello"));
    // With no accounts the count is zero, so Send stays disabled and no preview is shown even
    // though a message has been typed.
    QCOMPARE(f.text("countLine"), QStringLiteral("Eligible: 0  ·  will send to: 0  (has mobile, not DNC)"));
    QVERIFY(!f.button("sendButton")->isEnabled());
    QVERIFY(!f.widget("previewLine")->isVisible());

    f.account(QStringLiteral("Ana"), 1000);
    // A committed write counts again by itself.
    QTRY_COMPARE(f.text("countLine"), QStringLiteral("Eligible: 1  ·  will send to: 1  (has mobile, not DNC)"));
    QVERIFY(f.button("sendButton")->isEnabled());
    // A message of spaces only counts as empty: Send is disabled again and the preview hides, even
    // though there is now a recipient.
    f.typeMessage(QStringLiteral("   "));
    QVERIFY(!f.button("sendButton")->isEnabled());
    QVERIFY(!f.widget("previewLine")->isVisible());

    // Recount pressed from the keyboard keeps the focus while it counts, not a nameless panel.
    QPushButton* recount = f.button("recountButton");
    // Focus is only granted in the active window, so the test waits for activation before moving
    // focus to Recount.
    QVERIFY(QTest::qWaitForWindowActive(f.screen.get()));
    recount->setFocus(Qt::TabFocusReason);
    QTRY_VERIFY(recount->hasFocus());
    {
        // While the gate is held the database worker cannot finish, so the recount stays in
        // progress for as long as this scope lasts. Its end releases the gate.
        test::WorkerGate gate(f.temp.db());
        QTest::keyClick(recount, Qt::Key_Space);
        // While busy, the button reports the description "Working" to assistive technology instead
        // of being disabled, which would push focus elsewhere.
        QTRY_COMPARE(QAccessible::queryAccessibleInterface(recount)->text(QAccessible::Description),
                     QStringLiteral("Working"));
        QVERIFY(recount->hasFocus());
    }
    // Once the count completes the description clears, and focus has stayed on Recount throughout.
    QTRY_COMPARE(QAccessible::queryAccessibleInterface(recount)->text(QAccessible::Description), QString());
    QVERIFY(recount->hasFocus());
}

void TestBlastScreens::offlineBlastLogsToHistoryOnly()
{
    BlastScreenFixture f;
    f.account(QStringLiteral("Ana"), 1000);
    f.open();
    // With no gateway stored, the banner states the offline mode and where to set a gateway.
    QCOMPARE(f.text("bannerText"),
             QStringLiteral("No SMS gateway set — OFFLINE (logs only). Set it in Gateway settings."));
    // The leading and trailing spaces do not reach the note, which reads "Pay" plus the name, so
    // the message is trimmed before it is sent or logged.
    f.typeMessage(QStringLiteral("  Pay <CH Name>  "));
    ConfirmDialog* confirm = f.pressSend();
    QVERIFY(confirm);
    QCOMPARE(confirm->text(), QStringLiteral("Recipients: 1\nMode: OFFLINE — logs to history only (no gateway).\n\n"
                                             "Do-Not-Contact accounts are automatically excluded."));
    // Return triggers the confirmation's default action, which starts the run just as the Start
    // button would.
    QTest::keyClick(confirm, Qt::Key_Return);
    QVERIFY(f.waitUntilIdle());
    QTRY_COMPARE(f.screen->messageBar().lastText(),
                 QStringLiteral("Blast done — sent 0 · logged 1 · failed 0 · skipped 0"));
    // Offline SMS notes carry the "(offline)" marker rather than a delivery status.
    QCOMPARE(f.notes(), QStringList{"sms:(offline) Pay Ana"});
}

void TestBlastScreens::emailBlastLogsWithTheSubject()
{
    BlastScreenFixture f;
    // This account has no mobile, has consent, is not do-not-contact, and has an e-mail address.
    // The next account has a mobile but no address, so only this one is counted on the e-mail
    // screen.
    f.account(QStringLiteral("Ana"), 1000, std::nullopt, true, false, QStringLiteral("ana@example.com"));
    f.account(QStringLiteral("Ben"), 900, QStringLiteral("09170000002"));  // no e-mail address
    // Opening with "email" switches the counting criterion to "has email" and the banner to the
    // SMTP wording.
    f.open(QStringLiteral("email"));
    QCOMPARE(f.text("countLine"), QStringLiteral("Eligible: 1  ·  will send to: 1  (has email, not DNC)"));
    QCOMPARE(f.text("bannerText"), QStringLiteral("No SMTP set — OFFLINE (logs only)."));
    // The subject is typed with spaces around it; the note shows it trimmed and joined to the body
    // with " — ".
    QTest::keyClicks(test::child<QLineEdit>(*f.screen, QStringLiteral("subjectField")), QStringLiteral(" Notice "));
    f.typeMessage(QStringLiteral("Dear <CH Name>"));
    QCOMPARE(f.button("sendButton")->text(), QStringLiteral("Send Email Blast (1)"));
    ConfirmDialog* confirm = f.pressSend();
    QVERIFY(confirm);
    QTest::mouseClick(&confirm->confirmButton(), Qt::LeftButton);
    QVERIFY(f.waitUntilIdle());
    // E-mail sent without SMTP is marked "(logged)", unlike the SMS "(offline)" marker.
    QCOMPARE(f.notes(), QStringList{"email:(logged) Notice — Dear Ana"});
}

void TestBlastScreens::templatePickerPutsTheStoredBody()
{
    BlastScreenFixture f;
    f.open();
    // The picker is hidden while no template exists. Storing one after the screen has opened makes
    // it appear without reopening.
    QVERIFY(!f.widget("templateBox")->isVisible());
    storeSmsTemplate(f, QStringLiteral("t-1"), QStringLiteral("Reminder"), QStringLiteral("Hi <CH Name>, please pay."));
    auto* box = test::child<QComboBox>(*f.screen, QStringLiteral("templateBox"));
    QTRY_VERIFY(box->isVisible());
    QCOMPARE(box->count(), 1);
    // The message is empty, so choosing the item fills it straight away with no confirmation. The
    // placeholder stays unrendered in the field.
    test::chooseItem(*box, 0);
    QCOMPARE(test::child<QPlainTextEdit>(*f.screen, QStringLiteral("messageField"))->toPlainText(),
             QStringLiteral("Hi <CH Name>, please pay."));
}

void TestBlastScreens::templatePickerIsNotChosenByAnArrowKey()
{
    BlastScreenFixture f;
    storeSmsTemplate(f, QStringLiteral("t-1"), QStringLiteral("Reminder"), QStringLiteral("Please pay."));
    storeSmsTemplate(f, QStringLiteral("t-2"), QStringLiteral("Second notice"), QStringLiteral("Pay now."));
    f.open();
    auto* box = test::child<QComboBox>(*f.screen, QStringLiteral("templateBox"));
    QTRY_COMPARE(box->count(), 2);
    f.typeMessage(QStringLiteral("My own words"));
    auto* message = test::child<QPlainTextEdit>(*f.screen, QStringLiteral("messageField"));

    // The combo takes focus directly; the Down key must not act as a pick, because a pick would
    // replace the typed words.
    box->setFocus();
    QTest::keyClick(box, Qt::Key_Down);
    // The message is compared at once, before any event could fill it, so a replacement triggered
    // by the key itself would fail here.
    QCOMPARE(message->toPlainText(), QStringLiteral("My own words"));
    QTRY_VERIFY(box->view()->isVisible());
    // A zero wait checks only what is shown now, so the test proves no confirmation opened for the
    // arrow key.
    QVERIFY(!test::shownChild<ConfirmDialog>(*f.screen, 0));
    // Enter on an item of the open list is the deliberate pick: it asks before replacing.
    box->view()->setCurrentIndex(box->model()->index(1, 0));
    QTest::keyClick(box->view(), Qt::Key_Return);
    ConfirmDialog* confirm = test::shownChild<ConfirmDialog>(*f.screen);
    QVERIFY(confirm);
    QTest::mouseClick(&confirm->confirmButton(), Qt::LeftButton);
    QTRY_COMPARE(message->toPlainText(), QStringLiteral("Pay now."));
}

void TestBlastScreens::aTemplateAsksBeforeReplacingTypedTextAndCanBeUndone_data()
{
    // typed is the message in place before the pick, asks is whether a confirmation is expected,
    // and agree is which button answers it. The empty row never asks, so its agree only drives the
    // expected results.
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("asks");
    QTest::addColumn<bool>("agree");
    QTest::newRow("empty message") << QString() << false << true;
    QTest::newRow("typed, replaced") << QStringLiteral("Hello <CH Name>") << true << true;
    QTest::newRow("typed, kept") << QStringLiteral("Hello <CH Name>") << true << false;
}

void TestBlastScreens::aTemplateAsksBeforeReplacingTypedTextAndCanBeUndone()
{
    QFETCH(QString, typed);
    QFETCH(bool, asks);
    QFETCH(bool, agree);
    BlastScreenFixture f;
    storeSmsTemplate(f, QStringLiteral("t-1"), QStringLiteral("Reminder"), QStringLiteral("Please pay."));
    f.open();
    auto* box = test::child<QComboBox>(*f.screen, QStringLiteral("templateBox"));
    QTRY_COMPARE(box->count(), 1);
    auto* message = test::child<QPlainTextEdit>(*f.screen, QStringLiteral("messageField"));
    f.typeMessage(typed);

    test::chooseItem(*box, 0);
    // A confirmation is looked for only when one is expected, and the comparison on the next line
    // fails if one shows up uninvited or fails to appear.
    ConfirmDialog* confirm = asks ? test::shownChild<ConfirmDialog>(*f.screen) : nullptr;
    QCOMPARE(confirm != nullptr, asks);
    if (confirm)
        QTest::mouseClick(agree ? &confirm->confirmButton() : &confirm->cancelButton(), Qt::LeftButton);
    // Agreeing puts the template's body in the message; declining leaves the typed text exactly as
    // it was.
    QTRY_COMPARE(message->toPlainText(), agree ? QStringLiteral("Please pay.") : typed);
    // The picker shows what the message holds.
    QCOMPARE(box->currentIndex(), agree ? 0 : -1);
    if (!agree)
        return;
    message->setFocus();
    // A single Ctrl+Z restores the previous text, so the replacement is one undoable edit. In the
    // empty row it restores the empty message.
    QTest::keyClick(message, Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(message->toPlainText(), typed);
}

void TestBlastScreens::cancellingTheConfirmationSendsNothing()
{
    BlastScreenFixture f;
    f.account(QStringLiteral("Ana"), 1000);
    f.open();
    f.typeMessage(QStringLiteral("Hello"));
    ConfirmDialog* confirm = f.pressSend();
    QVERIFY(confirm);
    // Escape cancels the confirmation, and Send must come back enabled with no run begun.
    QTest::keyClick(confirm, Qt::Key_Escape);
    QTRY_VERIFY(f.button("sendButton")->isEnabled());
    // Draining the database first means any write the cancelled start might have queued would
    // already be visible before sending() and the notes are checked.
    test::drainDatabase(f.temp.db());
    QVERIFY(!f.container.read(blastRunProvider).sending());
    QVERIFY(f.notes().isEmpty());
}

void TestBlastScreens::stopEndsTheRunAndTheScreenLeavesSending()
{
    BlastScreenFixture f;
    test::T200StandIn gateway;
    f.account(QStringLiteral("Ana"), 2000);
    f.account(QStringLiteral("Ben"), 1000);
    // A pause far longer than the test may take: only Stop ends it.
    f.storeGateway(gateway.baseUrl(), 600000);
    f.open();
    QVERIFY(QTest::qWaitForWindowActive(f.screen.get()));
    f.typeMessage(QStringLiteral("Hello"));
    test::AccessibleEvents told;
    ConfirmDialog* confirm = f.pressSend();
    QVERIFY(confirm);
    // Send keeps the focus while the start is confirmed, read as working, not a nameless panel.
    QCOMPARE(f.screen->focusWidget(), f.button("sendButton"));
    QCOMPARE(QAccessible::queryAccessibleInterface(f.button("sendButton"))->text(QAccessible::Description),
             QStringLiteral("Working"));
    // A QPointer nulls itself when the dialog is deleted, which is what the wait on the next lines
    // relies on.
    const QPointer<ConfirmDialog> asked(confirm);
    QTest::keyClick(confirm, Qt::Key_Return);
    QTRY_VERIFY(!asked);
    QApplication::setActiveWindow(f.screen.get());  // as the window manager does once the dialog is gone

    // While the run lasts the focus is on Stop, its one control.
    QTRY_VERIFY(f.widget("stopButton")->isVisible());
    QVERIFY(!f.widget("sendButton")->isVisible());
    QTRY_COMPARE(QApplication::focusWidget(), f.widget("stopButton"));
    // The progress line shows processed out of total followed by the per-status counts; here it
    // stands at the pause after the first send.
    QTRY_COMPARE(f.text("progressLine"),
                 QStringLiteral("Progress: 1 / 2  ·  sent 1 · logged 0 · failed 0 · skipped 0"));
    // The progress was read out once as the run started (the line appearing with its text); a row
    // more within seconds is not told again.
    QCOMPARE(told.of(QAccessible::ObjectShow, f.widget("progressLine")).size(), 1);
    // Space on the focused Stop button ends the run. The 5000 ms wait below could not pass if Stop
    // had to sit out the 600000 ms pause.
    QTest::keyClick(f.widget("stopButton"), Qt::Key_Space);

    QVERIFY(f.waitUntilIdle(5000));
    QTRY_VERIFY(f.widget("sendButton")->isVisible());
    QVERIFY(!f.widget("stopButton")->isVisible());
    const QString stopped = QStringLiteral("Blast stopped after 1 of 2 — sent 1 · logged 0 · failed 0 · skipped 0");
    QCOMPARE(f.screen->messageBar().lastText(), stopped);
    // Only the request made before the pause reached the gateway.
    QCOMPARE(gateway.requests().size(), 1);
    // The focus went to the closing line, read as it; from there Escape sends it on to Send.
    QCOMPARE(QApplication::focusWidget(), &f.screen->messageBar());
    QCOMPARE(QAccessible::queryAccessibleInterface(&f.screen->messageBar())->text(QAccessible::Name), stopped);
    QStringList focusedOn = told.focusNames();
    QVERIFY2(!focusedOn.contains(QString()), qPrintable(focusedOn.join(u'|')));  // never a nameless panel
    QTest::keyClick(&f.screen->messageBar(), Qt::Key_Escape);
    QCOMPARE(QApplication::focusWidget(), f.widget("sendButton"));
}

// Progress was never told; told with each row, a reader would speak nothing else.
void TestBlastScreens::progressIsToldAtACalmRate()
{
    BlastScreenFixture f;
    // Three hundred offline recipients with distinct balances give the run many progress reports
    // over a short time.
    for (int each = 0; each < 300; ++each)
        f.account(QStringLiteral("Client %1").arg(each), 1000 + each);
    f.open();
    f.typeMessage(QStringLiteral("Hello"));
    ConfirmDialog* confirm = f.pressSend();
    QVERIFY(confirm);
    test::AccessibleEvents told;
    QElapsedTimer running;
    running.start();
    // The listener is tied to the lifetime of watching, so it is removed when this function
    // returns and does not outlive the captured counter.
    QObject watching;
    int reports = 0;  // the progress the screen was given
    f.container.listen(blastRunProvider, &watching,
                       [&reports](const std::optional<BlastProgress>&, const BlastProgress& next) {
                           // Only updates that show an active run are counted; the final idle
                           // state is not a progress report.
                           reports += next.sending() ? 1 : 0;
                       });
    QTest::keyClick(confirm, Qt::Key_Return);
    QVERIFY(f.waitUntilIdle());
    auto* line = test::child<QLabel>(*f.screen, QStringLiteral("progressLine"));
    // Read out as it appears, and as each announcement shows it anew.
    const qsizetype toldTimes = told.of(QAccessible::ObjectShow, line).size();
    // Told as it starts, then once in each ten seconds at most, however many reports came.
    QVERIFY(toldTimes >= 1);
    // At most one announcement at the start plus one per full ten seconds of run time; for
    // example, a 25 s run allows 1 + 2 = 3.
    QVERIFY2(toldTimes <= 1 + running.elapsed() / 10000, qPrintable(QString::number(toldTimes)));
    // Requiring more reports than announcements plus one proves that announcements were
    // rate-limited, and not merely few because there were few reports.
    QVERIFY2(reports > toldTimes + 1, qPrintable(QString::number(reports)));
}

void TestBlastScreens::reopenedScreenShowsTheRunningBlast()
{
    BlastScreenFixture f;
    test::T200StandIn gateway;
    f.account(QStringLiteral("Ana"), 2000);
    f.account(QStringLiteral("Ben"), 1000);
    f.storeGateway(gateway.baseUrl(), 600000);
    f.open();
    f.typeMessage(QStringLiteral("Hello"));
    ConfirmDialog* confirm = f.pressSend();
    QVERIFY(confirm);
    QTest::mouseClick(&confirm->confirmButton(), Qt::LeftButton);
    // Waiting for one processed recipient puts the run into its long pause before the screen is
    // destroyed.
    QTRY_COMPARE(f.container.read(blastRunProvider).counts.processed, 1);

    // Leaving the screen does not stop the run.
    f.screen.reset();
    QVERIFY(f.container.read(blastRunProvider).sending());

    // The e-mail screen cannot start a second one.
    BlastScreen email(f.container, QStringLiteral("email"));
    email.show();
    QTRY_VERIFY(test::child<QWidget>(email, QStringLiteral("runningNote"))->isVisible());
    QVERIFY(!test::child<QPushButton>(email, QStringLiteral("sendButton"))->isEnabled());

    // A freshly opened SMS screen picks up the ongoing run: Stop is shown and the progress line
    // matches the state before the screen was closed.
    f.open();
    QVERIFY(f.widget("stopButton")->isVisible());
    QCOMPARE(f.text("progressLine"), QStringLiteral("Progress: 1 / 2  ·  sent 1 · logged 0 · failed 0 · skipped 0"));
    QTest::mouseClick(f.button("stopButton"), Qt::LeftButton);
    QVERIFY(f.waitUntilIdle(5000));
    QTRY_COMPARE(f.screen->messageBar().lastText(),
                 QStringLiteral("Blast stopped after 1 of 2 — sent 1 · logged 0 · failed 0 · skipped 0"));
}

void TestBlastScreens::failedWriteShowsTheErrorAndEndsSending()
{
    BlastScreenFixture f;
    // account returns the new row's id, used below to delete it behind the screen's back.
    const qint64 gone = f.account(QStringLiteral("Gone"), 2000);
    f.account(QStringLiteral("Ana"), 1000);
    f.open();
    f.typeMessage(QStringLiteral("Hello"));
    ConfirmDialog* confirm = f.pressSend();
    QVERIFY(confirm);
    // The account goes after the blast read its recipients.
    f.temp.run([gone](SqlConnection& c) {
        c.execute(QStringLiteral("DELETE FROM collection_accounts WHERE id = ?"), {gone});
    });
    QTest::mouseClick(&confirm->confirmButton(), Qt::LeftButton);
    QVERIFY(f.waitUntilIdle());
    // The failure ends the run with the error shown in the error tone. No note was written, so the
    // run did not go on to the remaining account.
    QTRY_COMPARE(f.screen->messageBar().lastText(), QStringLiteral("Error: The account no longer exists."));
    QCOMPARE(f.screen->messageBar().tone(), MessageBar::Tone::Error);
    QTRY_VERIFY(f.widget("sendButton")->isVisible());
    QVERIFY(f.notes().isEmpty());
}

void TestBlastScreens::closingBarToneFollowsTheOutcome_data()
{
    // Each list gives the gateway's status code for each request in turn; the closing tone is
    // Success only when all succeed and Error only when all fail.
    QTest::addColumn<QList<int>>("statuses");  // the gateway's answers, in order
    QTest::addColumn<QString>("message");
    QTest::addColumn<MessageBar::Tone>("tone");
    QTest::newRow("all sent") << QList{200, 200} << QStringLiteral("sent 2 · logged 0 · failed 0 · skipped 0")
                              << MessageBar::Tone::Success;
    QTest::newRow("some failed") << QList{200, 500} << QStringLiteral("sent 1 · logged 0 · failed 1 · skipped 0")
                                 << MessageBar::Tone::Warning;
    QTest::newRow("all failed") << QList{500, 500} << QStringLiteral("sent 0 · logged 0 · failed 2 · skipped 0")
                                << MessageBar::Tone::Error;
}

void TestBlastScreens::closingBarToneFollowsTheOutcome()
{
    QFETCH(QList<int>, statuses);
    QFETCH(QString, message);
    QFETCH(MessageBar::Tone, tone);
    BlastScreenFixture f;
    test::T200StandIn gateway;
    int answered = 0;
    gateway.setResponder([&statuses, &answered](const test::RecordedRequest&) {
        // value() returns 500 for any request beyond the list, so an unexpected extra send counts
        // as a failure rather than reading past the end.
        const int status = statuses.value(answered++, 500);
        // A 200 answer carries the success body; anything else answers "busy".
        return test::StandInReply::answer(status, status == 200 ? QByteArrayLiteral("Response: Success\r\n")
                                                                : QByteArrayLiteral("busy"));
    });
    f.account(QStringLiteral("Ana"), 2000);
    f.account(QStringLiteral("Ben"), 1000);
    f.storeGateway(gateway.baseUrl(), 20);
    f.open();
    f.typeMessage(QStringLiteral("Hello"));
    ConfirmDialog* confirm = f.pressSend();
    QVERIFY(confirm);
    QTest::mouseClick(&confirm->confirmButton(), Qt::LeftButton);
    QVERIFY(f.waitUntilIdle());
    QTRY_COMPARE(f.screen->messageBar().lastText(), QStringLiteral("Blast done — ") + message);
    QCOMPARE(f.screen->messageBar().tone(), tone);
}

void TestBlastScreens::previewShowsMarkupAsTyped()
{
    BlastScreenFixture f;
    f.account(QStringLiteral("Ana"), 2000);
    f.open();
    // The text mixes a placeholder-like tag and an image tag. Rendered as rich text, the img tag
    // would be drawn as an image instead of shown as letters.
    const QString typed = QStringLiteral("Visit our office at <Address> or call <img src=\"file:///etc/hostname\">");
    f.typeMessage(typed);
    auto* preview = test::child<ElidedLabel>(*f.screen, QStringLiteral("previewLine"));
    QVERIFY(preview->isVisible());
    // The preview label is plain text, so no tag in the message is interpreted.
    QCOMPARE(preview->textFormat(), Qt::PlainText);
    QCOMPARE(preview->fullText(), QStringLiteral("Preview (Ana): ") + typed);
    // Shown literally: the part that fits is the start of the whole text, tags and all.
    preview->resize(4000, preview->height());
    QCOMPARE(preview->text(), preview->fullText());
}

void TestBlastScreens::gatewayDialogTypeSwitchProposesTheThrottle()
{
    BlastScreenFixture f;
    f.open();
    GatewaySettingsDialog* dialog = openGatewayDialog(f);
    QVERIFY(dialog);
    auto* type = test::child<QComboBox>(*dialog, QStringLiteral("gatewayType"));
    QLineEdit* throttle = dialogField(*dialog, "throttle");
    // The starting type proposes a 10000 ms throttle and shows the test number field.
    QCOMPARE(throttle->text(), QStringLiteral("10000"));
    QVERIFY(dialogField(*dialog, "testNumber")->isVisible());
    QTest::keyClicks(dialogField(*dialog, "testNumber"), QStringLiteral("0917"));

    // Switching to "yeastar" proposes 4000, hides the test number, and swaps the SIM port field
    // for the trunk field.
    test::chooseData(*type, QStringLiteral("yeastar"));
    QCOMPARE(throttle->text(), QStringLiteral("4000"));
    QVERIFY(!dialogField(*dialog, "testNumber")->isVisible());
    QVERIFY(dialogField(*dialog, "smsTrunk")->isVisible());
    QVERIFY(!dialogField(*dialog, "smsPort")->isVisible());

    // A hand-typed throttle is still replaced by the new type's proposal on the switch back, while
    // other fields such as the test number keep their text.
    test::retype(*throttle, QStringLiteral("1234"));
    test::chooseData(*type, QStringLiteral("t200"));
    QCOMPARE(throttle->text(), QStringLiteral("10000"));
    // Every other field keeps its text.
    QCOMPARE(dialogField(*dialog, "testNumber")->text(), QStringLiteral("0917"));
    // Escape closes the dialog without saving; the fixture's database is left as it was.
    QTest::keyClick(dialog, Qt::Key_Escape);
}

void TestBlastScreens::gatewayFieldsAreReadByTheirTypesCaptions_data()
{
    QTest::addColumn<QString>("type");
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("name");

    // Fields shared by both types are read with the caption the current type gives them. The
    // starting type's throttle name includes its default, "(10000)".
    QTest::newRow("yeastar user") << "yeastar"
                                  << "smsUser"
                                  << "API username";
    QTest::newRow("yeastar password") << "yeastar"
                                      << "smsPassword"
                                      << "API password";
    QTest::newRow("yeastar throttle") << "yeastar"
                                      << "throttle"
                                      << "Throttle ms";
    QTest::newRow("t200 user") << "t200"
                               << "smsUser"
                               << "Account";
    QTest::newRow("t200 throttle") << "t200"
                                   << "throttle"
                                   << "Throttle ms (10000)";
}

void TestBlastScreens::gatewayFieldsAreReadByTheirTypesCaptions()
{
    QFETCH(QString, type);
    QFETCH(QString, field);
    QFETCH(QString, name);
    BlastScreenFixture f;
    f.open();
    GatewaySettingsDialog* dialog = openGatewayDialog(f);
    QVERIFY(dialog);
    auto* types = test::child<QComboBox>(*dialog, QStringLiteral("gatewayType"));
    // Switched from the other kind, the field is read with the caption it shows now.
    test::chooseData(*types, type == u"t200" ? QStringLiteral("yeastar") : QStringLiteral("t200"));
    test::chooseData(*types, type);
    // The accessible name must match the caption shown now, not the one the field started with.
    QCOMPARE(QAccessible::queryAccessibleInterface(dialogField(*dialog, field.toLatin1().constData()))
                 ->text(QAccessible::Name),
             name);
    QTest::keyClick(dialog, Qt::Key_Escape);
}

void TestBlastScreens::gatewayDialogSaveStoresTheNormalisedForm()
{
    BlastScreenFixture f;
    f.open();
    GatewaySettingsDialog* dialog = openGatewayDialog(f);
    QVERIFY(dialog);
    // Every field gets awkward input: spaces around the address with doubled trailing slashes,
    // spaces around the user and inside the password, a blank SIM port, a throttle that is no
    // number, and an empty SMTP port.
    QTest::keyClicks(dialogField(*dialog, "baseUrl"), QStringLiteral(" http://10.0.0.5:80// "));
    QTest::keyClicks(dialogField(*dialog, "smsUser"), QStringLiteral(" api "));
    QTest::keyClicks(dialogField(*dialog, "smsPassword"), QStringLiteral(" p w "));
    test::retype(*dialogField(*dialog, "smsPort"), QStringLiteral("  "));
    test::retype(*dialogField(*dialog, "throttle"), QStringLiteral("fast"));
    test::retype(*dialogField(*dialog, "smtpPort"), QString());
    const QPointer<GatewaySettingsDialog> open(dialog);
    QTest::mouseClick(&dialog->primaryButton(), Qt::LeftButton);
    // A successful save closes the dialog and deletes it, which clears the QPointer.
    QTRY_VERIFY(open.isNull());

    // A new settings store reads back what was saved, independently of the dialog.
    const MessagingConfig stored =
        test::awaitOnUiThread(MessagingSettingsStore(f.temp.db(), f.secrets).messagingConfig());
    // The address loses its surrounding spaces and trailing slashes, and the user loses its
    // spaces. The password is kept exactly as typed, spaces included.
    QCOMPARE(stored.smsUrl, QStringLiteral("http://10.0.0.5:80"));
    QCOMPARE(stored.smsUser, QStringLiteral("api"));
    QCOMPARE(stored.smsPass, QStringLiteral(" p w "));
    // Blank or unusable fields fall back to their defaults: SIM port "1", trunk "GSM", throttle
    // 10000, SMTP port 587. A non-number throttle is therefore accepted, unlike zero or less.
    QCOMPARE(stored.smsPort, QStringLiteral("1"));
    QCOMPARE(stored.smsTrunk, QStringLiteral("GSM"));
    QCOMPARE(stored.throttleMs, 10000);
    QCOMPARE(stored.smtpPort, 587);
    // The banner shows the saved settings.
    QTRY_COMPARE(f.text("bannerText"), QStringLiteral("SMS: T200 http://10.0.0.5:80 · port 1 — LIVE"));
}

void TestBlastScreens::gatewayDialogUntouchedPasswordKeepsTheStoredOne()
{
    BlastScreenFixture f;
    // storeGateway saves the user "api" and the SMS password "secret" along with the address and
    // throttle; the comparisons in this and later tests rely on those values.
    f.storeGateway(QStringLiteral("http://10.0.0.5"), 5000);
    f.open();
    GatewaySettingsDialog* dialog = openGatewayDialog(f);
    QVERIFY(dialog);
    // The stored password is not put on screen.
    QVERIFY(dialogField(*dialog, "smsPassword")->text().isEmpty());
    QCOMPARE(dialogField(*dialog, "throttle")->text(), QStringLiteral("5000"));
    test::retype(*dialogField(*dialog, "smsUser"), QStringLiteral("other"));
    const QPointer<GatewaySettingsDialog> open(dialog);
    // Saving with the password field left empty keeps the stored password rather than blanking it.
    QTest::mouseClick(&dialog->primaryButton(), Qt::LeftButton);
    QTRY_VERIFY(open.isNull());
    const MessagingConfig stored =
        test::awaitOnUiThread(MessagingSettingsStore(f.temp.db(), f.secrets).messagingConfig());
    QCOMPARE(stored.smsUser, QStringLiteral("other"));
    QCOMPARE(stored.smsPass, QStringLiteral("secret"));
}

void TestBlastScreens::gatewayDialogSavesAPasswordSetByAssistiveTechnology_data()
{
    QTest::addColumn<QString>("field");
    // Value and EditableText are the two assistive ways the test helper can set a field's text.
    QTest::addColumn<test::AssistiveEdit>("how");
    QTest::newRow("SMS password, value") << "smsPassword" << test::AssistiveEdit::Value;
    QTest::newRow("SMS password, editable text") << "smsPassword" << test::AssistiveEdit::EditableText;
    QTest::newRow("SMTP password, value") << "smtpPassword" << test::AssistiveEdit::Value;
}

void TestBlastScreens::gatewayDialogSavesAPasswordSetByAssistiveTechnology()
{
    QFETCH(QString, field);
    QFETCH(test::AssistiveEdit, how);
    BlastScreenFixture f;
    f.storeGateway(QStringLiteral("http://10.0.0.5"), 5000);
    f.open();
    GatewaySettingsDialog* dialog = openGatewayDialog(f);
    QVERIFY(dialog);
    QLineEdit* password = dialogField(*dialog, field.toLatin1().constData());
    // Only the SMS password carries the stored-password placeholder, because the fixture stores no
    // SMTP password.
    if (field == u"smsPassword")
        QCOMPARE(password->placeholderText(), QStringLiteral("Stored — type to replace"));
    // setTextAssistively reports whether the text could be set, and the field must then hold it as
    // if it had been typed.
    QVERIFY(test::setTextAssistively(*password, QStringLiteral("new secret"), how));
    QCOMPARE(password->text(), QStringLiteral("new secret"));
    const QPointer<GatewaySettingsDialog> open(dialog);
    QTest::mouseClick(&dialog->primaryButton(), Qt::LeftButton);
    QTRY_VERIFY(open.isNull());

    const MessagingConfig stored =
        test::awaitOnUiThread(MessagingSettingsStore(f.temp.db(), f.secrets).messagingConfig());
    // The password set assistively is saved just like one typed on the keyboard.
    QCOMPARE(field == u"smsPassword" ? stored.smsPass : stored.smtpPass, QStringLiteral("new secret"));
    // The other password, untouched, keeps what was stored.
    QCOMPARE(field == u"smsPassword" ? stored.smtpPass : stored.smsPass,
             field == u"smsPassword" ? QString() : QStringLiteral("secret"));
}

void TestBlastScreens::gatewayDialogRefusesWhatIsNoGatewayUnderTheField_data()
{
    QTest::addColumn<QString>("type");
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("line");
    QTest::addColumn<QString>("problem");
    const QString address = QStringLiteral(
        "Enter the gateway's address starting with http:// or https://, such as http://192.168.1.10:80.");
    const QString port = QStringLiteral("The port is a whole number from 1 to 65535.");
    QTest::newRow("markup as the address") << "t200"
                                           << "baseUrl"
                                           << "<b>x</b>"
                                           << "baseUrlProblem" << address;
    QTest::newRow("an address without http") << "yeastar"
                                             << "baseUrl"
                                             << "10.0.0.5"
                                             << "baseUrlProblem" << address;
    // The SIM port field takes a comma-separated list, so its message differs from the single-port
    // message used for the report and SMTP ports. "1e9" is not a whole number.
    QTest::newRow("SIM port 1e9") << "t200"
                                  << "smsPort"
                                  << "1e9"
                                  << "smsPortProblem"
                                  << "Each port is a whole number from 1 to 65535; separate several with commas.";
    QTest::newRow("report port 70000") << "yeastar"
                                       << "smsReportPort"
                                       << "70000"
                                       << "reportPortProblem" << port;
    QTest::newRow("SMTP port 1e9") << "t200"
                                   << "smtpPort"
                                   << "1e9"
                                   << "smtpPortProblem" << port;
}

void TestBlastScreens::gatewayDialogRefusesWhatIsNoGatewayUnderTheField()
{
    QFETCH(QString, type);
    QFETCH(QString, field);
    QFETCH(QString, text);
    QFETCH(QString, line);
    QFETCH(QString, problem);
    BlastScreenFixture f;
    f.open();
    GatewaySettingsDialog* dialog = openGatewayDialog(f);
    QVERIFY(dialog);
    test::chooseData(*test::child<QComboBox>(*dialog, QStringLiteral("gatewayType")), type);
    // For a port field a valid address is typed first, so the field under test is the only thing
    // wrong with the form.
    if (field != u"baseUrl")
        QTest::keyClicks(dialogField(*dialog, "baseUrl"), QStringLiteral("http://10.0.0.5"));
    test::retype(*dialogField(*dialog, field.toLatin1().constData()), text);
    QTest::mouseClick(&dialog->primaryButton(), Qt::LeftButton);

    // A refusal shows the problem under the field, moves focus to it, leaves the message bar
    // empty, and keeps the dialog open.
    QCOMPARE(problemUnder(*dialog, line), problem);
    QCOMPARE(dialog->focusWidget(), dialogField(*dialog, field.toLatin1().constData()));
    QCOMPARE(dialog->messageBar().lastText(), QString());
    QVERIFY(dialog->isVisible());
    // "Test connection" sends nothing to what is no gateway either.
    QTest::mouseClick(test::child<QPushButton>(*dialog, QStringLiteral("testConnectionButton")), Qt::LeftButton);
    QVERIFY(!test::child<QWidget>(*dialog, QStringLiteral("testSpinner"))->isVisible());
    test::drainDatabase(f.temp.db());
    const MessagingConfig stored =
        test::awaitOnUiThread(MessagingSettingsStore(f.temp.db(), f.secrets).messagingConfig());
    // Nothing was stored, so the config equals a default MessagingConfig and the banner still
    // reads offline.
    QCOMPARE(stored, MessagingConfig{});
    QCOMPARE(f.text("bannerText"),
             QStringLiteral("No SMS gateway set — OFFLINE (logs only). Set it in Gateway settings."));

    // Put right, the words go at once, and the settings save.
    test::retype(*dialogField(*dialog, field.toLatin1().constData()),
                 field == u"baseUrl" ? QStringLiteral("http://10.0.0.5") : QStringLiteral("25"));
    QCOMPARE(problemUnder(*dialog, line), QString());
    const QPointer<GatewaySettingsDialog> open(dialog);
    QTest::mouseClick(&dialog->primaryButton(), Qt::LeftButton);
    QTRY_VERIFY(open.isNull());
}

void TestBlastScreens::gatewayDialogRefusesAThrottleOfZeroOrLess_data()
{
    QTest::addColumn<QString>("throttle");
    // Zero and negative values are refused with a message, while a non-number falls back to the
    // default as the normalising test shows.
    QTest::newRow("zero") << "0";
    QTest::newRow("negative") << "-10";
}

void TestBlastScreens::gatewayDialogRefusesAThrottleOfZeroOrLess()
{
    QFETCH(QString, throttle);
    BlastScreenFixture f;
    f.open();
    GatewaySettingsDialog* dialog = openGatewayDialog(f);
    QVERIFY(dialog);
    QTest::keyClicks(dialogField(*dialog, "baseUrl"), QStringLiteral("http://10.0.0.5"));
    test::retype(*dialogField(*dialog, "throttle"), throttle);
    QTest::mouseClick(&dialog->primaryButton(), Qt::LeftButton);
    QCOMPARE(problemUnder(*dialog, QStringLiteral("throttleProblem")),
             QStringLiteral("The throttle must be a whole number of milliseconds above 0."));
    QVERIFY(dialog->isVisible());
    test::drainDatabase(f.temp.db());
    const MessagingConfig stored =
        test::awaitOnUiThread(MessagingSettingsStore(f.temp.db(), f.secrets).messagingConfig());
    // A refused save stores nothing, so the config is still the default.
    QCOMPARE(stored, MessagingConfig{});
}

void TestBlastScreens::gatewayDialogTestsTheUnsavedForm()
{
    BlastScreenFixture f;
    test::T200StandIn gateway;
    f.storeGateway(gateway.baseUrl(), 5000);
    f.open();
    GatewaySettingsDialog* dialog = openGatewayDialog(f);
    QVERIFY(dialog);
    // The saved address written another way, with an account not saved yet.
    test::retype(*dialogField(*dialog, "baseUrl"), gateway.baseUrl() + QStringLiteral("/"));
    test::retype(*dialogField(*dialog, "smsUser"), QStringLiteral("unsaved"));
    QTest::keyClicks(dialogField(*dialog, "testNumber"), QStringLiteral("09171234567"));
    QTest::mouseClick(test::child<QPushButton>(*dialog, QStringLiteral("testConnectionButton")), Qt::LeftButton);
    auto* result = test::child<QLabel>(*dialog, QStringLiteral("testResult"));
    QTRY_VERIFY_WITH_TIMEOUT(result->isVisible(), kBlastScreenWaitMs);
    // A successful test shows which gateway and SIM port sent the message, in the success tone.
    QCOMPARE(result->text(), QStringLiteral("Sent via T200 (port 1)"));
    QCOMPARE(result->property("textTone").toString(), AppTheme::textToneName(TextTone::Success));
    QCOMPARE(gateway.requests().size(), 1);
    const auto parameters = test::T200StandIn::parameters(gateway.requests().first());
    // The request carries the unsaved account from the form, so the test uses the form rather than
    // the stored settings.
    QVERIFY(parameters.contains({QStringLiteral("1500101"), QStringLiteral("account=unsaved")}));
    // The stored password went to the address it was saved with, though it is not on screen.
    QVERIFY(parameters.contains({QStringLiteral("password"), QStringLiteral("secret")}));

    const QPointer<GatewaySettingsDialog> open(dialog);
    // Cancel after a test saves nothing: the stored user is still "api".
    QTest::mouseClick(&dialog->cancelButton(), Qt::LeftButton);
    QTRY_VERIFY(open.isNull());
    const MessagingConfig stored =
        test::awaitOnUiThread(MessagingSettingsStore(f.temp.db(), f.secrets).messagingConfig());
    QCOMPARE(stored.smsUser, QStringLiteral("api"));
}

void TestBlastScreens::gatewayDialogSendsTheStoredPasswordOnlyToItsAddress_data()
{
    QTest::addColumn<bool>("toListener");       // the address typed: a listener of someone's, or the saved gateway
    QTest::addColumn<QString>("typedPass");     // empty: the password field left untouched
    QTest::addColumn<QString>("passwordSent");  // what the address typed receives; empty: nothing

    // Three cases: the saved address with the field untouched sends the stored password; a new
    // address with the field untouched sends nothing; a new address with a typed password sends
    // what was typed.
    QTest::newRow("the saved gateway, untouched") << false << QString() << "secret";
    QTest::newRow("a listener, untouched") << true << QString() << QString();
    QTest::newRow("a listener, the password typed") << true << "its own"
                                                    << "its own";
}

// Whoever may open the settings types another address: the stored password goes nowhere but to the
// saved gateway, for a test as for a save, and a saved change of address is audited.
void TestBlastScreens::gatewayDialogSendsTheStoredPasswordOnlyToItsAddress()
{
    QFETCH(bool, toListener);
    QFETCH(QString, typedPass);
    QFETCH(QString, passwordSent);
    BlastScreenFixture f;
    test::T200StandIn saved;
    test::T200StandIn listener;
    f.storeGateway(saved.baseUrl(), 5000);
    // The audit trail before the dialog opens, used later to show that a refused save adds no
    // entry.
    const QStringList trailBefore = test::auditTrail(f.temp.db());
    f.open();
    GatewaySettingsDialog* dialog = openGatewayDialog(f);
    QVERIFY(dialog);
    QLineEdit* password = dialogField(*dialog, "smsPassword");
    const QString keep = QStringLiteral("Stored — type to replace");
    const QString needed = QStringLiteral("The address changed: type the password again. The stored password is "
                                          "sent only to the address it was saved with.");
    QCOMPARE(password->placeholderText(), keep);
    const QString typedUrl = toListener ? listener.baseUrl() : saved.baseUrl();
    // Typing a different address makes the stored password unusable for it, and the placeholder
    // changes at once.
    test::retype(*dialogField(*dialog, "baseUrl"), typedUrl);
    // The field says so the moment the address changes, before any button is pressed.
    QCOMPARE(problemUnder(*dialog, QStringLiteral("smsPasswordProblem")), toListener ? needed : QString());
    QCOMPARE(password->placeholderText(), toListener ? QStringLiteral("Type it again") : keep);
    // Typing a password for the new address clears the problem immediately.
    if (!typedPass.isEmpty()) {
        QTest::keyClicks(password, typedPass);
        QCOMPARE(problemUnder(*dialog, QStringLiteral("smsPasswordProblem")), QString());
    }
    QTest::keyClicks(dialogField(*dialog, "testNumber"), QStringLiteral("09171234567"));

    auto* testButton = test::child<QPushButton>(*dialog, QStringLiteral("testConnectionButton"));
    // Focus is only real in the active window, as the dialog is on a desktop.
    QApplication::setActiveWindow(dialog);
    QVERIFY(QTest::qWaitForWindowActive(dialog));
    testButton->setFocus();
    QVERIFY(testButton->hasFocus());
    QTest::mouseClick(testButton, Qt::LeftButton);
    auto* result = test::child<QLabel>(*dialog, QStringLiteral("testResult"));
    if (passwordSent.isEmpty()) {
        // Refused under the field, before anything is sent.
        QVERIFY(!test::child<QWidget>(*dialog, QStringLiteral("testSpinner"))->isVisible());
        QVERIFY(!result->isVisible());
        // When refused, focus moves to the password field so the user can type it.
        QCOMPARE(dialog->focusWidget(), password);
    } else {
        QTRY_VERIFY_WITH_TIMEOUT(result->isVisible(), kBlastScreenWaitMs);
        QCOMPARE(result->text(), QStringLiteral("Sent via T200 (port 1)"));
        // The button kept the focus through the test: a key pressed meanwhile went nowhere else.
        QCOMPARE(dialog->focusWidget(), testButton);
    }
    // reached is the gateway whose address was typed and other is the one that was not; other must
    // receive nothing in every row.
    const test::T200StandIn& reached = toListener ? listener : saved;
    const test::T200StandIn& other = toListener ? saved : listener;
    QCOMPARE(reached.requests().size(), passwordSent.isEmpty() ? 0 : 1);
    QCOMPARE(other.requests().size(), 0);
    if (!passwordSent.isEmpty())
        QVERIFY(test::T200StandIn::parameters(reached.requests().first())
                    .contains({QStringLiteral("password"), passwordSent}));

    const QPointer<GatewaySettingsDialog> open(dialog);
    // Save follows the same rule as the test: without a typed password for a new address it is
    // refused under the field.
    QTest::mouseClick(&dialog->primaryButton(), Qt::LeftButton);
    if (passwordSent.isEmpty()) {
        QCOMPARE(problemUnder(*dialog, QStringLiteral("smsPasswordProblem")), needed);
        test::drainDatabase(f.temp.db());
        QVERIFY(dialog->isVisible());
        const MessagingConfig stored =
            test::awaitOnUiThread(MessagingSettingsStore(f.temp.db(), f.secrets).messagingConfig());
        QCOMPARE(stored.smsUrl, saved.baseUrl());
        QCOMPARE(stored.smsPass, QStringLiteral("secret"));
        // The refused save changed neither the stored address nor the password, and added nothing
        // to the audit trail.
        QCOMPARE(test::auditTrail(f.temp.db()), trailBefore);
        // Back to the saved address, the stored password is the field's again.
        test::retype(*dialogField(*dialog, "baseUrl"), saved.baseUrl());
        QCOMPARE(problemUnder(*dialog, QStringLiteral("smsPasswordProblem")), QString());
        QCOMPARE(password->placeholderText(), keep);
        QTest::keyClick(dialog, Qt::Key_Escape);
        QTRY_VERIFY(open.isNull());
        return;
    }
    QTRY_VERIFY(open.isNull());
    const MessagingConfig stored =
        test::awaitOnUiThread(MessagingSettingsStore(f.temp.db(), f.secrets).messagingConfig());
    QCOMPARE(stored.smsUrl, typedUrl);
    QCOMPARE(stored.smsPass, passwordSent);
    // Audit rows split on "|"; index 5 holds the details text, and a missing index yields an empty
    // QString.
    const QString details = test::auditTrail(f.temp.db()).last().split(QLatin1Char('|')).value(5);
    // The details name the old and new addresses only when the address changed; saving with the
    // same address gives the shorter text.
    QCOMPARE(details, toListener ? QStringLiteral("Updated SMS/Email gateway settings. SMS gateway address changed "
                                                  "from \"%1\" to \"%2\".")
                                       .arg(saved.baseUrl(), listener.baseUrl())
                                 : QStringLiteral("Updated SMS/Email gateway settings."));
}

void TestBlastScreens::gatewayDialogYeastarTestLogsIn()
{
    BlastScreenFixture f;
    test::YeastarStandIn gateway(QStringLiteral("api"), QStringLiteral("5ebe2294ecd0e0f08eab7690d2a6ee69"));
    f.open();
    GatewaySettingsDialog* dialog = openGatewayDialog(f);
    QVERIFY(dialog);
    test::chooseData(*test::child<QComboBox>(*dialog, QStringLiteral("gatewayType")), QStringLiteral("yeastar"));
    QTest::keyClicks(dialogField(*dialog, "baseUrl"), gateway.baseUrl());
    QTest::keyClicks(dialogField(*dialog, "smsUser"), QStringLiteral("api"));
    QTest::keyClicks(dialogField(*dialog, "smsPassword"), QStringLiteral("secret"));
    QTest::mouseClick(test::child<QPushButton>(*dialog, QStringLiteral("testConnectionButton")), Qt::LeftButton);
    auto* result = test::child<QLabel>(*dialog, QStringLiteral("testResult"));
    QTRY_VERIFY_WITH_TIMEOUT(result->isVisible(), kBlastScreenWaitMs);
    // The test reports the token message after exactly one login request.
    QCOMPARE(result->text(), QStringLiteral("Connected — token acquired"));
    QCOMPARE(gateway.loginCount(), 1);
    QTest::keyClick(dialog, Qt::Key_Escape);
}

void TestBlastScreens::gatewayDialogSaveWaitsForTheStoredSettings()
{
    BlastScreenFixture f;
    f.storeGateway(QStringLiteral("http://10.0.0.5"), 5000);
    // The read waits behind a busy database, so the dialog is surely shown before it ends.
    test::WorkerGate gate(f.temp.db());
    GatewaySettingsDialog dialog(f.container);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowActive(&dialog));
    // Nothing stored is on screen yet: saving now would replace it with the start values.
    QVERIFY(!dialog.primaryButton().isEnabled());
    QTest::keyClick(&dialog, Qt::Key_Return);
    QVERIFY(dialog.isVisible());
    // Releasing the gate lets the read finish; the form then shows the stored address, and focus
    // starts at the type box.
    gate.release();
    QTRY_VERIFY(dialog.primaryButton().isEnabled());
    QCOMPARE(dialogField(dialog, "baseUrl")->text(), QStringLiteral("http://10.0.0.5"));
    // The keyboard starts at the top of the form, not on "Cancel".
    QCOMPARE(dialog.focusWidget(), test::child<QComboBox>(dialog, QStringLiteral("gatewayType")));
}

void TestBlastScreens::gatewayDialogShowsALoadFailure()
{
    BlastScreenFixture f;
    f.storeGateway(QStringLiteral("http://10.0.0.5"), 5000);
    // The secure store's write count before the dialog opens, to show afterwards that nothing was
    // written.
    const int writesBefore = f.secrets.writeCount();
    // The settings store reads the passwords first: an unreachable secure store fails the load.
    f.secrets.setFailing(test::MemorySecureStore::Operation::Read);
    GatewaySettingsDialog dialog(f.container);
    dialog.show();
    auto* loadState = test::child<LoadStateView>(dialog, QStringLiteral("gatewayLoadState"));
    // The load state switches to its error view with a message that has text after the "Error: "
    // prefix, whose length is 7.
    QTRY_COMPARE(loadState->showing(), LoadStateView::Showing::Error);
    QVERIFY2(loadState->errorText().startsWith(QStringLiteral("Error: ")), qPrintable(loadState->errorText()));
    QVERIFY(loadState->errorText().size() > 7);
    QVERIFY(!dialog.primaryButton().isEnabled());

    // Enter cannot store the start values over the settings that never loaded; Esc closes.
    QTest::keyClick(&dialog, Qt::Key_Return);
    QVERIFY(dialog.isVisible());
    QTest::keyClick(&dialog, Qt::Key_Escape);
    QVERIFY(!dialog.isVisible());
    test::drainDatabase(f.temp.db());
    // Neither Return nor Escape wrote to the secure store, and once reads work again the stored
    // address and throttle are unchanged.
    QCOMPARE(f.secrets.writeCount(), writesBefore);
    f.secrets.setFailing(test::MemorySecureStore::Operation::Read, false);
    const MessagingConfig stored =
        test::awaitOnUiThread(MessagingSettingsStore(f.temp.db(), f.secrets).messagingConfig());
    QCOMPARE(stored.smsUrl, QStringLiteral("http://10.0.0.5"));
    QCOMPARE(stored.throttleMs, 5000);
}

void TestBlastScreens::quittingDuringABlastAsksFirst()
{
    BlastScreenFixture f;
    test::T200StandIn gateway;
    f.storeGateway(gateway.baseUrl(), 600000);
    const qint64 ana = f.account(QStringLiteral("Ana"), 2000);
    const qint64 ben = f.account(QStringLiteral("Ben"), 1000);
    // The blast goes on as the administrator who started it, whoever is signed in by then.
    const Actor blaster = sessionActor(f.container);
    static_cast<test::TestSession&>(f.container.notifier(sessionProvider)).signOut();
    // The application root is shown over the same container, so it can see the run that starts
    // below.
    ViravApp root(f.container);
    root.show();

    MessagingConfig config;
    config.smsUrl = gateway.baseUrl();
    // The run is started directly on the provider with two recipients and the 600000 ms pause,
    // bypassing the screen; start reports whether the run began.
    BlastPlan plan{QStringLiteral("sms"),
                   QStringLiteral("Hello"),
                   {*test::rowById<CollectionAccount>(f.temp, ana), *test::rowById<CollectionAccount>(f.temp, ben)},
                   true,
                   600000};
    QVERIFY(
        f.container.notifier(blastRunProvider).start(plan, {std::make_shared<MessagingService>(config), blaster, {}}));
    // One recipient processed puts the run into its long pause before the quit is tried.
    QTRY_COMPARE(f.container.read(blastRunProvider).counts.processed, 1);

    // close() returns false because the root refuses to close while a run is going and asks first.
    QVERIFY(!root.close());
    auto* confirm = test::shownChild<ConfirmDialog>(root);
    QVERIFY(confirm);
    QCOMPARE(confirm->objectName(), QStringLiteral("quitDuringBlast"));
    // Cancelling keeps the window open and the run still sending.
    QTest::mouseClick(&confirm->cancelButton(), Qt::LeftButton);
    QVERIFY(root.isVisible());
    QVERIFY(f.container.read(blastRunProvider).sending());

    QVERIFY(!root.close());
    confirm = test::shownChild<ConfirmDialog>(root);
    QVERIFY(confirm);
    // Confirming closes the window and ends the run within 5000 ms, far inside the pause, with
    // just the first request sent.
    QTest::mouseClick(&confirm->confirmButton(), Qt::LeftButton);
    QTRY_VERIFY(!root.isVisible());
    QVERIFY(f.waitUntilIdle(5000));
    QCOMPARE(gateway.requests().size(), 1);
}

// QTEST_MAIN creates the application object the widgets need and runs every slot. The moc include
// supplies the meta-object code for the Q_OBJECT class defined in this file.
QTEST_MAIN(TestBlastScreens)
#include "tst_blast_screens.moc"
