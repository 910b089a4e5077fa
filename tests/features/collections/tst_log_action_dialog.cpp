/*
 * Drives LogActivityDialog through its own widgets, found by object name, against an account
 * fixture backed by a temporary database. Each test opens the dialog through Opened, which shows
 * it and counts its accepted signals. Tests then work the type and disposition combos, the
 * direction chips, the date lines and the amount field, and read back the compliance banner, the
 * message bar, the busy state and the activities stored. The compliance check answers
 * asynchronously, so most tests wait for check() to hold a value before saving. WorkerGate holds
 * the database worker to show that saving waits for that answer. Tests that expect nothing to be
 * written drain the database before reading the activities, so a late write would still be caught.
 */
#include "core/compliance/compliance_config.h"
#include "features/collections/actions/log_activity_dialog.h"
#include "features/common/busy_button.h"
#include "features/common/date_line.h"
#include "features/common/message_bar.h"
#include "features/common/pill.h"
#include "support/collections_rows.h"
#include "support/ui/account_dialog_fixture.h"
#include "support/ui/refusal_reading.h"
#include "support/ui/user_input.h"
#include "support/ui/widget_lookup.h"
#include "support/ui_await.h"
#include "support/worker_gate.h"

#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>

using namespace virav;

// Needed so QTest::addColumn and QFETCH can carry std::optional<qint64> in the promisedAmounts
// data table.
Q_DECLARE_METATYPE(std::optional<qint64>)

namespace {

// Reason the check gives for a do-not-contact account. The banner shows it after "Contact blocked:
// " and a refused save shows it after "Blocked: ".
const QString kDncReason = QStringLiteral("Account is flagged Do-Not-Contact.");
// Reason given for a text at kLateEvening to an account that consents to calls only. The same
// account may still be called at that hour.
const QString kWindowReason =
    QStringLiteral("Outside call window (6 AM\u201310 PM). Not >15d past due and no consent.");

// Owns the dialog under test. The spy is declared after the dialog, so it is built once the dialog
// exists and is destroyed before it.
struct Opened {
    LogActivityDialog dialog;
    QSignalSpy accepted{&dialog, &QDialog::accepted};

    // The dialog is shown at once, so focus, keyboard and geometry checks have a live window to
    // work on.
    Opened(test::AccountDialogFixture& f, const CollectionAccount& account) : dialog(f.container, account)
    {
        dialog.show();
    }

    // Widgets are reached by object name, so the names used here and below are part of what the
    // dialog must keep.
    template <class W>
    W* get(const QString& name) const
    {
        return test::child<W>(dialog, name);
    }
    QComboBox& type() const { return *get<QComboBox>(QStringLiteral("actionType")); }
    QComboBox& disposition() const { return *get<QComboBox>(QStringLiteral("disposition")); }
    // isVisibleTo(&dialog) asks whether the widget is shown within the dialog, not whether the
    // window is on screen.
    bool bannerShown() const { return get<QWidget>(QStringLiteral("complianceBanner"))->isVisibleTo(&dialog); }
    QString bannerText() const { return get<QLabel>(QStringLiteral("bannerText"))->text(); }
    bool ptpFieldsShown() const { return get<QLineEdit>(QStringLiteral("ptpAmount"))->isVisibleTo(&dialog); }
    // Polls until the compliance check has answered. On a timeout QTest records the failure and
    // only this helper returns.
    void waitForCheck() const { QTRY_VERIFY(dialog.check().has_value()); }
    // Saves with a real mouse click on the primary button, the way a user does, rather than by
    // calling a slot.
    void save() const { QTest::mouseClick(&dialog.primaryButton(), Qt::LeftButton); }
};

// A do-not-contact account: every contact type this file tries on it is refused with kDncReason,
// while a note is saved.
CollectionAccount flaggedAccount(test::AccountDialogFixture& f)
{
    auto row = test::accountRow(QStringLiteral("Juan"));
    row.doNotContact = true;
    return f.addAccount(row);
}

// Consents to calls, not to texts, and is not past the override days.
CollectionAccount callOnlyAccount(test::AccountDialogFixture& f)
{
    auto row = test::accountRow(QStringLiteral("Juan"));
    row.consentCall = true;
    return f.addAccount(row);
}

// 22:00 on the fixture's day, which the check treats as outside the window in kWindowReason. At
// that hour only a contact type the account consents to passes.
const QDateTime kLateEvening(test::kDialogNow.date(), QTime(22, 0));

}  // namespace

class TestLogActionDialog : public QObject {
    Q_OBJECT

private slots:
    // Each *_data slot feeds rows to the test slot of the same name, which QTest runs once per
    // row.
    void aChipToggledAnyWayDrivesTheForm_data();
    void aChipToggledAnyWayDrivesTheForm();
    void theMessageBarKeepsClearOfTheButtons();
    void aBlockedContactShowsTheReasonAndIsRefused();
    void smsIsJudgedOnSmsConsent();
    void promiseTypeBringsThePromiseFields();
    void promisedAmounts_data();
    void promisedAmounts();
    void emptyValuesAreSentAsNone();
    void datesWithinTheirLimits();
    void saveWaitsForTheAnswer_data();
    void saveWaitsForTheAnswer();
    void anAnswerForAnEarlierTypeNeverCounts();
    void keyboard();
};

// A refused save shows an error-toned bar, leaves the dialog editable, writes nothing and does not
// accept. Switching to a note then saves normally.
void TestLogActionDialog::aBlockedContactShowsTheReasonAndIsRefused()
{
    test::AccountDialogFixture f;
    Opened o(f, flaggedAccount(f));
    o.waitForCheck();
    QVERIFY(o.bannerShown());
    QCOMPARE(o.bannerText(), QStringLiteral("Contact blocked: ") + kDncReason);

    o.save();
    QCOMPARE(o.dialog.messageBar().lastText(), QStringLiteral("Blocked: ") + kDncReason);
    QCOMPARE(o.dialog.messageBar().tone(), MessageBar::Tone::Error);
    QVERIFY(!o.dialog.isBusy());
    // Any pending write is flushed first, so an empty list proves the refused save wrote nothing.
    test::drainDatabase(f.temp.db());
    QVERIFY(f.activities().empty());
    QCOMPARE(o.accepted.size(), 0);

    // A note is no contact: nothing blocks it.
    test::chooseData(o.type(), QStringLiteral("note"));
    // The banner goes away as soon as the type is a note, before any new check is awaited.
    QVERIFY(!o.bannerShown());
    o.save();
    // Saving finishes asynchronously, so acceptance is polled.
    QTRY_COMPARE(o.accepted.size(), 1);
    QCOMPARE(f.activities().size(), size_t(1));
    QCOMPARE(f.activities().front().type, QStringLiteral("note"));
}

void TestLogActionDialog::smsIsJudgedOnSmsConsent()
{
    // The fixture runs as the "agent" role with its clock set to late evening.
    test::AccountDialogFixture f(QStringLiteral("agent"), kLateEvening);
    Opened o(f, callOnlyAccount(f));
    o.waitForCheck();
    // A call is allowed even at this hour because the account consents to calls.
    QVERIFY(o.dialog.check()->allowed);
    QVERIFY(!o.bannerShown());

    test::chooseData(o.type(), QStringLiteral("sms"));
    o.waitForCheck();
    QVERIFY(o.bannerShown());
    QCOMPARE(o.bannerText(), QStringLiteral("Contact blocked: ") + kWindowReason);

    // A field visit is not judged on text consent, so the banner clears again.
    test::chooseData(o.type(), QStringLiteral("field"));
    o.waitForCheck();
    QVERIFY(!o.bannerShown());
}

void TestLogActionDialog::promiseTypeBringsThePromiseFields()
{
    test::AccountDialogFixture f;
    Opened o(f, f.addAccount(QStringLiteral("Juan")));
    // A freshly opened dialog starts with the "rpc" disposition and without the promise fields.
    QCOMPARE(o.disposition().currentData().toString(), QStringLiteral("rpc"));
    QVERIFY(!o.ptpFieldsShown());

    test::chooseData(o.type(), QStringLiteral("ptp"));
    // Choosing the promise type also switches the disposition to "ptp", and that is what brings up
    // the amount and date fields.
    QCOMPARE(o.disposition().currentData().toString(), QStringLiteral("ptp"));
    QVERIFY(o.ptpFieldsShown());
    // With no date picked, a DateLine's text is its label alone. Once picked it reads "label:
    // date".
    QCOMPARE(o.get<DateLine>(QStringLiteral("ptpDate"))->text(), QStringLiteral("PTP date"));

    // Back to a call: the disposition stays, and so do the fields.
    test::chooseData(o.type(), QStringLiteral("call"));
    QCOMPARE(o.disposition().currentData().toString(), QStringLiteral("ptp"));
    QVERIFY(o.ptpFieldsShown());

    test::chooseItem(o.disposition(), 0);  // "—"
    // The promise fields follow the disposition, not the action type.
    QVERIFY(!o.ptpFieldsShown());
}

void TestLogActionDialog::promisedAmounts_data()
{
    // Columns: the text typed into the amount field, whether the save goes through, and the cents
    // stored.
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("saved");
    QTest::addColumn<std::optional<qint64>>("cents");
    // The refused rows also carry none, but those rows return before cents is read.
    const std::optional<qint64> none;
    // "5,000.50" drops its group separator to 5000.50, which is stored as 5000.50 × 100 = 500050
    // cents. The row with the peso sign comes to the same figure.
    QTest::newRow("grouped with decimals") << "5,000.50" << true << std::optional<qint64>(500050);
    QTest::newRow("with the peso sign") << "\u20B15,000.50" << true << std::optional<qint64>(500050);
    // An empty or blank amount is optional: the save goes through and no amount is stored.
    QTest::newRow("empty") << "" << true << none;
    QTest::newRow("blanks") << "   " << true << none;
    // Letters, zero and negative amounts are refused with "Enter a valid amount.".
    QTest::newRow("letters") << "five thousand" << false << none;
    QTest::newRow("zero") << "0" << false << none;
    QTest::newRow("below zero") << "-20" << false << none;
}

void TestLogActionDialog::promisedAmounts()
{
    QFETCH(QString, typed);
    QFETCH(bool, saved);
    QFETCH(std::optional<qint64>, cents);
    test::AccountDialogFixture f;
    const CollectionAccount account = f.addAccount(QStringLiteral("Juan"));
    Opened o(f, account);
    test::chooseData(o.type(), QStringLiteral("ptp"));
    o.get<QLineEdit>(QStringLiteral("ptpAmount"))->setText(typed);
    // Waits for the compliance answer first, so any refusal after the save comes from the amount.
    o.waitForCheck();
    o.save();

    if (!saved) {
        QCOMPARE(o.dialog.messageBar().lastText(), QStringLiteral("Enter a valid amount."));
        // An empty result is the passing case. It is polled because the refusal may reach the
        // field after the message bar shows.
        QTRY_COMPARE(test::refusalMisread(*o.get<QLineEdit>(QStringLiteral("ptpAmount")),
                                          QStringLiteral("Enter a valid amount.")),
                     QString());
        // An invalid amount is a warning, unlike a compliance block, which shows as an error.
        QCOMPARE(o.dialog.messageBar().tone(), MessageBar::Tone::Warning);
        QVERIFY(!o.dialog.isBusy());
        test::drainDatabase(f.temp.db());
        QVERIFY(f.activities().empty());
        // The refused text stays as typed, so the user can correct it.
        QCOMPARE(o.get<QLineEdit>(QStringLiteral("ptpAmount"))->text(), typed);
        return;
    }
    QTRY_COMPARE(o.accepted.size(), 1);
    QCOMPARE(f.activities().front().ptpAmountCents, cents);
    // Saving a promise also sets the account's status to "ptp".
    QCOMPARE(f.stored(account).status, QStringLiteral("ptp"));
}

void TestLogActionDialog::emptyValuesAreSentAsNone()
{
    test::AccountDialogFixture f;
    Opened o(f, f.addAccount(QStringLiteral("Juan")));
    // Item 0 is the "—" entry, so the disposition is sent as none.
    test::chooseItem(o.disposition(), 0);
    // Remarks made only of spaces and newlines are stored as none.
    o.get<QPlainTextEdit>(QStringLiteral("remarks"))->setPlainText(QStringLiteral("  \n "));
    // Either way, not both: read as radio buttons.
    for (const QString& direction : {QStringLiteral("outbound"), QStringLiteral("inbound")})
        QCOMPARE(QAccessible::queryAccessibleInterface(o.get<Chip>(direction))->role(), QAccessible::RadioButton);
    // Choosing inbound brings up the response type combo.
    QTest::mouseClick(o.get<Chip>(QStringLiteral("inbound")), Qt::LeftButton);
    auto* response = o.get<QComboBox>(QStringLiteral("responseType"));
    QVERIFY(response->isVisibleTo(&o.dialog));
    test::chooseData(*response, QStringLiteral("nego"));
    // Back to outbound: the response is hidden, kept, and not sent.
    QTest::mouseClick(o.get<Chip>(QStringLiteral("outbound")), Qt::LeftButton);
    QVERIFY(!response->isVisibleTo(&o.dialog));
    // A second click on the checked chip leaves it checked, as a radio button would.
    QTest::mouseClick(o.get<Chip>(QStringLiteral("outbound")), Qt::LeftButton);
    QVERIFY(o.get<Chip>(QStringLiteral("outbound"))->isChecked());
    o.waitForCheck();
    o.save();

    QTRY_COMPARE(o.accepted.size(), 1);
    const CollectionActivity activity = f.activities().front();
    QCOMPARE(activity.type, QStringLiteral("call"));
    // The outbound chip is stored as direction "out".
    QCOMPARE(activity.direction, std::optional<QString>(QStringLiteral("out")));
    QCOMPARE(activity.disposition, std::nullopt);
    QCOMPARE(activity.remarks, std::nullopt);
    QCOMPARE(activity.responseType, std::nullopt);
    QCOMPARE(activity.followUpDate, std::nullopt);
    // The agent fields come from the fixture's signed-in user, not from the form.
    QCOMPARE(activity.agentUuid, std::optional<QString>(QStringLiteral("agent-1")));
    QCOMPARE(activity.agentName, std::optional<QString>(QStringLiteral("Ana Agent")));
}

void TestLogActionDialog::datesWithinTheirLimits()
{
    test::AccountDialogFixture f;
    const CollectionAccount account = f.addAccount(QStringLiteral("Juan"));
    Opened o(f, account);
    test::chooseData(o.type(), QStringLiteral("ptp"));
    auto* ptpDate = o.get<DateLine>(QStringLiteral("ptpDate"));
    auto* followUp = o.get<DateLine>(QStringLiteral("followUp"));
    // The single request each pick is expected to make. Both date lines and a repeat pick all ask
    // with these same three dates.
    const test::StandInDatePickers::Request limits{QDate(2026, 3, 10), QDate(2026, 3, 9), QDate(2027, 3, 10)};

    // Each date's buttons are read with the date they act on, not as one more "Pick".
    const auto readAs = [](QWidget& button) {
        return QAccessible::queryAccessibleInterface(&button)->text(QAccessible::Name);
    };
    QCOMPARE(readAs(ptpDate->pickButton()), QStringLiteral("Pick PTP date"));
    QCOMPARE(readAs(followUp->pickButton()), QStringLiteral("Pick next follow-up date"));
    // The date the next pick returns. Resetting it below makes the pick come back cancelled.
    f.pickers->answer = QDate(2026, 3, 20);
    QTest::mouseClick(&ptpDate->pickButton(), Qt::LeftButton);
    QTRY_COMPARE(ptpDate->text(), QStringLiteral("PTP date: Mar 20, 2026"));
    // Once a date is set the button reads "Change", and its accessible name adds the label and the
    // date.
    QCOMPARE(ptpDate->pickButton().text(), QStringLiteral("Change"));
    QCOMPARE(readAs(ptpDate->pickButton()), QStringLiteral("Change PTP date, Mar 20, 2026"));
    f.pickers->answer = QDate(2026, 3, 12);
    QTest::mouseClick(&followUp->pickButton(), Qt::LeftButton);
    QTRY_COMPARE(followUp->text(), QStringLiteral("Next follow-up (optional): Mar 12, 2026"));
    QCOMPARE(readAs(*followUp->findChild<QToolButton*>(QStringLiteral("clearDate"))),
             QStringLiteral("Clear next follow-up date"));
    // The picker opens at today even with a date set; cancelling keeps the date.
    f.pickers->answer.reset();
    QTest::mouseClick(&followUp->pickButton(), Qt::LeftButton);
    test::settle();  // the cancelled pick answers through a queued continuation
    // The cancelled pick leaves the earlier follow-up date, held as midnight of that day.
    QCOMPARE(followUp->date(), std::optional(QDateTime(QDate(2026, 3, 12), QTime(0, 0))));
    // Three picks made three equal requests, so an existing date does not change where the picker
    // opens.
    QCOMPARE(f.pickers->requests, (std::vector{limits, limits, limits}));

    // The promise needs a valid amount before it can be saved.
    o.get<QLineEdit>(QStringLiteral("ptpAmount"))->setText(QStringLiteral("1000"));
    o.waitForCheck();
    o.save();
    QTRY_COMPARE(o.accepted.size(), 1);
    const CollectionActivity activity = f.activities().front();
    QCOMPARE(activity.ptpDate, std::optional(QDateTime(QDate(2026, 3, 20), QTime(0, 0))));
    QCOMPARE(activity.followUpDate, std::optional(QDateTime(QDate(2026, 3, 12), QTime(0, 0))));
    // The follow-up date is stored on the activity and also copied to the account's next
    // follow-up.
    QCOMPARE(f.stored(account).nextFollowUp, std::optional(QDateTime(QDate(2026, 3, 12), QTime(0, 0))));
}

void TestLogActionDialog::saveWaitsForTheAnswer_data()
{
    // One row per outcome: true uses a do-not-contact account, false an ordinary one.
    QTest::addColumn<bool>("flagged");
    QTest::newRow("blocked") << true;
    QTest::newRow("allowed") << false;
}

void TestLogActionDialog::saveWaitsForTheAnswer()
{
    QFETCH(bool, flagged);
    test::AccountDialogFixture f;
    const CollectionAccount account = flagged ? flaggedAccount(f) : f.addAccount(QStringLiteral("Juan"));
    // The gate is set up before the dialog opens, so even the first compliance check stays held.
    test::WorkerGate gate(f.temp.db());
    Opened o(f, account);
    // Saves without waiting for the check, while its answer is still held.
    o.save();
    // The dialog shows itself busy while it waits.
    QVERIFY(o.dialog.isBusy());
    QTest::qWait(50);  // the worker is held: proves the dialog does not close before the answer
    QCOMPARE(o.accepted.size(), 0);

    // Releasing the gate lets the check answer, and the save then either shows the block or goes
    // through.
    gate.release();
    if (flagged) {
        QTRY_COMPARE(o.dialog.messageBar().lastText(), QStringLiteral("Blocked: ") + kDncReason);
        QVERIFY(!o.dialog.isBusy());
        test::drainDatabase(f.temp.db());
        QVERIFY(f.activities().empty());
    } else {
        QTRY_COMPARE(o.accepted.size(), 1);
        QCOMPARE(f.activities().size(), size_t(1));
    }
}

// A call would pass while a text is refused, so the outcome shows which answer the save used.
void TestLogActionDialog::anAnswerForAnEarlierTypeNeverCounts()
{
    test::AccountDialogFixture f(QStringLiteral("agent"), kLateEvening);
    const CollectionAccount account = callOnlyAccount(f);
    test::WorkerGate gate(f.temp.db());
    Opened o(f, account);                               // asks for a call: would be allowed
    test::chooseData(o.type(), QStringLiteral("sms"));  // asks for a text: refused
    // Saves right after the switch, while both checks are still held by the gate.
    o.save();
    gate.release();

    // The text's reason shows: the earlier answer for the call was dropped.
    QTRY_COMPARE(o.dialog.messageBar().lastText(), QStringLiteral("Blocked: ") + kWindowReason);
    QVERIFY(!o.dialog.check()->allowed);
    test::drainDatabase(f.temp.db());
    QVERIFY(f.activities().empty());
    QCOMPARE(o.accepted.size(), 0);
}

void TestLogActionDialog::keyboard()
{
    test::AccountDialogFixture f;
    {
        // The inner scope destroys the first dialog before the second one opens.
        Opened o(f, f.addAccount(QStringLiteral("Juan")));
        // The window must be active, or key clicks and focus would not reach its widgets.
        QVERIFY(QTest::qWaitForWindowActive(&o.dialog));
        o.type().setFocus();
        QStringList order{o.dialog.focusWidget()->objectName()};
        // Six Tab presses visit seven stops, including the start, which are compared below.
        for (int step = 0; step < 6; ++step) {
            QTest::keyClick(o.dialog.focusWidget(), Qt::Key_Tab);
            order << o.dialog.focusWidget()->objectName();
        }
        // The two direction chips are one stop, as radio buttons are; the arrows move between them.
        QCOMPARE(order, (QStringList{"actionType", "outbound", "disposition", "remarks", "pickDate", "cancelButton",
                                     "saveButton"}));
        auto* outbound = o.get<Chip>(QStringLiteral("outbound"));
        outbound->setFocus();
        // The Right arrow moves focus to inbound and checks it, which brings up the response type.
        QTest::keyClick(outbound, Qt::Key_Right);
        QCOMPARE(o.dialog.focusWidget()->objectName(), QStringLiteral("inbound"));
        QVERIFY(o.get<Chip>(QStringLiteral("inbound"))->isChecked());
        QVERIFY(o.get<QComboBox>(QStringLiteral("responseType"))->isVisibleTo(&o.dialog));

        // Esc closes and writes nothing.
        QTest::keyClick(o.dialog.focusWidget(), Qt::Key_Escape);
        QVERIFY(!o.dialog.isVisible());
        QCOMPARE(o.accepted.size(), 0);
    }
    // Drained after the scope, so a write the closed dialog had started would still show.
    test::drainDatabase(f.temp.db());
    QVERIFY(f.activities().empty());

    Opened o(f, f.addAccount(QStringLiteral("Ben")));
    QVERIFY(QTest::qWaitForWindowActive(&o.dialog));
    o.waitForCheck();
    o.type().setFocus();
    // Return on the type combo triggers the dialog's default button, which saves.
    QTest::keyClick(&o.type(), Qt::Key_Return);
    QTRY_COMPARE(o.accepted.size(), 1);
    QCOMPARE(f.activities().size(), size_t(1));
}

void TestLogActionDialog::aChipToggledAnyWayDrivesTheForm_data()
{
    // Each row names one way to check the inbound chip. The test expects the same form and stored
    // direction from every way.
    QTest::addColumn<QString>("how");
    QTest::newRow("mouse") << "mouse";
    QTest::newRow("keyboard") << "keyboard";
    // Goes through the chip's accessibility action interface, as assistive technology would.
    QTest::newRow("assistive technology") << "accessible";
    QTest::newRow("program") << "toggle";
}

void TestLogActionDialog::aChipToggledAnyWayDrivesTheForm()
{
    QFETCH(QString, how);
    test::AccountDialogFixture f;
    // An account that consents to calls, so saving the default call goes through.
    Opened o(f, callOnlyAccount(f));
    // The window must be exposed for mouse and key events to reach the chip.
    QVERIFY(QTest::qWaitForWindowExposed(&o.dialog));
    auto* inbound = o.get<Chip>(QStringLiteral("inbound"));
    auto* responseType = o.get<QComboBox>(QStringLiteral("responseType"));
    QVERIFY(!responseType->isVisibleTo(&o.dialog));

    if (how == u"mouse") {
        QTest::mouseClick(inbound, Qt::LeftButton);
    } else if (how == u"keyboard") {
        inbound->setFocus();
        QTest::keyClick(inbound, Qt::Key_Space);
    } else if (how == u"accessible") {
        QAccessibleInterface* face = QAccessible::queryAccessibleInterface(inbound);
        // QVERIFY stops the test here if the chip offers no action interface, before it is used.
        QVERIFY(face && face->actionInterface());
        QVERIFY(face->actionInterface()->actionNames().contains(QAccessibleActionInterface::toggleAction()));
        face->actionInterface()->doAction(QAccessibleActionInterface::toggleAction());
    } else {
        inbound->toggle();
    }
    // Polled, so a way that checks the chip later still passes.
    QTRY_VERIFY(inbound->isChecked());
    QVERIFY(responseType->isVisibleTo(&o.dialog));
    // Takes whatever entry sits at index 1, so the test does not depend on particular response
    // codes.
    test::chooseData(*responseType, responseType->itemData(1).toString());
    o.waitForCheck();
    o.save();
    QTRY_COMPARE(o.accepted.size(), 1);
    QCOMPARE(f.activities().back().direction, std::optional<QString>(QStringLiteral("in")));
}

void TestLogActionDialog::theMessageBarKeepsClearOfTheButtons()
{
    test::AccountDialogFixture f;
    Opened o(f, callOnlyAccount(f));
    QVERIFY(QTest::qWaitForWindowExposed(&o.dialog));
    test::chooseData(o.type(), QStringLiteral("ptp"));
    // "-1" is refused, so saving shows the warning bar and the dialog stays open.
    o.get<QLineEdit>(QStringLiteral("ptpAmount"))->setText(QStringLiteral("-1"));
    o.waitForCheck();
    o.save();
    QCOMPARE(o.dialog.messageBar().text(), QStringLiteral("Enter a valid amount."));
    // The dialog makes room for the bar: it lies between the form and the buttons, over neither.
    QTRY_VERIFY(o.dialog.messageBar().isVisible());
    // Layout settles after the bar appears, so this is polled. The button box must start at or
    // below the bar's bottom edge.
    QTRY_VERIFY(o.dialog.buttonBox().geometry().top() >= o.dialog.messageBar().geometry().bottom());
    const QRect bar = o.dialog.messageBar().geometry();
    QVERIFY(!bar.intersects(QRect(o.dialog.buttonBox().geometry())));
    // The bar must not cover the scroll area that holds the form either.
    QVERIFY(!bar.intersects(o.get<QWidget>(QStringLiteral("formScroll"))->geometry()));
    QVERIFY(o.dialog.rect().contains(bar));
}

// QTEST_MAIN builds a QApplication, which these widget tests need.
QTEST_MAIN(TestLogActionDialog)
#include "tst_log_action_dialog.moc"
