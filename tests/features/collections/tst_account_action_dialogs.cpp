#include "core/collections/text_trim.h"
#include "core/money/money.h"
#include "core/theme/app_theme.h"
#include "features/collections/actions/arrangement_dialog.h"
#include "features/collections/actions/endorse_dialog.h"
#include "features/collections/actions/record_payment_dialog.h"
#include "features/collections/actions/tracker_fields_dialog.h"
#include "features/common/busy_button.h"
#include "features/common/date_field.h"
#include "features/common/date_line.h"
#include "features/common/message_bar.h"
#include "support/collections_rows.h"
#include "support/ui/account_dialog_fixture.h"
#include "support/ui/user_input.h"
#include "support/ui/widget_lookup.h"
#include "support/ui_await.h"
#include "support/worker_gate.h"
#include "tables/collection_payments_table.h"
#include "tables/payment_arrangements_table.h"

#include <QAbstractItemView>
#include <QCheckBox>
#include <QComboBox>
#include <QCompleter>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>

using namespace virav;

// Lets std::optional<QString> be a QTest data column in endorsementDefaults_data and be read back
// with QFETCH.
Q_DECLARE_METATYPE(std::optional<QString>)

namespace {

// An action dialog shown, with the spy on its closing with true.
template <class Dialog>
struct Opened {
    // The dialog lives inside Opened and is destroyed with it; the spy is declared after it so it
    // is built once the dialog exists.
    Dialog dialog;
    QSignalSpy accepted{&dialog, &QDialog::accepted};

    // Forwards every argument to the dialog's constructor and shows the dialog right away.
    template <class... Args>
    explicit Opened(Args&&... args) : dialog(std::forward<Args>(args)...)
    {
        dialog.show();
    }

    template <class W>
    W* get(const QString& name) const
    {
        return test::child<W>(dialog, name);
    }
    void save() const { QTest::mouseClick(&dialog.primaryButton(), Qt::LeftButton); }
    // A refusal must stay inline: the label named field plus "Problem" is shown, the message bar
    // stays empty, the dialog is not busy and stays open. It checks one fixed message, so tests
    // with other refusal texts check their own.
    void verifyRefused(const QString& field = QStringLiteral("amount")) const
    {
        // Said under the amount, in amber, with the keyboard there to put it right.
        auto* problem = get<QLabel>(field + QStringLiteral("Problem"));
        QVERIFY(problem->isVisible());
        QCOMPARE(problem->text(), QStringLiteral("Enter a valid amount."));
        QCOMPARE(problem->property("textTone").toString(), AppTheme::textToneName(TextTone::Warning));
        QCOMPARE(dialog.focusWidget(), get<QLineEdit>(field));
        QCOMPARE(dialog.messageBar().lastText(), QString());
        QVERIFY(!dialog.isBusy());
        QVERIFY(dialog.isVisible());
    }
};

// 123456 cents reads as "Outstanding: ₱1,234.56" and the bucket as "60 DPD", which
// paymentDateAndBox checks.
CollectionAccount indebted(test::AccountDialogFixture& f)
{
    auto row = test::accountRow(QStringLiteral("Juan"));
    row.outstandingCents = 123456;
    row.dpdBucket = QStringLiteral("60");
    return f.addAccount(row);
}

}  // namespace

class TestAccountActionDialogs : public QObject {
    Q_OBJECT

private slots:
    void paymentAmounts_data();
    void paymentAmounts();
    void paymentDateAndBox();
    void paymentKeyboard();
    void paymentFailureKeepsTheEntries();
    void withoutAnArrangementThereIsNoStatusMenu();
    void theStatusMenuSavesAtOnce();
    void aNewArrangement();
    void endorsementDefaults_data();
    void endorsementDefaults();
    void endorsingSavesTheTeamAndNotes();
    void trackerAmounts_data();
    void trackerAmounts();
    void trackerLevelSuggestions();
    void trackerFieldDate();
    void amountsAreBounded_data();
    void amountsAreBounded();
    void aLongNameKeepsTheDialogOnScreen();
};

// A cents value of 0 marks a row that must be refused, so zero, negative, empty and lettered input
// share one path.
void TestAccountActionDialogs::paymentAmounts_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<qint64>("cents");
    QTest::newRow("grouped") << "1,500" << qint64(150000);
    QTest::newRow("with the peso sign") << "\u20B1200.50" << qint64(20050);
    QTest::newRow("zero") << "0" << qint64(0);
    QTest::newRow("below zero") << "-5" << qint64(0);
    QTest::newRow("empty") << "" << qint64(0);
    QTest::newRow("letters") << "abc" << qint64(0);
}

void TestAccountActionDialogs::paymentAmounts()
{
    QFETCH(QString, typed);
    QFETCH(qint64, cents);
    test::AccountDialogFixture f;
    const CollectionAccount account = indebted(f);
    Opened<RecordPaymentDialog> o(f.container, account);
    o.get<QLineEdit>(QStringLiteral("amount"))->setText(typed);
    o.save();

    // The refusal path: drain the database so any write the click might have started has run, then
    // expect no payment rows.
    if (cents == 0) {
        o.verifyRefused();
        test::drainDatabase(f.temp.db());
        QVERIFY(test::allRows<CollectionPayment>(f.temp).empty());
        return;
    }
    QTRY_COMPARE(o.accepted.size(), 1);
    const CollectionPayment payment = test::allRows<CollectionPayment>(f.temp).front();
    QCOMPARE(payment.amountCents, cents);
    QCOMPARE(payment.method, QStringLiteral("cash"));
    // Trace: typed "1,500" is 150000 cents, more than 123456, so outstanding floors at 0;
    // "₱200.50" leaves 123456 − 20050 = 103406.
    QCOMPARE(payment.paymentDate, f.now);  // the opening moment, time of day included
    QCOMPARE(f.stored(account).outstandingCents, std::max<qint64>(0, 123456 - cents));
}

void TestAccountActionDialogs::paymentDateAndBox()
{
    test::AccountDialogFixture f;
    Opened<RecordPaymentDialog> o(f.container, indebted(f));
    QCOMPARE(o.dialog.windowTitle(), QStringLiteral("Record Payment \u2014 Juan"));
    QCOMPARE(o.get<QLabel>(QStringLiteral("outstanding"))->text(), QStringLiteral("Outstanding: \u20B11,234.56"));
    QCOMPARE(o.get<QLabel>(QStringLiteral("bucketAndAssignee"))->text(), QStringLiteral("60 DPD  \u00B7  Unassigned"));
    auto* date = o.get<DateField>(QStringLiteral("paymentDate"));
    QCOMPARE(date->text(), QStringLiteral("Mar 10, 2026"));

    f.pickers->answer = QDate(2026, 3, 1);
    QTest::mouseClick(&date->field(), Qt::LeftButton);
    QTRY_COMPARE(date->text(), QStringLiteral("Mar 1, 2026"));
    QCOMPARE(f.pickers->requests.back(),
             (test::StandInDatePickers::Request{QDate(2026, 3, 10), QDate(2024, 1, 1), QDate(2026, 3, 10)}));
    // Opens at the date chosen so far.
    f.pickers->answer.reset();
    QTest::mouseClick(&date->field(), Qt::LeftButton);
    QCOMPARE(f.pickers->requests.back().initial, QDate(2026, 3, 1));

    o.get<QLineEdit>(QStringLiteral("amount"))->setText(QStringLiteral("100"));
    test::chooseData(*o.get<QComboBox>(QStringLiteral("method")), QStringLiteral("gcash"));
    // The spaces around " OR 1234 " are trimmed before storing.
    o.get<QPlainTextEdit>(QStringLiteral("remarks"))->setPlainText(QStringLiteral(" OR 1234 "));
    o.save();
    QTRY_COMPARE(o.accepted.size(), 1);
    const CollectionPayment payment = test::allRows<CollectionPayment>(f.temp).front();
    // A picked date is stored at midnight, unlike the default, which keeps the opening time of
    // day.
    QCOMPARE(payment.paymentDate, QDateTime(QDate(2026, 3, 1), QTime(0, 0)));
    QCOMPARE(payment.method, QStringLiteral("gcash"));
    QCOMPARE(payment.remarks, std::optional<QString>(QStringLiteral("OR 1234")));
}

void TestAccountActionDialogs::paymentKeyboard()
{
    test::AccountDialogFixture f;
    {
        Opened<RecordPaymentDialog> o(f.container, indebted(f));
        // Waits for activation so focus and key events reach the dialog.
        QVERIFY(QTest::qWaitForWindowActive(&o.dialog));
        QCOMPARE(o.dialog.focusWidget(), o.get<QLineEdit>(QStringLiteral("amount")));
        QStringList order{o.dialog.focusWidget()->objectName()};
        // Five Tab presses visit six widgets; the date field's focusable child is named
        // "dateField", not "paymentDate".
        for (int step = 0; step < 5; ++step) {
            QTest::keyClick(o.dialog.focusWidget(), Qt::Key_Tab);
            order << o.dialog.focusWidget()->objectName();
        }
        QCOMPARE(order, (QStringList{"amount", "method", "dateField", "remarks", "cancelButton", "saveButton"}));
        QTest::keyClicks(o.get<QLineEdit>(QStringLiteral("amount")), QStringLiteral("500"));
        // Escape closes the dialog without saving, even with 500 typed.
        QTest::keyClick(o.dialog.focusWidget(), Qt::Key_Escape);
        QVERIFY(!o.dialog.isVisible());
    }
    test::drainDatabase(f.temp.db());
    QVERIFY(test::allRows<CollectionPayment>(f.temp).empty());

    Opened<RecordPaymentDialog> o(f.container, indebted(f));
    QVERIFY(QTest::qWaitForWindowActive(&o.dialog));
    // Return in the amount field saves, as clicking Save does.
    QTest::keyClicks(o.dialog.focusWidget(), QStringLiteral("500"));
    QTest::keyClick(o.dialog.focusWidget(), Qt::Key_Return);
    QTRY_COMPARE(o.accepted.size(), 1);
    QCOMPARE(test::allRows<CollectionPayment>(f.temp).size(), size_t(1));
}

void TestAccountActionDialogs::paymentFailureKeepsTheEntries()
{
    test::AccountDialogFixture f;
    const CollectionAccount account = indebted(f);
    Opened<RecordPaymentDialog> o(f.container, account);
    // The account is deleted after the dialog opened, so the save fails in the database; the error
    // goes to the message bar while the dialog stays open with its entries and Cancel enabled.
    f.temp.run([id = account.id](SqlConnection& c) {
        c.execute(QStringLiteral("DELETE FROM collection_accounts WHERE id = ?"), {id});
    });
    o.get<QLineEdit>(QStringLiteral("amount"))->setText(QStringLiteral("100"));
    o.save();
    QTRY_COMPARE(o.dialog.messageBar().lastText(), QStringLiteral("Error: The account no longer exists."));
    QVERIFY(!o.dialog.isBusy());
    QVERIFY(o.dialog.cancelButton().isEnabled());
    QCOMPARE(o.get<QLineEdit>(QStringLiteral("amount"))->text(), QStringLiteral("100"));
    QCOMPARE(o.accepted.size(), 0);
}

void TestAccountActionDialogs::withoutAnArrangementThereIsNoStatusMenu()
{
    test::AccountDialogFixture f;
    // With no current arrangement, the status menu and the current box are absent and Cancel reads
    // "Close".
    Opened<ArrangementDialog> o(f.container, indebted(f), std::nullopt);
    QVERIFY(!o.dialog.findChild<QComboBox*>(QStringLiteral("arrangementStatus")));
    QVERIFY(!o.dialog.findChild<QWidget*>(QStringLiteral("currentBox")));
    QCOMPARE(o.dialog.cancelButton().text(), QStringLiteral("Close"));
}

void TestAccountActionDialogs::theStatusMenuSavesAtOnce()
{
    test::AccountDialogFixture f;
    const CollectionAccount account = indebted(f);
    // Left at its inserted default status, which the menu shows as "Pending signature"; 500000
    // cents shows as ₱5,000.00.
    auto row = PaymentArrangementsCompanion::insert(QStringLiteral("arr-1"), account.uuid);
    row.amountCents = 500000;
    row.schedule = std::optional<QString>(QStringLiteral("monthly x 6"));
    const qint64 id = test::insertRow(f.temp, row);
    const PaymentArrangement latest = *test::rowById<PaymentArrangement>(f.temp, id);
    Opened<ArrangementDialog> o(f.container, account, latest);
    QCOMPARE(o.get<QLabel>(QStringLiteral("current"))->text(),
             QStringLiteral("Current: \u20B15,000.00 \u00B7 monthly x 6"));
    auto* status = o.get<QComboBox>(QStringLiteral("arrangementStatus"));
    QCOMPARE(status->currentText(), QStringLiteral("Pending signature"));
    QCOMPARE(status->count(), 5);

    // An arrow key on the closed menu only opens it: nothing is saved by stepping through it.
    status->setFocus();
    QTest::keyClick(status, Qt::Key_Down);
    QCOMPARE(status->currentText(), QStringLiteral("Pending signature"));
    QVERIFY(status->isEnabled());
    status->hidePopup();

    // Typed for a new arrangement, then dropped by the status change.
    o.get<QLineEdit>(QStringLiteral("amount"))->setText(QStringLiteral("900"));
    // Choosing a status saves at once: the menu is disabled during the save, the dialog accepts,
    // and the 900 typed above creates no second arrangement.
    test::chooseData(*status, QStringLiteral("broken"));
    QVERIFY(!status->isEnabled());
    QTRY_COMPARE(o.accepted.size(), 1);
    const auto arrangements = test::allRows<PaymentArrangement>(f.temp);
    QCOMPARE(arrangements.size(), size_t(1));
    QCOMPARE(arrangements.front().status, QStringLiteral("broken"));
    // After the change to broken the arrangement is still expected to be marked signed.
    QVERIFY(arrangements.front().isSigned);
    // Only the text after the last '|' of the latest audit line is compared.
    QCOMPARE(f.audit().last().section(QLatin1Char('|'), -1), QStringLiteral("Arrangement \u2192 Broken."));
}

void TestAccountActionDialogs::aNewArrangement()
{
    test::AccountDialogFixture f;
    const CollectionAccount account = indebted(f);
    Opened<ArrangementDialog> o(f.container, account, std::nullopt);
    // Zero is refused first, and the same dialog then saves valid values.
    o.get<QLineEdit>(QStringLiteral("amount"))->setText(QStringLiteral("0"));
    o.save();
    o.verifyRefused();

    o.get<QLineEdit>(QStringLiteral("amount"))->setText(QStringLiteral("5,000"));
    o.get<QLineEdit>(QStringLiteral("schedule"))->setText(QStringLiteral("\u20B15,000/month x 6"));
    auto* firstDue = o.get<DateLine>(QStringLiteral("firstDue"));
    QCOMPARE(firstDue->text(), QStringLiteral("First due date (optional)"));
    f.pickers->answer = QDate(2026, 4, 1);
    QTest::mouseClick(&firstDue->pickButton(), Qt::LeftButton);
    QTRY_COMPARE(firstDue->text(), QStringLiteral("First due: Apr 1, 2026"));
    // The first-due picker is expected to open with Mar 10, 2026 initial, plus Mar 9, 2026 and Mar
    // 10, 2027, and the line has no clear button.
    QCOMPARE(f.pickers->requests.back(),
             (test::StandInDatePickers::Request{QDate(2026, 3, 10), QDate(2026, 3, 9), QDate(2027, 3, 10)}));
    QVERIFY(!firstDue->findChild<QToolButton*>(QStringLiteral("clearDate")));
    // Ticking "signed" is what makes the stored status "signed"; notes left blank store nullopt.
    o.get<QCheckBox>(QStringLiteral("signed"))->setChecked(true);
    o.save();

    QTRY_COMPARE(o.accepted.size(), 1);
    const PaymentArrangement arrangement = test::allRows<PaymentArrangement>(f.temp).front();
    QCOMPARE(arrangement.amountCents, qint64(500000));
    QCOMPARE(arrangement.status, QStringLiteral("signed"));
    QCOMPARE(arrangement.firstDueDate, std::optional(QDateTime(QDate(2026, 4, 1), QTime(0, 0))));
    QCOMPARE(arrangement.schedule, std::optional<QString>(QStringLiteral("\u20B15,000/month x 6")));
    QCOMPARE(arrangement.notes, std::nullopt);
    QCOMPARE(arrangement.createdBy, std::optional<QString>(QStringLiteral("agent-1")));
}

void TestAccountActionDialogs::endorsementDefaults_data()
{
    QTest::addColumn<std::optional<QString>>("team");
    QTest::addColumn<QString>("current");
    QTest::addColumn<QString>("chosen");
    // The combo defaults to a team other than the current one: never endorsed counts as
    // Tele-collection and defaults to Digital (blast), while legal and an unlisted team default to
    // Tele-collection, and an unlisted team is shown by its raw name.
    QTest::newRow("never endorsed") << std::optional<QString>() << "Currently with: Tele-collection"
                                    << "Digital (blast)";
    QTest::newRow("tele") << std::optional<QString>(QStringLiteral("tele")) << "Currently with: Tele-collection"
                          << "Digital (blast)";
    QTest::newRow("legal") << std::optional<QString>(QStringLiteral("legal")) << "Currently with: Legal"
                           << "Tele-collection";
    QTest::newRow("an unlisted team") << std::optional<QString>(QStringLiteral("special")) << "Currently with: special"
                                      << "Tele-collection";
}

void TestAccountActionDialogs::endorsementDefaults()
{
    QFETCH(std::optional<QString>, team);
    QFETCH(QString, current);
    QFETCH(QString, chosen);
    test::AccountDialogFixture f;
    auto row = test::accountRow(QStringLiteral("Juan"));
    row.endorsedTeam = team;
    Opened<EndorseDialog> o(f.container, f.addAccount(row));
    QCOMPARE(o.get<QLabel>(QStringLiteral("currentTeam"))->text(), current);
    QCOMPARE(o.get<QComboBox>(QStringLiteral("team"))->currentText(), chosen);
}

void TestAccountActionDialogs::endorsingSavesTheTeamAndNotes()
{
    test::AccountDialogFixture f;
    const CollectionAccount account = indebted(f);
    Opened<EndorseDialog> o(f.container, account);
    test::chooseData(*o.get<QComboBox>(QStringLiteral("team")), QStringLiteral("legal"));
    // The activity remark names the team's label, trims the notes and ends them with a full stop:
    // "Endorsed to Legal: File the case."
    o.get<QPlainTextEdit>(QStringLiteral("notes"))->setPlainText(QStringLiteral(" File the case "));
    o.save();
    QTRY_COMPARE(o.accepted.size(), 1);
    QCOMPARE(f.stored(account).endorsedTeam, std::optional<QString>(QStringLiteral("legal")));
    QCOMPARE(f.activities().back().remarks,
             std::optional<QString>(QStringLiteral("Endorsed to Legal: File the case.")));
}

void TestAccountActionDialogs::trackerAmounts_data()
{
    QTest::addColumn<QString>("plusOb");
    QTest::addColumn<QString>("discount");
    QTest::addColumn<bool>("saved");
    QTest::addColumn<qint64>("plusObCents");
    QTest::addColumn<qint64>("discountCents");
    // Blank or whitespace-only fields store 0 rather than being refused.
    QTest::newRow("emptied fields store 0") << ""
                                            << "  " << true << qint64(0) << qint64(0);
    QTest::newRow("decimals") << "2,500.75"
                              << "\u20B1100" << true << qint64(250075) << qint64(10000);
    QTest::newRow("unreadable plus OB") << "12abc"
                                        << "" << false << qint64(0) << qint64(0);
    QTest::newRow("unreadable discount") << ""
                                         << "ten" << false << qint64(0) << qint64(0);
}

void TestAccountActionDialogs::trackerAmounts()
{
    QFETCH(QString, plusOb);
    QFETCH(QString, discount);
    QFETCH(bool, saved);
    QFETCH(qint64, plusObCents);
    QFETCH(qint64, discountCents);
    test::AccountDialogFixture f;
    auto row = test::accountRow(QStringLiteral("Juan"));
    // 250075 cents is shown as "2,500.75", while a discount of 0 shows an empty field.
    row.plusObCents = 250075;
    row.discountAmountCents = 0;
    row.campaign = std::optional<QString>(QStringLiteral("Q1"));
    const CollectionAccount account = f.addAccount(row);
    Opened<TrackerFieldsDialog> o(f.container, account);
    QCOMPARE(o.get<QLineEdit>(QStringLiteral("plusOb"))->text(), QStringLiteral("2,500.75"));
    QCOMPARE(o.get<QLineEdit>(QStringLiteral("discount"))->text(), QString());
    QCOMPARE(o.get<QLineEdit>(QStringLiteral("campaign"))->text(), QStringLiteral("Q1"));

    o.get<QLineEdit>(QStringLiteral("plusOb"))->setText(plusOb);
    o.get<QLineEdit>(QStringLiteral("discount"))->setText(discount);
    o.save();
    if (!saved) {
        // Picks the field that must carry the refusal: if plusOb parses or is blank the fault is
        // the discount, so "12abc" is refused under plusOb and "ten" under discount.
        o.verifyRefused(Money::parse(plusOb) || isBlankText(plusOb) ? QStringLiteral("discount")
                                                                    : QStringLiteral("plusOb"));
        test::drainDatabase(f.temp.db());
        // The stored account equals the one read before opening, so nothing was written.
        QCOMPARE(f.stored(account), account);
        return;
    }
    QTRY_COMPARE(o.accepted.size(), 1);
    QCOMPARE(f.stored(account).plusObCents, plusObCents);
    QCOMPARE(f.stored(account).discountAmountCents, discountCents);
}

void TestAccountActionDialogs::trackerLevelSuggestions()
{
    test::AccountDialogFixture f;
    const CollectionAccount account = f.addAccount(QStringLiteral("Juan"));
    Opened<TrackerFieldsDialog> o(f.container, account);
    QVERIFY(QTest::qWaitForWindowActive(&o.dialog));
    auto* level = o.get<QLineEdit>(QStringLiteral("level"));
    level->setFocus();
    QCompleter* completer = level->completer();
    // Steps the completer from row 0 until setCurrentRow reports no further row, collecting every
    // completion on offer.
    const auto offered = [completer] {
        QStringList texts;
        for (bool more = completer->setCurrentRow(0); more;
             more = completer->setCurrentRow(completer->currentRow() + 1))
            texts << completer->currentCompletion();
        return texts;
    };
    QTest::keyClick(level, Qt::Key_Down);  // an empty field offers all six
    QCOMPARE(offered(), TrackerFieldsDialog::levelSuggestions());
    completer->popup()->hide();
    // "DEM" also offers "1st Demand" and "2nd Demand", so matching ignores case and finds text
    // inside a suggestion.
    QTest::keyClicks(level, QStringLiteral("DEM"));
    QCOMPARE(offered(), (QStringList{"1st Demand", "2nd Demand", "Final Demand"}));
    completer->popup()->hide();

    // A level that is not one of the suggestions is saved as typed.
    test::retype(*level, QStringLiteral("Pre-legal"));
    o.save();
    QTRY_COMPARE(o.accepted.size(), 1);
    QCOMPARE(f.stored(account).level, std::optional<QString>(QStringLiteral("Pre-legal")));
}

void TestAccountActionDialogs::trackerFieldDate()
{
    test::AccountDialogFixture f;
    auto row = test::accountRow(QStringLiteral("Juan"));
    // A field date plus a status with its own date, so the test can check that clearing one leaves
    // the other.
    row.fieldDate = std::optional<QDateTime>(QDateTime(QDate(2025, 6, 1), QTime(0, 0)));
    row.statusField = std::optional<QString>(QStringLiteral("Under nego"));
    row.statusDate = std::optional<QDateTime>(QDateTime(QDate(2026, 1, 5), QTime(8, 0)));
    const CollectionAccount account = f.addAccount(row);
    Opened<TrackerFieldsDialog> o(f.container, account);
    auto* date = o.get<DateField>(QStringLiteral("fieldDate"));
    QCOMPARE(date->text(), QStringLiteral("Jun 1, 2025"));
    f.pickers->answer.reset();
    QTest::mouseClick(&date->field(), Qt::LeftButton);
    // The picker is expected to open at the stored Jun 1, 2025, with Jan 1, 2023 and Jan 1, 2028
    // as its other dates.
    QCOMPARE(f.pickers->requests.back(),
             (test::StandInDatePickers::Request{QDate(2025, 6, 1), QDate(2023, 1, 1), QDate(2028, 1, 1)}));

    // After clearing, the picker opens at the fixture's today, Mar 10, 2026, not at the old value.
    QTest::mouseClick(date->findChild<QToolButton*>(QStringLiteral("clearDate")), Qt::LeftButton);
    QCOMPARE(date->text(), QStringLiteral("Not set"));
    QTest::mouseClick(&date->field(), Qt::LeftButton);
    QCOMPARE(f.pickers->requests.back().initial, QDate(2026, 3, 10));
    o.save();
    QTRY_COMPARE(o.accepted.size(), 1);
    const CollectionAccount saved = f.stored(account);
    QCOMPARE(saved.fieldDate, std::nullopt);
    // The status field did not change: its date stays.
    QCOMPARE(saved.statusDate, account.statusDate);
}

void TestAccountActionDialogs::amountsAreBounded_data()
{
    QTest::addColumn<QString>("dialog");
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("refusal");
    // The largest accepted amount, 99999999999999 cents.
    const QString atMost = QStringLiteral("Enter an amount of at most \u20B1999,999,999,999.99.");
    QTest::newRow("payment of 90 quadrillion") << "payment"
                                               << "amount"
                                               << "90,000,000,000,000,000" << atMost;
    // One centavo above the bound.
    QTest::newRow("payment just above the bound") << "payment"
                                                  << "amount"
                                                  << "1,000,000,000,000" << atMost;
    // An empty refusal means the amount must save: a payment at the bound wipes the 123456
    // outstanding to 0.
    QTest::newRow("payment at the bound") << "payment"
                                          << "amount"
                                          << "999,999,999,999.99" << QString();
    // Ungrouped digits must be refused the same way as grouped ones.
    QTest::newRow("arrangement of 90 quadrillion") << "arrangement"
                                                   << "amount"
                                                   << "90000000000000000" << atMost;
    QTest::newRow("plus OB too large") << "tracker"
                                       << "plusOb"
                                       << "1000000000000" << atMost;
    QTest::newRow("discount too large") << "tracker"
                                        << "discount"
                                        << "1000000000000" << atMost;
    // A negative discount gets its own message, not the upper-bound one.
    QTest::newRow("negative discount") << "tracker"
                                       << "discount"
                                       << "-500"
                                       << "The discounted amount cannot be below zero.";
}

void TestAccountActionDialogs::amountsAreBounded()
{
    QFETCH(QString, dialog);
    QFETCH(QString, field);
    QFETCH(QString, typed);
    QFETCH(QString, refusal);
    test::AccountDialogFixture f;
    const CollectionAccount account = indebted(f);
    // Held through the base class so one path shows, fills and checks all three dialogs.
    std::unique_ptr<AccountActionDialog> shown;
    if (dialog == u"payment")
        shown = std::make_unique<RecordPaymentDialog>(f.container, account);
    else if (dialog == u"arrangement")
        shown = std::make_unique<ArrangementDialog>(f.container, account, std::nullopt);
    else
        shown = std::make_unique<TrackerFieldsDialog>(f.container, account);
    QSignalSpy accepted(shown.get(), &QDialog::accepted);
    shown->show();
    test::child<QLineEdit>(*shown, field)->setText(typed);
    QTest::mouseClick(&shown->primaryButton(), Qt::LeftButton);
    // Only "payment at the bound" takes this path.
    if (refusal.isEmpty()) {
        QTRY_COMPARE(accepted.size(), 1);
        QCOMPARE(f.stored(account).outstandingCents, qint64(0));
        return;
    }
    // Said under the field that holds it.
    auto* problem = test::child<QLabel>(*shown, field + QStringLiteral("Problem"));
    QVERIFY(problem->isVisible());
    QCOMPARE(problem->text(), refusal);
    QCOMPARE(shown->messageBar().lastText(), QString());
    QVERIFY(!shown->isBusy());
    QVERIFY(shown->isVisible());
    test::drainDatabase(f.temp.db());  // every write the refusal might have started has run
    QCOMPARE(f.stored(account), account);
    QVERIFY(test::allRows<CollectionPayment>(f.temp).empty());
    QVERIFY(test::allRows<PaymentArrangement>(f.temp).empty());
}

void TestAccountActionDialogs::aLongNameKeepsTheDialogOnScreen()
{
    test::AccountDialogFixture f;
    // Three hundred characters with no spaces, so the title text cannot wrap at a word.
    const QString name(300, QLatin1Char('M'));
    const CollectionAccount account = f.addAccount(name);
    Opened<RecordPaymentDialog> o(f.container, account);
    QVERIFY(QTest::qWaitForWindowExposed(&o.dialog));
    const QRect screen = o.dialog.screen()->availableGeometry();
    // The dialog must fit the screen's available area; on failure the width is printed.
    QVERIFY2(o.dialog.width() <= screen.width(), qPrintable(QString::number(o.dialog.width())));
    QVERIFY(o.dialog.height() <= screen.height());
    auto* title = o.get<QLabel>(QStringLiteral("dialogTitle"));
    // The full title, with the whole name, stays in the title label's accessible name and tooltip.
    QCOMPARE(title->accessibleName(), QStringLiteral("Record Payment \u2014 ") + name);
    QCOMPARE(title->toolTip(), title->accessibleName());
    // The Save button's rectangle, mapped into dialog coordinates, must lie wholly inside the
    // dialog.
    QVERIFY(o.dialog.rect().contains(
        QRect(o.dialog.primaryButton().mapTo(&o.dialog, QPoint(0, 0)), o.dialog.primaryButton().size())));
}

QTEST_MAIN(TestAccountActionDialogs)
#include "tst_account_action_dialogs.moc"
