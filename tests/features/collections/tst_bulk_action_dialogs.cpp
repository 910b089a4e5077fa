/*
 * Drives the masterlist import, import progress, lead distribution and confirmation dialogs the
 * way a user would, with clicks, keys and accessibility events. It checks the texts, enabled
 * states and results each dialog reports. Small helpers build active clients and a fixed list of
 * three staff in the order Amy, Ben, Cy, so row indexes in the distribution tests map to those
 * names. Tests that click list rows show the dialog and wait for it to be exposed first, because
 * the click point comes from the laid-out view. Data-driven slots pair a _data table with a test
 * that fetches its columns by name.
 */
#include "core/theme/app_theme.h"
#include "data/repositories/masterlist_layout.h"
#include "features/collections/workspace/distribute_dialog.h"
#include "features/collections/workspace/import_masterlist_dialog.h"
#include "features/collections/workspace/import_progress_dialog.h"
#include "features/common/confirm_dialog.h"
#include "support/ui/accessible_events.h"
#include "support/ui/widget_lookup.h"
#include "tables/clients_table.h"
#include "tables/users_table.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QListView>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

#include <algorithm>

using namespace virav;

namespace {

// Builds an active client whose uuid is derived from the id, e.g. id 7 gives "client-7"; the
// import dialog lists clients by name in the order they are passed.
Client client(qint64 id, const QString& name)
{
    Client row;
    row.id = id;
    row.uuid = QStringLiteral("client-%1").arg(id);
    row.name = name;
    row.isActive = true;
    return row;
}

// Builds a staff user whose uuid is "u-" plus the lowercased name, e.g. "Amy" gives "u-amy"; the
// role is stored as the raw lowercase value, which the distribution list shows as a capitalised
// label.
User staff(const QString& name, const QString& role)
{
    User user;
    user.uuid = QStringLiteral("u-") + name.toLower();
    user.name = name;
    user.role = role;
    return user;
}

// Three users in a fixed order; the distribution tests click rows by index, so row 0 is Amy, row 1
// Ben and row 2 Cy.
std::vector<User> threeStaff()
{
    return {staff(QStringLiteral("Amy"), QStringLiteral("supervisor")),
            staff(QStringLiteral("Ben"), QStringLiteral("agent")),
            staff(QStringLiteral("Cy"), QStringLiteral("agent"))};
}

// Reads the text of the QLabel with this object name under root, found through test::child.
QString labelText(const QWidget& root, const char* name)
{
    return test::child<QLabel>(root, QString::fromLatin1(name))->text();
}

// Clicks a user's row in the distribution dialog, as the mouse would.
void clickStaff(const DistributeDialog& dialog, int row)
{
    auto* list = test::child<QListView>(dialog, QStringLiteral("staffList"));
    // The click point is the centre of the row's rectangle in viewport coordinates, so the view
    // must already be shown and laid out for the rectangle to land on the row.
    const QRect box = list->visualRect(list->model()->index(row, 0));
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, box.center());
}

// Names of the dialog's current targets in the order targets() returns them, which
// selectAllFollowsThePicks expects to be the offered order, not the click order.
QStringList pickedNames(const DistributeDialog& dialog)
{
    QStringList names;
    for (const DistributionTarget& target : dialog.targets())
        names << target.name;
    return names;
}

}  // namespace

// Each private slot is one Qt Test case; a slot ending in _data feeds the slot of the same name
// without the suffix, one row at a time.
class TestBulkActionDialogs : public QObject {
    Q_OBJECT

private slots:
    void importDialogWithoutClients();
    void importDialogNamesOnlyHeadersThatMatch();
    void importDialogWithClients();
    void importDialogEscapeCancels();

    void progressTexts_data();
    void progressTexts();
    void clearingDialogShowsTheRemoval();
    void progressDialogStaysUntilFinished();
    void progressIsToldOnlyWhenItsWordsChange();

    void distributionEstimateAndButton_data();
    void distributionEstimateAndButton();
    void distributionDialogTexts();
    void selectAllFollowsThePicks();
    void selectAllPicksEveryoneOrNobody();
    void selectAllWithNobodyToPick();
    void spaceTogglesTheCurrentUser();

    void confirmDialogButtons_data();
    void confirmDialogButtons();
};

// ---- the import dialog

// What the intro says is matched is matched by the alias table alone, and what it says is not, is not.
void TestBulkActionDialogs::importDialogNamesOnlyHeadersThatMatch()
{
    // True when a layout built from this single header feeds at least one known field; the
    // constructor's second argument is left empty.
    const auto fedBy = [](const QString& header) {
        const MasterlistLayout layout({header}, {});
        return std::any_of(MlField::all().begin(), MlField::all().end(),
                           [&layout](const MlField& field) { return layout.feeds(field.id); });
    };
    const ImportMasterlistDialog dialog({});
    const QString intro = labelText(dialog, "introText");
    // Each example header must both appear in the intro text and agree with the layout, so the
    // wording and the alias table cannot drift apart.
    for (const QString& header : ImportMasterlistDialog::matchedHeaderExamples()) {
        QVERIFY2(intro.contains(header), qPrintable(header));
        QVERIFY2(fedBy(header), qPrintable(header));
    }
    for (const QString& header : ImportMasterlistDialog::unmatchedHeaderExamples()) {
        QVERIFY2(intro.contains(header), qPrintable(header));
        QVERIFY2(!fedBy(header), qPrintable(header));
    }
}

void TestBulkActionDialogs::importDialogWithoutClients()
{
    // With an empty client list the dialog shows a warning note instead of a client combo box and
    // leaves the client unset.
    ImportMasterlistDialog dialog({});
    QCOMPARE(dialog.objectName(), QStringLiteral("ImportMasterlistDialog"));
    QCOMPARE(dialog.windowTitle(), QStringLiteral("Import Masterlist"));
    QCOMPARE(labelText(dialog, "introText"),
             QStringLiteral("Choose a .csv or .xlsx masterlist file. Columns are matched by their headers: "
                            "\u201CCustomer Name\u201D, \u201CAccount No\u201D, \u201COutstanding Amount\u201D, "
                            "\u201COS\u201D, \u201CMobile Phone\u201D, \u201CAging\u201D and the other known names. "
                            "A header such as \u201COutstanding\u201D or \u201CMobile\u201D alone is not matched, "
                            "and its field stays empty: align such columns first (Clients, Align columns). Large "
                            "files (100k+ rows) are supported."));
    QCOMPARE(labelText(dialog, "noClientsNote"),
             QStringLiteral("No clients yet. Create a Client first (Clients tab) so this masterlist is tagged to an "
                            "endorser \u2014 otherwise accounts from different clients will mix."));
    // In amber.
    QCOMPARE(test::child<QLabel>(dialog, QStringLiteral("noClientsNote"))->property(AppTheme::kTextToneProperty),
             QVariant(QString(AppTheme::textToneName(TextTone::Warning))));
    // findChild also finds hidden widgets, so this proves no combo box exists at all, not just
    // that one is hidden.
    QVERIFY(!dialog.findChild<QComboBox*>());
    QCOMPARE(test::child<QCheckBox>(dialog, QStringLiteral("replaceExisting"))->text(),
             QStringLiteral("Replace existing accounts"));
    QCOMPARE(labelText(dialog, "replaceHint"), QStringLiteral("Clears ALL current accounts first, on every PC that "
                                                              "synchronises, then imports fresh. Use this to re-upload "
                                                              "an updated masterlist."));

    // "Choose file" is the default button and always enabled: the client is optional.
    auto* choose = test::child<QPushButton>(dialog, QStringLiteral("chooseFileButton"));
    QCOMPARE(choose->text(), QStringLiteral("Choose file"));
    QVERIFY(choose->isDefault());
    QVERIFY(choose->isEnabled());
    QCOMPARE(test::child<QPushButton>(dialog, QStringLiteral("cancelButton"))->text(), QStringLiteral("Cancel"));
    // With nothing to choose, chosenClient stays empty and the replace box starts unchecked.
    QCOMPARE(dialog.chosenClient(), std::nullopt);
    QVERIFY(!dialog.replaceExisting());
}

void TestBulkActionDialogs::importDialogWithClients()
{
    // Clients are passed out of id order, 7 then 3, to show that the combo keeps the given order
    // and maps items back to the right client.
    ImportMasterlistDialog dialog({client(7, QStringLiteral("Alpha Bank")), client(3, QStringLiteral("Beta Card"))});
    QVERIFY(!dialog.findChild<QLabel*>(QStringLiteral("noClientsNote")));
    QCOMPARE(labelText(dialog, "clientLabel"), QStringLiteral("Client (endorser) *"));
    QCOMPARE(labelText(dialog, "clientHint"), QStringLiteral("Which client gave this masterlist?"));
    auto* choice = test::child<QComboBox>(dialog, QStringLiteral("clientChoice"));
    // A file may come without a client: the star is shown, but the choice is not read as required.
    QCOMPARE(choice->accessibleName(), QStringLiteral("Client (endorser)"));
    QCOMPARE(choice->accessibleDescription(), QString());
    QStringList items;
    for (int i = 0; i < choice->count(); ++i)
        items << choice->itemText(i);
    QCOMPARE(items, (QStringList{QStringLiteral("\u2014 Select client \u2014"), QStringLiteral("Alpha Bank"),
                                 QStringLiteral("Beta Card")}));
    // Index 0 is the placeholder item, which maps to no client.
    QCOMPARE(choice->currentIndex(), 0);
    QCOMPARE(dialog.chosenClient(), std::nullopt);

    // Index 2 is the second client given, so chosenClient must report its id 3, not a value tied
    // to the index.
    choice->setCurrentIndex(2);
    test::child<QCheckBox>(dialog, QStringLiteral("replaceExisting"))->setChecked(true);
    QCOMPARE(dialog.chosenClient()->id, qint64(3));
    QCOMPARE(dialog.chosenClient()->name, QStringLiteral("Beta Card"));
    QVERIFY(dialog.replaceExisting());

    // open() shows the dialog without blocking, so the click can follow; clicking Choose file must
    // accept the dialog exactly once.
    QSignalSpy accepted(&dialog, &QDialog::accepted);
    dialog.open();
    QTest::mouseClick(test::child<QPushButton>(dialog, QStringLiteral("chooseFileButton")), Qt::LeftButton);
    QCOMPARE(accepted.count(), 1);
}

void TestBulkActionDialogs::importDialogEscapeCancels()
{
    ImportMasterlistDialog dialog({client(1, QStringLiteral("Alpha Bank"))});
    QSignalSpy finished(&dialog, &QDialog::finished);
    dialog.open();
    // Waiting for exposure lets focus settle before it is checked: the client combo takes the
    // initial focus.
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    QCOMPARE(QApplication::focusWidget(), test::child<QComboBox>(dialog, QStringLiteral("clientChoice")));
    // Escape closes through the rejected path, so finished carries QDialog::Rejected as its one
    // argument.
    QTest::keyClick(&dialog, Qt::Key_Escape);
    QCOMPARE(finished.count(), 1);
    QCOMPARE(finished.front().front().toInt(), int(QDialog::Rejected));
}

// ---- the progress dialog

void TestBulkActionDialogs::progressTexts_data()
{
    // done and total feed setProgress; phase and count are the expected label texts, and
    // barMaximum is the expected bar maximum.
    QTest::addColumn<qint64>("done");
    QTest::addColumn<qint64>("total");
    QTest::addColumn<QString>("phase");
    QTest::addColumn<QString>("count");
    QTest::addColumn<int>("barMaximum");  // 0: moving without a value

    // A total of 0 means the file is still being read: the bar has no range and the count reads
    // Preparing.
    QTest::newRow("reading") << qint64(0) << qint64(0) << "Reading & parsing the file\u2026"
                             << "Preparing\u2026" << 0;
    // The bar runs on a 0 to 1000 scale. Here 2000 of 123456 gives 2000*1000/123456 = 16 on the
    // bar, and 1.62% shows as 2%.
    QTest::newRow("first batch saved") << qint64(2000) << qint64(123456) << "Saving accounts to the database\u2026"
                                       << "2,000 of 123,456  (2%)" << 1000;
    // 1 of 200 is 0.5%, shown as 1%, so this half rounds up; on the bar it is 1*1000/200 = 5.
    QTest::newRow("half, rounded") << qint64(1) << qint64(200) << "Saving accounts to the database\u2026"
                                   << "1 of 200  (1%)" << 1000;
    // When done equals total the bar reaches its maximum of 1000 and the count shows 100%.
    QTest::newRow("all saved") << qint64(123456) << qint64(123456) << "Saving accounts to the database\u2026"
                               << "123,456 of 123,456  (100%)" << 1000;
}

void TestBulkActionDialogs::progressTexts()
{
    QFETCH(qint64, done);
    QFETCH(qint64, total);
    QFETCH(QString, phase);
    QFETCH(QString, count);
    QFETCH(int, barMaximum);

    ImportProgressDialog dialog;
    QCOMPARE(dialog.objectName(), QStringLiteral("ImportProgressDialog"));
    QCOMPARE(dialog.windowTitle(), QStringLiteral("Importing Masterlist"));
    QCOMPARE(labelText(dialog, "waitHint"), QStringLiteral("Large files (100k+ rows) may take a moment. Please wait."));
    // One call sets phase, count and bar together; the dialog is never shown in this test.
    dialog.setProgress(done, total);
    QCOMPARE(labelText(dialog, "phaseText"), phase);
    QCOMPARE(labelText(dialog, "countText"), count);
    auto* bar = test::child<QProgressBar>(dialog, QStringLiteral("progressBar"));
    QCOMPARE(bar->maximum(), barMaximum);
    // A bar without a range has no meaningful value, so only ranged rows check it; done *
    // barMaximum stays in qint64, so 123456 * 1000 does not overflow before the division.
    if (barMaximum > 0)
        QCOMPARE(bar->value(), int(done * barMaximum / total));
    // The dialog offers no buttons at all, so no button can dismiss it.
    QVERIFY(dialog.findChildren<QPushButton*>().isEmpty());
}

void TestBulkActionDialogs::clearingDialogShowsTheRemoval()
{
    // The clearing purpose starts in the removal phase with an unranged bar, before any count is
    // known.
    ImportProgressDialog dialog(nullptr, ImportProgressDialog::Purpose::Clearing);
    QCOMPARE(dialog.windowTitle(), QStringLiteral("Clearing All Accounts"));
    QCOMPARE(labelText(dialog, "waitHint"), QStringLiteral("A large portfolio may take a moment. Please wait."));
    const QString removing = QStringLiteral("Removing the existing accounts and their history\u2026");
    QCOMPARE(labelText(dialog, "phaseText"), removing);
    QCOMPARE(labelText(dialog, "countText"), QStringLiteral("Preparing\u2026"));
    auto* bar = test::child<QProgressBar>(dialog, QStringLiteral("progressBar"));
    QCOMPARE(bar->maximum(), 0);

    // 1100000 of 2200000 is exactly half: 50% and a bar value of 1100000*1000/2200000 = 500, while
    // the phase text stays the removal one.
    dialog.setRemoving(1100000, 2200000);
    QCOMPARE(labelText(dialog, "phaseText"), removing);
    QCOMPARE(labelText(dialog, "countText"), QStringLiteral("1,100,000 of 2,200,000  (50%)"));
    QCOMPARE(bar->maximum(), 1000);
    QCOMPARE(bar->value(), 500);
    // A replacing import goes on to save the file's accounts in the same dialog.
    dialog.setProgress(10, 300);
    QCOMPARE(labelText(dialog, "phaseText"), QStringLiteral("Saving accounts to the database\u2026"));
}

void TestBulkActionDialogs::progressDialogStaysUntilFinished()
{
    ImportProgressDialog dialog;
    // Neither Escape nor close() hides the dialog while the work runs.
    dialog.open();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    QTest::keyClick(&dialog, Qt::Key_Escape);
    dialog.close();
    QVERIFY(dialog.isVisible());

    QSignalSpy finished(&dialog, &QDialog::finished);
    // finish() is the way this test closes the dialog, and it must emit finished exactly once.
    dialog.finish();
    QVERIFY(!dialog.isVisible());
    QCOMPARE(finished.count(), 1);
}

// The bar's name and description were sent again with each report, about sixty a second.
void TestBulkActionDialogs::progressIsToldOnlyWhenItsWordsChange()
{
    ImportProgressDialog dialog;
    dialog.open();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    auto* bar = test::child<QProgressBar>(dialog, QStringLiteral("progressBar"));
    // Recording starts after the dialog is open, so the events raised while it was being shown are
    // not counted.
    test::AccessibleEvents told;
    // Sixty unchanged reading reports must not repeat the bar's name or description.
    for (int report = 0; report < 60; ++report)
        dialog.setProgress(0, 0);  // still reading the file
    // report / 30 gives 200 for reports 0 to 29 and 201 for reports 30 to 59; both round to 20%,
    // so the count text changes twice while the percentage does not.
    for (int report = 0; report < 60; ++report)
        dialog.setProgress(200 + report / 30, 1000);             // 20% twice over, with one count between
    QCOMPARE(told.of(QAccessible::NameChanged, bar).size(), 1);  // reading, then saving
    const QList<test::AccessibleEvents::Event> counts = told.of(QAccessible::DescriptionChanged, bar);
    // There is one description event per distinct count text: the first 200 report and the first
    // 201 report, with the repeats in between silent.
    QCOMPARE(counts.size(), 2);
    QCOMPARE(counts.front().description, QStringLiteral("200 of 1,000  (20%)"));
    QCOMPARE(counts.back().description, QStringLiteral("201 of 1,000  (20%)"));
}

// ---- the distribution dialog

void TestBulkActionDialogs::distributionEstimateAndButton_data()
{
    // matching is the number of leads; picked is how many of the first rows get clicked; estimate
    // is the per-person line, or empty when that line is hidden.
    QTest::addColumn<qint64>("matching");
    QTest::addColumn<int>("picked");
    QTest::addColumn<QString>("estimate");
    QTest::addColumn<QString>("button");
    QTest::addColumn<bool>("enabled");

    // 10 leads over 3 people: 10/3 rounds down to 3 and up to 4, which gives the 3 to 4 range.
    QTest::newRow("10 to 3") << qint64(10) << 3 << "\u2248 3\u20134 kada tao"
                             << "Distribute 10 \u2192 3" << true;
    // 9 divides evenly by 3, so both ends of the range are 3.
    QTest::newRow("9 to 3") << qint64(9) << 3 << "\u2248 3\u20133 kada tao"
                            << "Distribute 9 \u2192 3" << true;
    // With fewer leads than people, some get 0 and some get 1.
    QTest::newRow("2 to 3") << qint64(2) << 3 << "\u2248 0\u20131 kada tao"
                            << "Distribute 2 \u2192 3" << true;
    // With a single person there is no split: the estimate is hidden and the button reads Assign.
    QTest::newRow("one picked") << qint64(10) << 1 << QString() << "Assign 10" << true;
    // With nobody picked, the button keeps the single-person wording but is disabled.
    QTest::newRow("nobody picked") << qint64(10) << 0 << QString() << "Assign 10" << false;
    // Zero leads disable the button even when people are picked.
    QTest::newRow("no accounts") << qint64(0) << 2 << QString() << "Distribute 0 \u2192 2" << false;
}

void TestBulkActionDialogs::distributionEstimateAndButton()
{
    QFETCH(qint64, matching);
    QFETCH(int, picked);
    QFETCH(QString, estimate);
    QFETCH(QString, button);
    QFETCH(bool, enabled);

    DistributeDialog dialog(matching, threeStaff());
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    // Rows 0 to picked - 1 are each clicked once, so each of them is picked.
    for (int row = 0; row < picked; ++row)
        clickStaff(dialog, row);

    auto* line = test::child<QLabel>(dialog, QStringLiteral("estimateText"));
    // A hidden estimate label is compared as an empty string, so an empty estimate in the table
    // means the label is hidden.
    QCOMPARE(line->isVisible() ? line->text() : QString(), estimate);
    auto* primary = test::child<QPushButton>(dialog, QStringLiteral("distributeButton"));
    QCOMPARE(primary->text(), button);
    QCOMPARE(primary->isEnabled(), enabled);
    // The number of targets must equal the number of clicked rows.
    QCOMPARE(dialog.targets().size(), size_t(picked));
}

void TestBulkActionDialogs::distributionDialogTexts()
{
    // The count 1234 appears in the intro text as plain digits, without a thousands separator.
    DistributeDialog dialog(1234, threeStaff());
    QCOMPARE(dialog.objectName(), QStringLiteral("DistributeDialog"));
    QCOMPARE(dialog.windowTitle(), QStringLiteral("Distribute leads"));
    QCOMPARE(
        labelText(dialog, "introText"),
        QStringLiteral("1234 lead(s) na tugma sa kasalukuyang filter. Piliin kung sino ang tatanggap \u2014 "
                       "hahatiin nang pantay (round-robin). Gamitin ang mga filter sa taas para piliin ang batch."));
    QCOMPARE(test::child<QCheckBox>(dialog, QStringLiteral("selectAll"))->text(), QStringLiteral("Select all"));
    QVERIFY(test::child<QPushButton>(dialog, QStringLiteral("distributeButton"))->isDefault());

    // Each row reads the user's name, with the role's label under it.
    const QAbstractItemModel* model = test::child<QListView>(dialog, QStringLiteral("staffList"))->model();
    // Display text and the accessible description role are joined with a slash, so one list
    // compare covers both; roles are given lowercase and shown capitalised.
    QStringList rows;
    for (int row = 0; row < model->rowCount(); ++row)
        rows << model->index(row, 0).data().toString() + QLatin1Char('/') +
                    model->index(row, 0).data(Qt::AccessibleDescriptionRole).toString();
    QCOMPARE(rows,
             (QStringList{QStringLiteral("Amy/Supervisor"), QStringLiteral("Ben/Agent"), QStringLiteral("Cy/Agent")}));
}

void TestBulkActionDialogs::selectAllFollowsThePicks()
{
    DistributeDialog dialog(10, threeStaff());
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    auto* selectAll = test::child<QCheckBox>(dialog, QStringLiteral("selectAll"));

    // Picked one by one, out of order: the targets keep the offered order.
    for (const int row : {2, 0}) {
        clickStaff(dialog, row);
        // While at least one user is unpicked, select-all stays unchecked.
        QVERIFY(!selectAll->isChecked());
    }
    QCOMPARE(pickedNames(dialog), (QStringList{QStringLiteral("Amy"), QStringLiteral("Cy")}));
    // Picking the last unpicked user checks select-all on its own; unpicking that user unchecks it
    // again without clearing the others.
    clickStaff(dialog, 1);
    QVERIFY(selectAll->isChecked());
    clickStaff(dialog, 1);
    QVERIFY(!selectAll->isChecked());
    QCOMPARE(pickedNames(dialog), (QStringList{QStringLiteral("Amy"), QStringLiteral("Cy")}));
}

void TestBulkActionDialogs::selectAllPicksEveryoneOrNobody()
{
    DistributeDialog dialog(10, threeStaff());
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    auto* selectAll = test::child<QCheckBox>(dialog, QStringLiteral("selectAll"));
    // One user, Ben, is picked first, so select-all starts from a partial pick.
    clickStaff(dialog, 1);

    // From a partial pick, clicking select-all picks everyone rather than clearing.
    selectAll->click();
    QVERIFY(selectAll->isChecked());
    QCOMPARE(pickedNames(dialog), (QStringList{QStringLiteral("Amy"), QStringLiteral("Ben"), QStringLiteral("Cy")}));
    QCOMPARE(test::child<QPushButton>(dialog, QStringLiteral("distributeButton"))->text(),
             QStringLiteral("Distribute 10 \u2192 3"));

    // A second click clears every pick, which leaves no targets and disables the button.
    selectAll->click();
    QVERIFY(!selectAll->isChecked());
    QVERIFY(dialog.targets().empty());
    QVERIFY(!test::child<QPushButton>(dialog, QStringLiteral("distributeButton"))->isEnabled());
}

void TestBulkActionDialogs::selectAllWithNobodyToPick()
{
    // With no staff, and without show(), clicking select-all must leave it unchecked because there
    // is no one to pick.
    DistributeDialog dialog(10, {});
    auto* selectAll = test::child<QCheckBox>(dialog, QStringLiteral("selectAll"));
    selectAll->click();
    QVERIFY(!selectAll->isChecked());
    QVERIFY(!test::child<QPushButton>(dialog, QStringLiteral("distributeButton"))->isEnabled());
}

void TestBulkActionDialogs::spaceTogglesTheCurrentUser()
{
    DistributeDialog dialog(10, threeStaff());
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    auto* list = test::child<QListView>(dialog, QStringLiteral("staffList"));
    // Focus and the current index are set directly; Space then toggles the current row, Ben, on
    // and off.
    list->setFocus();
    list->setCurrentIndex(list->model()->index(1, 0));
    QTest::keyClick(list, Qt::Key_Space);
    QCOMPARE(pickedNames(dialog), QStringList{QStringLiteral("Ben")});
    QTest::keyClick(list, Qt::Key_Space);
    QVERIFY(dialog.targets().empty());
}

// ---- the confirmation

void TestBulkActionDialogs::confirmDialogButtons_data()
{
    // Each row clicks one of the two buttons and checks the result code that matches it.
    QTest::addColumn<bool>("confirm");
    QTest::newRow("confirmed") << true;
    QTest::newRow("cancelled") << false;
}

void TestBulkActionDialogs::confirmDialogButtons()
{
    QFETCH(bool, confirm);
    // The Destructive kind gives the confirm button the danger style.
    ConfirmDialog dialog(QStringLiteral("Clear All Accounts?"), QStringLiteral("Sure?"), QStringLiteral("Delete all"),
                         ConfirmDialog::Kind::Destructive);
    QCOMPARE(dialog.objectName(), QStringLiteral("ConfirmDialog"));
    QCOMPARE(dialog.windowTitle(), QStringLiteral("Clear All Accounts?"));
    QCOMPARE(dialog.text(), QStringLiteral("Sure?"));
    QCOMPARE(dialog.confirmButton().text(), QStringLiteral("Delete all"));
    QVERIFY(dialog.confirmButton().isDefault());
    // Red: it destroys data.
    QCOMPARE(dialog.confirmButton().property(AppTheme::kButtonStyleProperty).toString(),
             QLatin1String(AppTheme::kDangerButton));
    QCOMPARE(test::child<QPushButton>(dialog, QStringLiteral("cancelButton"))->text(), QStringLiteral("Cancel"));

    QSignalSpy finished(&dialog, &QDialog::finished);
    dialog.open();
    // The clicked button decides finished's one argument: Accepted for confirm, Rejected for
    // Cancel.
    QTest::mouseClick(confirm ? &dialog.confirmButton()
                              : test::child<QPushButton>(dialog, QStringLiteral("cancelButton")),
                      Qt::LeftButton);
    QCOMPARE(finished.count(), 1);
    QCOMPARE(finished.front().front().toInt(), int(confirm ? QDialog::Accepted : QDialog::Rejected));

    // A Normal-kind dialog must not get the danger style, so the style follows the kind and not
    // the button text.
    const ConfirmDialog plain(QStringLiteral("T"), QStringLiteral("x"), QStringLiteral("OK"),
                              ConfirmDialog::Kind::Normal);
    QVERIFY(plain.confirmButton().property(AppTheme::kButtonStyleProperty).toString() !=
            QLatin1String(AppTheme::kDangerButton));
}

// QTEST_MAIN supplies main(), and the included moc file provides the meta-object for the Q_OBJECT
// class defined in this source file.
QTEST_MAIN(TestBulkActionDialogs)
#include "tst_bulk_action_dialogs.moc"
