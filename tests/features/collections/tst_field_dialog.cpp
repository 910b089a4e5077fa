/*
 * Exercises the field dialog of a collection account against a temporary database: recording or
 * scheduling visits, adding skip-trace findings, keyboard use and accessibility actions. Each test
 * builds a fixture, adds an account whose area is Makati and opens the dialog through Opened,
 * which shows it at once and finds children by object name. Saves complete asynchronously, so
 * results are awaited with QTRY_ macros. Checks that nothing was written drain the database first.
 * The saved FieldVisit and SkiptraceLog rows are read back and compared with what the history
 * tiles show.
 */
#include "features/collections/account/account_display.h"
#include "features/collections/actions/field_dialog.h"
#include "features/common/date_line.h"
#include "features/common/message_bar.h"
#include "features/common/pill.h"
#include "features/common/tile_list.h"
#include "support/collections_rows.h"
#include "support/ui/account_dialog_fixture.h"
#include "support/ui/user_input.h"
#include "support/ui/widget_lookup.h"
#include "support/ui_await.h"
#include "support/worker_gate.h"
#include "tables/field_visits_table.h"
#include "tables/skiptrace_logs_table.h"

#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>

using namespace virav;

namespace {

// Owns the dialog for one test; the dialog is built from the fixture's container and the account,
// and it is shown at once so visibility checks hold.
struct Opened {
    FieldDialog dialog;

    Opened(test::AccountDialogFixture& f, const CollectionAccount& account) : dialog(f.container, account)
    {
        dialog.show();
    }

    template <class W>
    W* get(const QString& name) const
    {
        return test::child<W>(dialog, name);
    }
    void press(const QString& name) const { QTest::mouseClick(get<QPushButton>(name), Qt::LeftButton); }
    // Accessible texts of the tiles in the named history list, one string per row; as the expected
    // values show, a tile's lines are joined with a newline.
    QStringList history(const QString& list) const
    {
        QStringList texts;
        for (const Tile& tile : get<TileListView>(list)->tiles().rows())
            texts << tile.accessibleText();
        return texts;
    }
};

// Adds an account named Juan with area Makati, which is the area the dialog prefills and falls
// back to.
CollectionAccount accountInMakati(test::AccountDialogFixture& f)
{
    auto row = test::accountRow(QStringLiteral("Juan"));
    row.area = std::optional<QString>(QStringLiteral("Makati"));
    return f.addAccount(row);
}

}  // namespace

class TestFieldDialog : public QObject {
    Q_OBJECT

private slots:
    void aResultRightAwayIsAFoundVisitInTheAccountsArea();
    void aScheduleNeedsADate();
    void afterASaveOnlyTheNotesAreEmptied();
    void anEmptiedAreaTakesTheAccountsArea();
    void skipTraces_data();
    void skipTraces();
    void oneSaveAtATime();
    void aFailedSaveSaysWhyAndKeepsTheEntries();
    void keyboard();
    void aChipToggledThroughAssistiveTechnologySwitchesTheMode();
};

void TestFieldDialog::aResultRightAwayIsAFoundVisitInTheAccountsArea()
{
    test::AccountDialogFixture f;
    const CollectionAccount account = accountInMakati(f);
    Opened o(f, account);
    QCOMPARE(o.dialog.windowTitle(), QStringLiteral("Field \u2014 Juan"));
    QCOMPARE(o.get<QLineEdit>(QStringLiteral("area"))->text(), QStringLiteral("Makati"));
    // The empty-history placeholder is awaited because the history fills in after the dialog
    // opens.
    QTRY_VERIFY(o.get<QWidget>(QStringLiteral("noVisits"))->isVisibleTo(&o.dialog));
    // Pressing save with every field at its default records a found visit.
    o.press(QStringLiteral("saveVisit"));

    QTRY_COMPARE(o.history(QStringLiteral("visitHistory")), QStringList{QStringLiteral("Found / Contacted\nMakati")});
    const auto visits = test::allRows<FieldVisit>(f.temp);
    QCOMPARE(visits.size(), size_t(1));
    QCOMPARE(visits[0].disposition, std::optional<QString>(QStringLiteral("found")));
    QCOMPARE(visits[0].status, QStringLiteral("completed"));
    QCOMPARE(visits[0].area, std::optional<QString>(QStringLiteral("Makati")));
    // The notes were left empty, so no result is stored.
    QCOMPARE(visits[0].result, std::nullopt);
    QCOMPARE(visits[0].signedPtp, false);
    // The agent name comes from the fixture.
    QCOMPARE(visits[0].agentName, std::optional<QString>(QStringLiteral("Ana Agent")));
    QVERIFY(!o.get<QWidget>(QStringLiteral("noVisits"))->isVisibleTo(&o.dialog));
}

void TestFieldDialog::aScheduleNeedsADate()
{
    test::AccountDialogFixture f;
    Opened o(f, accountInMakati(f));
    // Typed while recording a result, then hidden by the switch: not sent with the schedule.
    o.get<QPlainTextEdit>(QStringLiteral("notes"))->setPlainText(QStringLiteral("Gate locked"));
    // Clicking the schedule chip switches the mode and relabels the save button.
    QTest::mouseClick(o.get<Chip>(QStringLiteral("scheduleMode")), Qt::LeftButton);
    QCOMPARE(o.get<QPushButton>(QStringLiteral("saveVisit"))->text(), QStringLiteral("Schedule Visit"));
    o.press(QStringLiteral("saveVisit"));
    QCOMPARE(o.dialog.messageBar().lastText(), QStringLiteral("Pick a schedule date."));
    QCOMPARE(o.dialog.messageBar().tone(), MessageBar::Tone::Warning);
    // Queued database work is drained before the check, so an empty table shows that nothing was
    // written, not that the write has not happened yet.
    test::drainDatabase(f.temp.db());
    QVERIFY(test::allRows<FieldVisit>(f.temp).empty());

    auto* date = o.get<DateLine>(QStringLiteral("scheduleDate"));
    QCOMPARE(date->text(), QStringLiteral("Schedule date"));
    f.pickers->answer = QDate(2026, 3, 20);
    QTest::mouseClick(&date->pickButton(), Qt::LeftButton);
    QTRY_COMPARE(date->text(), QStringLiteral("Scheduled: Mar 20, 2026"));
    QCOMPARE(date->pickButton().text(), QStringLiteral("Pick"));
    // The recorded request is compared whole, as three dates, which pins what the dialog passes to
    // the picker.
    QCOMPARE(f.pickers->requests.back(),
             (test::StandInDatePickers::Request{QDate(2026, 3, 10), QDate(2026, 3, 10), QDate(2026, 9, 6)}));
    o.press(QStringLiteral("saveVisit"));

    QTRY_COMPARE(o.history(QStringLiteral("visitHistory")),
                 QStringList{QStringLiteral("Scheduled\nMakati \u00B7 Mar 20, 2026")});
    const FieldVisit visit = test::allRows<FieldVisit>(f.temp).front();
    QCOMPARE(visit.status, QStringLiteral("scheduled"));
    QCOMPARE(visit.disposition, std::nullopt);
    QCOMPARE(visit.result, std::nullopt);
    // A scheduled date is stored at midnight, with no visit time.
    QCOMPARE(visit.scheduledDate, std::optional(QDateTime(QDate(2026, 3, 20), QTime(0, 0))));
    QCOMPARE(visit.visitedAt, std::nullopt);
}

void TestFieldDialog::afterASaveOnlyTheNotesAreEmptied()
{
    test::AccountDialogFixture f;
    Opened o(f, accountInMakati(f));
    // A promise-to-pay disposition, padded notes and the signed box checked.
    test::chooseData(*o.get<QComboBox>(QStringLiteral("fieldDisposition")), QStringLiteral("ptp"));
    auto* notes = o.get<QPlainTextEdit>(QStringLiteral("notes"));
    notes->setPlainText(QStringLiteral(" Paid half "));
    o.get<QCheckBox>(QStringLiteral("signedPtp"))->setChecked(true);
    o.press(QStringLiteral("saveVisit"));
    QTRY_COMPARE(test::allRows<FieldVisit>(f.temp).size(), size_t(1));
    // Only the notes are cleared after the save; the disposition and the signed box keep their
    // values for the next visit.
    QTRY_VERIFY(notes->toPlainText().isEmpty());
    QCOMPARE(o.get<QComboBox>(QStringLiteral("fieldDisposition"))->currentData().toString(), QStringLiteral("ptp"));
    QVERIFY(o.get<QCheckBox>(QStringLiteral("signedPtp"))->isChecked());

    // Saving again needs the button to be re-enabled once the first save finishes.
    QTRY_VERIFY(o.get<QPushButton>(QStringLiteral("saveVisit"))->isEnabled());
    o.press(QStringLiteral("saveVisit"));
    QTRY_COMPARE(test::allRows<FieldVisit>(f.temp).size(), size_t(2));
    const auto visits = test::allRows<FieldVisit>(f.temp);
    // The first result is the trimmed notes; the second save had empty notes, so its result is
    // null.
    QCOMPARE(visits[0].result, std::optional<QString>(QStringLiteral("Paid half")));
    QCOMPARE(visits[1].result, std::nullopt);
    for (const FieldVisit& visit : visits) {
        QCOMPARE(visit.disposition, std::optional<QString>(QStringLiteral("ptp")));
        QCOMPARE(visit.signedPtp, true);
        QCOMPARE(visit.area, std::optional<QString>(QStringLiteral("Makati")));
    }
}

void TestFieldDialog::anEmptiedAreaTakesTheAccountsArea()
{
    test::AccountDialogFixture f;
    Opened o(f, accountInMakati(f));
    // A whitespace-only area counts as empty, and the account's area is stored in its place.
    o.get<QLineEdit>(QStringLiteral("area"))->setText(QStringLiteral("  "));
    o.press(QStringLiteral("saveVisit"));
    QTRY_COMPARE(test::allRows<FieldVisit>(f.temp).size(), size_t(1));
    QCOMPARE(test::allRows<FieldVisit>(f.temp).front().area, std::optional<QString>(QStringLiteral("Makati")));
}

void TestFieldDialog::skipTraces_data()
{
    QTest::addColumn<QString>("contact");
    QTest::addColumn<QString>("address");
    QTest::addColumn<QString>("source");
    QTest::addColumn<QString>("tile");
    // The contact is empty and the address is only a space, so this row has a source alone; it is
    // refused, so its expected tile is empty.
    QTest::newRow("a source alone is not enough") << ""
                                                  << " "
                                                  << "neighbor"
                                                  << "";
    // A finding is dated by the database when it is written: %1 stands for today.
    QTest::newRow("an address alone") << ""
                                      << "12 Rizal St."
                                      << ""
                                      << "12 Rizal St.\n%1";
    // Both found values share the first line; the source is trimmed and shown after "via" on the
    // second.
    QTest::newRow("everything") << "0917 555 0000"
                                << "12 Rizal St."
                                << " barangay "
                                << "0917 555 0000 \u00B7 12 Rizal St.\nvia barangay \u00B7 %1";
}

void TestFieldDialog::skipTraces()
{
    QFETCH(QString, contact);
    QFETCH(QString, address);
    QFETCH(QString, source);
    QFETCH(QString, tile);
    test::AccountDialogFixture f;
    Opened o(f, accountInMakati(f));
    // Tab 1 holds the skip-trace form.
    o.get<QTabWidget>(QStringLiteral("fieldTabs"))->setCurrentIndex(1);
    QTRY_VERIFY(o.get<QWidget>(QStringLiteral("noSkiptraces"))->isVisibleTo(&o.dialog));
    o.get<QLineEdit>(QStringLiteral("foundContact"))->setText(contact);
    o.get<QLineEdit>(QStringLiteral("foundAddress"))->setText(address);
    o.get<QLineEdit>(QStringLiteral("source"))->setText(source);
    o.press(QStringLiteral("addSkiptrace"));

    // An empty expected tile marks the refused row: a warning is shown and, once queued work
    // drains, no log exists.
    if (tile.isEmpty()) {
        QCOMPARE(o.dialog.messageBar().lastText(), QStringLiteral("Enter a found contact or address."));
        QCOMPARE(o.dialog.messageBar().tone(), MessageBar::Tone::Warning);
        test::drainDatabase(f.temp.db());
        QVERIFY(test::allRows<SkiptraceLog>(f.temp).empty());
        return;
    }
    // The tile is awaited because the log is written asynchronously.
    QTRY_COMPARE(o.history(QStringLiteral("skiptraceHistory")),
                 QStringList{tile.arg(shortDate(QDateTime::currentDateTime()))});
    // After a successful add, the address and source fields are emptied.
    QVERIFY(o.get<QLineEdit>(QStringLiteral("foundAddress"))->text().isEmpty());
    QVERIFY(o.get<QLineEdit>(QStringLiteral("source"))->text().isEmpty());
    const SkiptraceLog log = test::allRows<SkiptraceLog>(f.temp).front();
    QCOMPARE(log.foundAddress, std::optional<QString>(QStringLiteral("12 Rizal St.")));
    // The log's agent uuid comes from the fixture.
    QCOMPARE(log.agentUuid, std::optional<QString>(QStringLiteral("agent-1")));
}

void TestFieldDialog::oneSaveAtATime()
{
    test::AccountDialogFixture f;
    Opened o(f, accountInMakati(f));
    // The gate holds back the database worker, so the first save stays in flight until release().
    test::WorkerGate gate(f.temp.db());
    o.press(QStringLiteral("saveVisit"));
    QVERIFY(o.dialog.isBusy());
    QVERIFY(!o.get<QPushButton>(QStringLiteral("saveVisit"))->isEnabled());
    QVERIFY(!o.get<QPushButton>(QStringLiteral("addSkiptrace"))->isEnabled());
    // A second press while busy must not queue another save, so only one row results.
    o.press(QStringLiteral("saveVisit"));
    gate.release();
    QTRY_VERIFY(!o.dialog.isBusy());
    QVERIFY(o.get<QPushButton>(QStringLiteral("addSkiptrace"))->isEnabled());
    QCOMPARE(test::allRows<FieldVisit>(f.temp).size(), size_t(1));
}

void TestFieldDialog::aFailedSaveSaysWhyAndKeepsTheEntries()
{
    test::AccountDialogFixture f;
    const CollectionAccount account = accountInMakati(f);
    Opened o(f, account);
    // The account row is deleted behind the dialog's back, so the dialog's save finds no account.
    f.temp.run([id = account.id](SqlConnection& c) {
        c.execute(QStringLiteral("DELETE FROM collection_accounts WHERE id = ?"), {id});
    });
    o.get<QPlainTextEdit>(QStringLiteral("notes"))->setPlainText(QStringLiteral("Gate locked"));
    o.press(QStringLiteral("saveVisit"));
    // The failure text is shown, the busy state ends and the notes stay for another try.
    QTRY_COMPARE(o.dialog.messageBar().lastText(), QStringLiteral("Error: The account no longer exists."));
    QVERIFY(!o.dialog.isBusy());
    QCOMPARE(o.get<QPlainTextEdit>(QStringLiteral("notes"))->toPlainText(), QStringLiteral("Gate locked"));
}

void TestFieldDialog::keyboard()
{
    test::AccountDialogFixture f;
    Opened o(f, accountInMakati(f));
    // Key clicks need an active window, so that they reach the focused edit.
    QVERIFY(QTest::qWaitForWindowActive(&o.dialog));
    auto* area = o.get<QLineEdit>(QStringLiteral("area"));
    area->setFocus();
    // Return in the area field triggers the visit save.
    QTest::keyClick(area, Qt::Key_Return);
    QTRY_COMPARE(test::allRows<FieldVisit>(f.temp).size(), size_t(1));

    o.get<QTabWidget>(QStringLiteral("fieldTabs"))->setCurrentIndex(1);
    auto* address = o.get<QLineEdit>(QStringLiteral("foundAddress"));
    address->setFocus();
    QTest::keyClicks(address, QStringLiteral("12 Rizal St."));
    // Wait for the visit save to finish: while the dialog is busy the add button is disabled, and
    // the Return would do nothing.
    QTRY_VERIFY(!o.dialog.isBusy());
    QTest::keyClick(address, Qt::Key_Return);
    QTRY_COMPARE(test::allRows<SkiptraceLog>(f.temp).size(), size_t(1));

    // Escape rejects the dialog and hides it.
    QTest::keyClick(address, Qt::Key_Escape);
    QVERIFY(!o.dialog.isVisible());
    QCOMPARE(o.dialog.result(), int(QDialog::Rejected));
}

void TestFieldDialog::aChipToggledThroughAssistiveTechnologySwitchesTheMode()
{
    test::AccountDialogFixture f;
    Opened o(f, accountInMakati(f));
    QVERIFY(QTest::qWaitForWindowExposed(&o.dialog));
    auto* schedule = o.get<Chip>(QStringLiteral("scheduleMode"));
    // The toggle action goes through the chip's accessible interface, as assistive technology
    // would send it.
    QAccessibleInterface* face = QAccessible::queryAccessibleInterface(schedule);
    QVERIFY(face && face->actionInterface());
    face->actionInterface()->doAction(QAccessibleActionInterface::toggleAction());
    QVERIFY(schedule->isChecked());
    QCOMPARE(o.get<QPushButton>(QStringLiteral("saveVisit"))->text(), QStringLiteral("Schedule Visit"));
    // Schedule mode shows the date line and hides the notes.
    QVERIFY(o.get<QWidget>(QStringLiteral("scheduleDate"))->isVisibleTo(&o.dialog));
    QVERIFY(!o.get<QWidget>(QStringLiteral("notes"))->isVisibleTo(&o.dialog));
    // And back, by the program this time.
    o.get<Chip>(QStringLiteral("recordMode"))->toggle();
    QCOMPARE(o.get<QPushButton>(QStringLiteral("saveVisit"))->text(), QStringLiteral("Save Result"));
}

// QTEST_MAIN supplies main(), and the included moc file provides the meta-object for the Q_OBJECT
// class in this file.
QTEST_MAIN(TestFieldDialog)
#include "tst_field_dialog.moc"
