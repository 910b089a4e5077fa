/*
 * Drives the workspace's actions end to end against a temporary database: the masterlist import,
 * the distribution of leads, clearing all accounts, the tokenized calling-list export and the
 * import of dialer results. Each test builds a Fixture that ties a ProviderContainer to its own
 * database, to scripted file dialogs that record each request and hand out queued paths, and to a
 * signed-in test session. The test then answers the action's dialogs by clicking buttons found by
 * object name, and waits until the actions stop reporting busy. Results are checked in three
 * places: the message bar's text and tone, the stored rows (soft-deleted ones included), and the
 * accounts page that the providers serve once committed writes refresh them.
 */
#include "core/state/state.h"
#include "core/theme/app_theme.h"
#include "data/repositories/collections_repository.h"
#include "features/collections/state/account_list_providers.h"
#include "features/collections/workspace/accounts_query_controller.h"
#include "features/collections/workspace/distribute_dialog.h"
#include "features/collections/workspace/import_masterlist_dialog.h"
#include "features/collections/workspace/import_progress_dialog.h"
#include "features/collections/workspace/masterlist_import_run.h"
#include "features/collections/workspace/workspace_actions.h"
#include "features/common/app_database_provider.h"
#include "features/common/confirm_dialog.h"
#include "features/common/file_dialogs.h"
#include "features/common/message_bar.h"
#include "support/audit_log_reader.h"
#include "support/collections_rows.h"
#include "support/provider_await.h"
#include "support/temp_database.h"
#include "support/test_files.h"
#include "support/ui/file_dialogs_stand_in.h"
#include "support/ui/shown_widget.h"
#include "support/ui/test_session.h"
#include "support/ui/widget_lookup.h"
#include "support/ui_await.h"
#include "support/xlsx_fixture.h"
#include "tables/clients_table.h"
#include "tables/collection_accounts_table.h"
#include "tables/collection_activities_table.h"
#include "tables/roles_table.h"
#include "tables/users_table.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QListView>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using namespace virav;
using namespace virav::state;

namespace {

using Tweak = std::function<void(CollectionAccountsCompanion&)>;
using Tone = MessageBar::Tone;

// Uuid of the signed-in user, which is also its stored name. Tests expect it as the agent of
// logged activities and in the audit trail.
const QString kBoss = QStringLiteral("boss-uuid");

// Finds the push button by its object name, not its caption, so renaming a button's object in a
// dialog breaks the tests that click it.
void click(QWidget& root, const char* name)
{
    QTest::mouseClick(test::child<QPushButton>(root, QString::fromLatin1(name)), Qt::LeftButton);
}

// A workspace stand-in: a screen with its message bar and its actions, over a database of its own
// whose committed writes refresh the state objects, as in the application.
struct Fixture {
    // Declared before the container, whose override points at this database. Members are built in
    // declaration order and destroyed in reverse, so the container is gone before the database it
    // uses.
    test::TempDatabase temp;
    // Shared with the container's override, so the test queues answers and reads the recorded
    // requests through this pointer while the actions reach the same object through the provider.
    std::shared_ptr<test::FileDialogsStandIn> files = std::make_shared<test::FileDialogsStandIn>();
    // The three overrides swap the application's database, session and file dialogs for the
    // fixture's own. Every action under test reads them through this container.
    ProviderContainer container{{appDatabaseProvider.overrideWithValue(&temp.db()),
                                 sessionProvider.overrideWith([] { return std::make_unique<test::TestSession>(); }),
                                 fileDialogsProvider.overrideWithValue(std::shared_ptr<FileDialogs>(files))}};
    // Owned here. The message bar is parented to it, so resetting this pointer also deletes the
    // bar.
    std::unique_ptr<QWidget> screen = std::make_unique<QWidget>();
    MessageBar* bar = new MessageBar(screen.get());
    // Held as a raw pointer. The test that destroys the screen nulls this and the bar pointer
    // first, so nothing later uses them.
    WorkspaceActions* actions = new WorkspaceActions(container, *screen, *bar);
    // Holds the files tests write. A QTemporaryDir removes itself with the fixture by default.
    QTemporaryDir dir;

    // Signed in as a stored user of the role; the session's name is its uuid.
    explicit Fixture(const QString& role = QStringLiteral("super_admin"))
    {
        // Ties the container to the database's committed writes as the application does. The page
        // checks after an action (watchPage, page) rely on it to see the new rows.
        refreshOnDatabaseChanges(container, temp.db());
        // The stored row and the session start out agreeing on the role; some tests later change
        // only the stored row to see what the engine checks.
        addUser(kBoss, role);
        session().signIn(kBoss, role);
        // Showing the screen lets dialogs opened on it become visible, which dialog() and
        // qWaitForWindowActive wait for.
        screen->resize(900, 600);
        screen->show();
    }

    // The static_cast holds only because the sessionProvider override above builds a TestSession.
    test::TestSession& session() { return static_cast<test::TestSession&>(container.notifier(sessionProvider)); }

    // The uuid doubles as the user's name, which is why the distribution test renames users with
    // SQL.
    void addUser(const QString& uuid, const QString& role) { test::insertRow(temp, test::userRow(uuid, uuid, role)); }

    // The tweak runs last, so it can overwrite any field the defaults or the cents set. Returns
    // the id of the inserted row.
    qint64 addAccount(const QString& name, qint64 cents = 0, const Tweak& tweak = {})
    {
        auto row = test::accountRow(name);
        row.outstandingCents = cents;
        if (tweak)
            tweak(row);
        return test::insertRow(temp, row);
    }

    // The client's uuid is "uuid-" followed by its name. Inactive clients are left out of the
    // import dialog's choice.
    qint64 addClient(const QString& name, bool active = true)
    {
        auto row = ClientsCompanion::insert(QStringLiteral("uuid-") + name, name);
        row.isActive = active;
        return test::insertRow(temp, row);
    }

    // Every stored row, soft-deleted ones included; the live... helpers below filter those out.
    std::vector<CollectionAccount> accounts() { return test::allRows<CollectionAccount>(temp); }
    std::vector<CollectionActivity> activities() { return test::allRows<CollectionActivity>(temp); }
    // What the workspace still shows: the rows not deleted.
    std::vector<CollectionAccount> liveAccounts()
    {
        // The range-for keeps the vector returned by accounts() alive for the whole loop, so
        // moving its elements out leaves nothing dangling.
        std::vector<CollectionAccount> live;
        for (CollectionAccount& account : accounts()) {
            if (!account.deletedAt)
                live.push_back(std::move(account));
        }
        return live;
    }
    // Same filter as liveAccounts, over the activity rows.
    std::vector<CollectionActivity> liveActivities()
    {
        std::vector<CollectionActivity> live;
        for (CollectionActivity& activity : activities()) {
            if (!activity.deletedAt)
                live.push_back(std::move(activity));
        }
        return live;
    }

    // Returns the full path inside the fixture's temporary directory, ready to queue as a
    // file-dialog answer.
    QString writeFile(const QString& name, const QByteArray& bytes) { return test::writeTestFile(dir, name, bytes); }

    // The dialog of the running action once it shows.
    template <class D>
    D* dialog()
    {
        // Returns null when no such dialog shows, so callers check the pointer before using it.
        return test::shownChild<D>(*screen);
    }

    // True when no child of type D is visible, also when none exists. A hidden dialog still kept
    // as a child counts as not shown.
    template <class D>
    bool showsNo()
    {
        for (D* candidate : screen->findChildren<D*>()) {
            if (candidate->isVisible())
                return false;
        }
        return true;
    }

    // Starts the workspace import and answers its dialog with "Choose file", with "Replace existing
    // accounts" as given.
    bool chooseImport(bool replace = false)
    {
        // Returns false when the choice dialog never shows, for example when the user may not
        // import.
        actions->importMasterlist();
        auto* choose = dialog<ImportMasterlistDialog>();
        if (!choose)
            return false;
        // The checkbox is set before the click, so the replace choice is in place when the dialog
        // is answered.
        test::child<QCheckBox>(*choose, QStringLiteral("replaceExisting"))->setChecked(replace);
        click(*choose, "chooseFileButton");
        return true;
    }

    // Waits for the running action to end.
    bool finished()
    {
        // Waits up to ten seconds and returns false on a timeout. An action that never became
        // busy, such as a refused one, passes at once.
        return QTest::qWaitFor([&] { return !actions->isBusy(); }, 10000);
    }

    // The bar's most recent text; tests read an empty string as an action that ended quietly.
    QString message() const { return bar->lastText(); }

    // The workspace's page, watched as the screen watches it: it follows the writes of the actions.
    Subscription watchPage()
    {
        // The empty callback only keeps the page watched. The caller must hold the returned
        // Subscription for as long as the page has to follow the writes.
        Subscription watching =
            container.listen(accountsProvider, [](const AsyncValue<std::vector<CollectionAccount>>&) {});
        // Waits for the first page, so page() has data before the action starts and any later
        // change comes from the action.
        test::settled(container, accountsProvider);
        return watching;
    }
    // valueOr({}) turns a loading or failed page into an empty list, so callers use QTRY to wait
    // for the refreshed value.
    QStringList page() { return test::customerNames(container.read(accountsProvider).valueOr({})); }
};

// Three rows: the second has no customer name and is skipped. The quoted "1,500.00" keeps its
// comma inside one field and is stored as 150000 cents. This is why the expected message is
// "Imported: 2 account(s). Skipped: 1."
const QByteArray kMasterlist = "Customer Name,Account No,Outstanding Amount,Mobile Phone\n"
                               "Ana Cruz,A-1,\"1,500.00\",0917\n"
                               ",A-2,10,0918\n"
                               "Ben Reyes,A-3,200,0919\n";

QStringList names(const std::vector<CollectionAccount>& accounts)
{
    return test::customerNames(accounts);
}

}  // namespace

// Each private slot is one QtTest case. A slot ending in _data supplies the rows that the slot of
// the same name fetches with QFETCH.
class TestWorkspaceActions : public QObject {
    Q_OBJECT

private slots:
    void importWithoutClientsTagsNoClient();
    void importForAChosenActiveClient();
    void importCancelledAtTheFileDialog();
    void importFailureShowsItsOwnText();
    void anImportThatStoresNothingSaysWhy_data();
    void anImportThatStoresNothingSaysWhy();
    void aWorkbookThatLostItsNamesSaysWhy_data();
    void aWorkbookThatLostItsNamesSaysWhy();
    void replacingAsksWithTheStoredCount_data();
    void replacingAsksWithTheStoredCount();
    void replacingAnEmptyStoreAsksNothing();
    void massDeletionsAskWithTheFocusOnCancel_data();
    void massDeletionsAskWithTheFocusOnCancel();
    void importNeedsAUserWhoManagesData();
    void clientsThatFailToLoadShowTheError();
    void runImportForOneClient();
    void runImportStopsWithTheScreen();

    void distributionDealsToThePickedStaff();
    void distributionWithNobodyToAssign();
    void distributionRecheckedWhenItRuns();
    void distributionNeedsAUserWhoMayAssign();

    void clearAllStatesTheStoredCount_data();
    void clearAllStatesTheStoredCount();
    void clearAllCancelledKeepsEverything();
    void clearAllFailureShowsTheError();

    void exportWritesTheExactBytes();
    void exportWithNothingCallable();
    void exportCancelledKeepsTheTokens();
    void exportFailsToWrite();
    void exportRefusedByTheEngine();
    void anAgentsDialerKeepsToTheirOwnAccounts();

    void dialerResultsApplied();
    void dialerResultsCounts_data();
    void dialerResultsCounts();
    void dialerResultsNotUtf8();

    void oneActionAtATime();
};

// ---- masterlist import

void TestWorkspaceActions::importWithoutClientsTagsNoClient()
{
    Fixture f;
    // With only an inactive client, the dialog shows its note instead of a client combo box.
    f.addClient(QStringLiteral("Dormant Bank"), false);  // inactive: not offered
    // Queues the path that the next file dialog returns.
    f.files->answer(f.writeFile(QStringLiteral("list.csv"), kMasterlist));
    // Counts busyChanged emissions, so the test can check that the action turned busy and back
    // exactly once.
    QSignalSpy busy(f.actions, &WorkspaceActions::busyChanged);
    // Watched before the import, so the refresh that the committed rows cause reaches the page
    // checked at the end.
    const Subscription page = f.watchPage();

    f.actions->importMasterlist();
    auto* choose = f.dialog<ImportMasterlistDialog>();
    QVERIFY(choose);
    QVERIFY(choose->findChild<QWidget*>(QStringLiteral("noClientsNote")));
    QVERIFY(!choose->findChild<QComboBox*>());
    click(*choose, "chooseFileButton");

    QVERIFY(f.finished());
    QCOMPARE(f.message(), QStringLiteral("Imported: 2 account(s). Skipped: 1."));
    QCOMPARE(f.bar->tone(), Tone::Success);
    QVERIFY(f.showsNo<ImportProgressDialog>());
    // A single open request, offering both CSV and XLSX files.
    QCOMPARE(f.files->requests().size(), size_t(1));
    QCOMPARE(f.files->requests()[0].kind, QStringLiteral("open"));
    QCOMPARE(f.files->requests()[0].extensions, (QStringList{QStringLiteral("csv"), QStringLiteral("xlsx")}));
    QCOMPARE(busy.count(), 2);  // on, then off

    const auto stored = f.accounts();
    QCOMPARE(names(stored), (QStringList{QStringLiteral("Ana Cruz"), QStringLiteral("Ben Reyes")}));
    for (const CollectionAccount& account : stored) {
        QCOMPARE(account.client, std::nullopt);
        QCOMPARE(account.clientId, std::nullopt);
    }
    // Ana Cruz is the first stored row, and her "1,500.00" became 150000 cents.
    QCOMPARE(stored.front().outstandingCents, qint64(150000));
    // QTRY retries, since the page refreshes asynchronously after the commit.
    QTRY_COMPARE(f.page(), (QStringList{QStringLiteral("Ana Cruz"), QStringLiteral("Ben Reyes")}));
}

void TestWorkspaceActions::importForAChosenActiveClient()
{
    Fixture f;
    // The inactive client is left out, and the rest are listed by name after the placeholder:
    // Alpha Bank before Beta Card, though Beta Card was added first.
    f.addClient(QStringLiteral("Old Bank"), false);
    const qint64 beta = f.addClient(QStringLiteral("Beta Card"));
    f.addClient(QStringLiteral("Alpha Bank"));
    f.files->answer(f.writeFile(QStringLiteral("list.csv"), kMasterlist));

    f.actions->importMasterlist();
    auto* choose = f.dialog<ImportMasterlistDialog>();
    QVERIFY(choose);
    auto* clients = test::child<QComboBox>(*choose, QStringLiteral("clientChoice"));
    QStringList items;
    for (int i = 0; i < clients->count(); ++i)
        items << clients->itemText(i);
    QCOMPARE(items, (QStringList{QStringLiteral("\u2014 Select client \u2014"), QStringLiteral("Alpha Bank"),
                                 QStringLiteral("Beta Card")}));
    // Index 2 is Beta Card, because index 0 is the placeholder entry.
    clients->setCurrentIndex(2);
    click(*choose, "chooseFileButton");

    QVERIFY(f.finished());
    QCOMPARE(f.message(), QStringLiteral("Imported: 2 account(s). Skipped: 1."));
    for (const CollectionAccount& account : f.accounts()) {
        QCOMPARE(account.client, std::optional<QString>(QStringLiteral("Beta Card")));
        QCOMPARE(account.clientId, std::optional<qint64>(beta));
    }
    // section(…, 3, 4) keeps the fourth and fifth '|'-separated fields of the last audit entry.
    // Both hold kBoss, since the session's name equals its uuid.
    QCOMPARE(test::auditTrail(f.temp.db()).last().section(QLatin1Char('|'), 3, 4), kBoss + QLatin1Char('|') + kBoss);
}

void TestWorkspaceActions::importCancelledAtTheFileDialog()
{
    Fixture f;
    QVERIFY(f.chooseImport());  // the stand-in has no answer: the file dialog is cancelled

    QVERIFY(f.finished());
    // The one request is the cancelled open dialog, so the import stopped before reading any file.
    QCOMPARE(f.files->requests().size(), size_t(1));
    // No progress dialog was even created; this is stronger than checking that none is visible.
    QVERIFY(f.screen->findChildren<ImportProgressDialog*>().isEmpty());
    QCOMPARE(f.message(), QString());

    // Cancelling the import dialog asks for no file at all.
    f.actions->importMasterlist();
    auto* choose = f.dialog<ImportMasterlistDialog>();
    QVERIFY(choose);
    // Escape rejects the choice dialog.
    QTest::keyClick(choose, Qt::Key_Escape);
    QVERIFY(f.finished());
    // The count stays at one: no second file dialog was asked for.
    QCOMPARE(f.files->requests().size(), size_t(1));
    QCOMPARE(f.message(), QString());
}

void TestWorkspaceActions::importFailureShowsItsOwnText()
{
    Fixture f;
    // The lone byte 0xE9 is not valid UTF-8, so the import refuses the whole file.
    f.files->answer(f.writeFile(QStringLiteral("latin1.csv"), "Customer Name\nJos\xe9\n"));

    QVERIFY(f.chooseImport());

    QVERIFY(f.finished());
    QCOMPARE(f.message(),
             QStringLiteral("Import error: The CSV file is not UTF-8 text. Save it as \"CSV UTF-8\" and try again."));
    QCOMPARE(f.bar->tone(), Tone::Error);
    QVERIFY(f.showsNo<ImportProgressDialog>());
    // Nothing is stored when the file is refused.
    QVERIFY(f.accounts().empty());
}

void TestWorkspaceActions::anImportThatStoresNothingSaysWhy_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QString>("message");
    // Two rows and no name column: both rows count as nameless.
    QTest::newRow("no name column") << QByteArray("Account No,Outstanding Amount\nA-1,10\nA-2,20\n")
                                    << "Nothing imported: none of the 2 row(s) has a customer name. Check that the "
                                       "file has a Customer Name column and that its rows are filled in.";
    // A name column exists but its one row is blank.
    QTest::newRow("names left blank") << QByteArray("Customer Name,Account No\n,A-1\n")
                                      << "Nothing imported: none of the 1 row(s) has a customer name. Check that the "
                                         "file has a Customer Name column and that its rows are filled in.";
    // A header and no rows: a different message that gives no count of rows.
    QTest::newRow("only a header") << QByteArray("Customer Name,Account No\n")
                                   << "Nothing imported: the file has no rows under its header.";
}

void TestWorkspaceActions::anImportThatStoresNothingSaysWhy()
{
    QFETCH(QByteArray, file);
    QFETCH(QString, message);
    Fixture f;
    f.files->answer(f.writeFile(QStringLiteral("list.csv"), file));
    QVERIFY(f.chooseImport());
    QVERIFY(f.finished());
    QCOMPARE(f.message(), message);
    // Each of these outcomes is a warning, not an error: the file was read but held no account to
    // store.
    QCOMPARE(f.bar->tone(), Tone::Warning);
    QVERIFY(f.accounts().empty());
}

// A workbook whose name cells point past its list of texts is damaged: the rows it loses that way
// are told apart from rows left without a name, with what mends the file.
void TestWorkspaceActions::aWorkbookThatLostItsNamesSaysWhy_data()
{
    QTest::addColumn<QByteArray>("dataRows");  // rows 2 on; the list holds "Customer Name" and "Ana"
    QTest::addColumn<QString>("message");
    QTest::addColumn<Tone>("tone");

    // Builds one sheet row whose A cell is a shared-string cell (t="s") holding the given index.
    // The list holds two texts, so only indices 0 and 1 resolve.
    const auto nameRow = [](int row, const QByteArray& index) {
        const QByteArray n = QByteArray::number(row);
        return "<row r=\"" + n + "\"><c r=\"A" + n + "\" t=\"s\"><v>" + index + "</v></c></row>";
    };
    const QString damaged = QStringLiteral("In 2 row(s) the customer name points to a text that the workbook does "
                                           "not hold, so the file is damaged. Open it in the spreadsheet program, "
                                           "save it again and import it again.");
    // The sheet has a name column only: the other main fields are said to be empty first.
    const QString unmatched = QStringLiteral("No column of the file matched these fields, so they are empty in every "
                                             "imported account: Account No, Mobile Phone, Outstanding Amount. Align "
                                             "the client's columns (Clients, Align columns) before working the "
                                             "accounts. ");
    // Row 2 points at index 1 ("Ana") and is imported. Rows 3 and 4 point at indices 2 and 5, past
    // the two-text list, and give the count of 2 in the damage message. Only this case imports a
    // row, and only it carries the unmatched-columns sentence.
    QTest::newRow("some names lost") << nameRow(2, "1") + nameRow(3, "2") + nameRow(4, "5")
                                     << "Imported: 1 account(s). Skipped: 2. " + unmatched + damaged << Tone::Warning;
    // Index 9 is past the list and "x" is not a number; both rows count as damaged, so nothing is
    // imported.
    QTest::newRow("every name lost") << nameRow(2, "9") + nameRow(3, "x")
                                     << "Nothing imported: none of the 2 row(s) has a customer name. " + damaged
                                     << Tone::Warning;
    // Two rows point at index 9 and count as damaged. Row 4 has a value only in column B, so its
    // name is blank and adds the "Check that the file…" advice. Three nameless rows in all.
    QTest::newRow("names lost and names left blank")
        << nameRow(2, "9") + nameRow(3, "9") + "<row r=\"4\"><c r=\"B4\"><v>1</v></c></row>"
        << "Nothing imported: none of the 3 row(s) has a customer name. Check that the file has a Customer Name "
           "column and that its rows are filled in. " +
               damaged
        << Tone::Warning;
}

void TestWorkspaceActions::aWorkbookThatLostItsNamesSaysWhy()
{
    QFETCH(QByteArray, dataRows);
    QFETCH(QString, message);
    QFETCH(Tone, tone);
    Fixture f;
    const QString path = f.dir.filePath(QStringLiteral("list.xlsx"));
    // Row 1's A1 refers to text 0, "Customer Name", so the header is found and only the data rows
    // differ between cases.
    test::XlsxFixture()
        .addSharedStrings("<si><t>Customer Name</t></si><si><t>Ana</t></si>")
        .addSheet(1, "<row r=\"1\"><c r=\"A1\" t=\"s\"><v>0</v></c></row>" + dataRows)
        .write(path);
    f.files->answer(path);
    QVERIFY(f.chooseImport());
    QVERIFY(f.finished());
    QCOMPARE(f.message(), message);
    QCOMPARE(f.bar->tone(), tone);
}

void TestWorkspaceActions::replacingAsksWithTheStoredCount_data()
{
    QTest::addColumn<bool>("confirm");
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QStringList>("accountsAfter");
    QTest::addColumn<QString>("message");

    const QStringList before{QStringLiteral("Old 1"), QStringLiteral("Old 2"), QStringLiteral("Old 3")};
    QTest::newRow("confirmed") << true << kMasterlist
                               << QStringList{QStringLiteral("Ana Cruz"), QStringLiteral("Ben Reyes")}
                               << "Imported: 2 account(s). Skipped: 1.";
    // Cancelling keeps the three old accounts and shows no message.
    QTest::newRow("cancelled") << false << kMasterlist << before << QString();
    // A file without accounts replaces nothing.
    QTest::newRow("confirmed, empty file") << true << QByteArray("Customer Name\n") << before
                                           << "Nothing imported: the file has no rows under its header.";
}

void TestWorkspaceActions::replacingAsksWithTheStoredCount()
{
    QFETCH(bool, confirm);
    QFETCH(QByteArray, file);
    QFETCH(QStringList, accountsAfter);
    QFETCH(QString, message);

    Fixture f;
    // Three live accounts plus one already soft-deleted; the confirmation counts only the three
    // live ones.
    for (int i = 1; i <= 3; ++i)
        f.addAccount(QStringLiteral("Old %1").arg(i));
    f.addAccount(QStringLiteral("Old deleted"), 0, [](CollectionAccountsCompanion& r) {
        r.deletedAt = std::optional<QDateTime>(QDateTime::currentDateTime());
    });
    f.files->answer(f.writeFile(QStringLiteral("list.csv"), file));

    QVERIFY(f.chooseImport(true));

    auto* confirmation = f.dialog<ConfirmDialog>();
    QVERIFY(confirmation);
    QCOMPARE(confirmation->windowTitle(), QStringLiteral("Replace existing accounts?"));
    // Every live account goes; the one deleted before is gone already.
    QCOMPARE(confirmation->text(),
             QStringLiteral("\"Replace existing accounts\" removes ALL 3 collection account(s) of every client and "
                            "their history (calls, PTPs, notes, payments, arrangements, field visits) before the file "
                            "is imported, on this PC and on every PC that synchronises with it. The debtors' details "
                            "and amounts are erased, not kept: only a marker of each removal stays, to tell the other "
                            "PCs. This cannot be undone."));
    QCOMPARE(confirmation->confirmButton().text(), QStringLiteral("Delete and import"));
    // Red: it destroys data.
    QCOMPARE(confirmation->confirmButton().property(AppTheme::kButtonStyleProperty).toString(),
             QLatin1String(AppTheme::kDangerButton));
    // The data row decides which button answers the confirmation.
    click(*confirmation, confirm ? "confirmButton" : "cancelButton");

    QVERIFY(f.finished());
    QCOMPARE(names(f.liveAccounts()), accountsAfter);
    QCOMPARE(f.message(), message);
    // When cancelled, no progress dialog was ever created.
    if (!confirm)
        QVERIFY(f.screen->findChildren<ImportProgressDialog*>().isEmpty());
}

void TestWorkspaceActions::massDeletionsAskWithTheFocusOnCancel_data()
{
    QTest::addColumn<bool>("replace");

    QTest::newRow("replacing import") << true;
    QTest::newRow("clear all") << false;
}

void TestWorkspaceActions::massDeletionsAskWithTheFocusOnCancel()
{
    QFETCH(bool, replace);
    Fixture f;
    f.addAccount(QStringLiteral("Old 1"));
    // The screen must be the active window before the confirmation opens, or the focus check below
    // could not settle.
    QVERIFY(QTest::qWaitForWindowActive(f.screen.get()));
    if (replace) {
        f.files->answer(f.writeFile(QStringLiteral("list.csv"), kMasterlist));
        QVERIFY(f.chooseImport(true));
    } else {
        f.actions->clearAll();
    }
    auto* confirmation = f.dialog<ConfirmDialog>();
    QVERIFY(confirmation);
    QVERIFY(QTest::qWaitForWindowActive(confirmation));
    // QTRY, because focus lands on the Cancel button only after the dialog becomes active.
    QTRY_COMPARE(QApplication::focusWidget(), &confirmation->cancelButton());
    // Enter there keeps every account.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    QVERIFY(f.finished());
    // The one live account is still there after Enter.
    QCOMPARE(f.liveAccounts().size(), size_t(1));
}

void TestWorkspaceActions::replacingAnEmptyStoreAsksNothing()
{
    Fixture f;
    f.files->answer(f.writeFile(QStringLiteral("list.csv"), kMasterlist));
    // Replace is checked, but with no stored account there is nothing to confirm, so no
    // ConfirmDialog is created and the import runs straight on.
    QVERIFY(f.chooseImport(true));

    QVERIFY(f.finished());
    QVERIFY(f.screen->findChildren<ConfirmDialog*>().isEmpty());
    QCOMPARE(f.message(), QStringLiteral("Imported: 2 account(s). Skipped: 1."));
}

void TestWorkspaceActions::importNeedsAUserWhoManagesData()
{
    // The "admin" role is refused both the import and clearing all.
    Fixture f(QStringLiteral("admin"));
    QSignalSpy busy(f.actions, &WorkspaceActions::busyChanged);
    f.actions->importMasterlist();
    f.actions->clearAll();
    // Processes pending events, so any dialog or busy change that the refused calls might have
    // started would show by now.
    test::settle();
    QCOMPARE(busy.count(), 0);
    QVERIFY(f.screen->findChildren<QDialog*>().isEmpty());

    // The direct entry point is refused the same way: its future is already finished, and no file
    // dialog was asked for.
    QVERIFY(runMasterlistImport(*f.screen, f.container, *f.bar, 1, QStringLiteral("Bank")).isFinished());
    QVERIFY(f.files->requests().empty());
}

void TestWorkspaceActions::clientsThatFailToLoadShowTheError()
{
    Fixture f;
    // Renaming the clients table makes loading the clients fail, so the error names that table and
    // the choice dialog never opens.
    f.temp.run([](SqlConnection& c) { c.execute(QStringLiteral("ALTER TABLE clients RENAME TO gone")); });
    f.actions->importMasterlist();
    QVERIFY(f.finished());
    QCOMPARE(f.bar->tone(), Tone::Error);
    QVERIFY(f.message().startsWith(QStringLiteral("Error: ")));
    QVERIFY(f.message().contains(QStringLiteral("clients")));
    QVERIFY(f.screen->findChildren<ImportMasterlistDialog*>().isEmpty());
}

void TestWorkspaceActions::runImportForOneClient()
{
    Fixture f;
    const qint64 client = f.addClient(QStringLiteral("Alpha Bank"));
    // This earlier account must survive, since a run for one client never replaces.
    f.addAccount(QStringLiteral("Kept"));

    // Without a path the user picks the file; cancelling ends it quietly.
    test::awaitOnUiThread(runMasterlistImport(*f.screen, f.container, *f.bar, client, QStringLiteral("Alpha Bank")));
    QCOMPARE(f.files->requests().size(), size_t(1));
    QCOMPARE(f.message(), QString());

    f.files->answer(f.writeFile(QStringLiteral("picked.csv"), kMasterlist));
    test::awaitOnUiThread(runMasterlistImport(*f.screen, f.container, *f.bar, client, QStringLiteral("Alpha Bank")));
    QCOMPARE(f.message(), QStringLiteral("Imported: 2 account(s). Skipped: 1."));

    // With a path, no file dialog; never a replacement.
    const QString aligned = f.writeFile(QStringLiteral("aligned.csv"), "Customer Name\nCara Lim\n");
    // Given a path, the run skips the file dialog, which is why the request count stays at two.
    test::awaitOnUiThread(
        runMasterlistImport(*f.screen, f.container, *f.bar, client, QStringLiteral("Alpha Bank"), aligned));
    QCOMPARE(f.files->requests().size(), size_t(2));
    // aligned.csv has only a name column, so the other main fields are reported as unmatched.
    QCOMPARE(f.message(),
             QStringLiteral("Imported: 1 account(s). Skipped: 0. No column of the file matched these fields, so they "
                            "are empty in every imported account: Account No, Mobile Phone, Outstanding Amount. Align "
                            "the client's columns (Clients, Align columns) before working the accounts."));
    QVERIFY(f.showsNo<ImportProgressDialog>());

    const auto stored = f.accounts();
    QCOMPARE(names(stored), (QStringList{QStringLiteral("Kept"), QStringLiteral("Ana Cruz"),
                                         QStringLiteral("Ben Reyes"), QStringLiteral("Cara Lim")}));
    // Starts at index 1 because the first stored row is "Kept", which has no client. The three
    // imported rows carry the client's id.
    for (size_t i = 1; i < stored.size(); ++i)
        QCOMPARE(stored[i].clientId, std::optional<qint64>(client));
}

void TestWorkspaceActions::runImportStopsWithTheScreen()
{
    Fixture f;
    const QString path = f.writeFile(QStringLiteral("list.csv"), kMasterlist);
    // Started with a path, so no dialog is needed and the run can go on after its screen is gone.
    QFuture<void> run = runMasterlistImport(*f.screen, f.container, *f.bar, 1, QStringLiteral("Bank"), path);
    // The bar is parented to the screen and is deleted with it. Both raw pointers are nulled so
    // nothing uses them once the screen is reset.
    f.actions = nullptr;
    f.bar = nullptr;
    f.screen.reset();

    // The engine's work runs to its end; nothing is shown, nothing breaks.
    QVERIFY(QTest::qWaitFor([&] { return run.isFinished(); }, 10000));
    // The future reports cancelled once its screen is gone, yet the two rows from the file are
    // still stored.
    QVERIFY(run.isCanceled());
    QTRY_COMPARE(f.accounts().size(), size_t(2));
}

// ---- distribution

void TestWorkspaceActions::distributionDealsToThePickedStaff()
{
    Fixture f;
    // Three agents with uuids u-amy, u-ben and u-cy; addUser gives each a name equal to its uuid.
    for (const char* name : {"Amy", "Ben", "Cy"})
        f.addUser(QStringLiteral("u-") + QString::fromLatin1(name).toLower(), QStringLiteral("agent"));
    // substr is 1-based in SQLite, so starting at position 3 turns "u-amy" into the name "amy".
    f.temp.run([](SqlConnection& c) {
        c.execute(QStringLiteral("UPDATE users SET name = substr(uuid, 3) WHERE uuid LIKE 'u-%'"));
    });
    const qint64 high = f.addAccount(QStringLiteral("High"), 900);
    const qint64 low = f.addAccount(QStringLiteral("Low"), 100);
    // The "paid" status falls outside the "new" filter set below; the two default accounts match
    // it, so the count settles at 2.
    f.addAccount(QStringLiteral("Other filter"), 500,
                 [](CollectionAccountsCompanion& r) { r.status = QStringLiteral("paid"); });
    f.container.notifier(accountsQueryProvider).setStatus(QStringLiteral("new"));
    // Keeping the match count watched gives the distribution dialog a settled count to state.
    const auto watchingCount = f.container.listen(accountsMatchCountProvider, [](const AsyncValue<qint64>&) {});
    QCOMPARE(test::settled(f.container, accountsMatchCountProvider), qint64(2));
    const Subscription page = f.watchPage();

    f.actions->distribute();
    auto* dialog = f.dialog<DistributeDialog>();
    QVERIFY(dialog);
    // The intro text opens with the match count of 2.
    QVERIFY(test::child<QLabel>(*dialog, QStringLiteral("introText"))->text().startsWith(u"2 lead(s) na tugma"));
    // Selecting all picks all three agents.
    test::child<QCheckBox>(*dialog, QStringLiteral("selectAll"))->click();
    // Two leads over three staff give between 0 and 1 lead per person.
    QCOMPARE(test::child<QLabel>(*dialog, QStringLiteral("estimateText"))->text(),
             QStringLiteral("\u2248 0\u20131 kada tao"));
    click(*dialog, "distributeButton");

    QVERIFY(f.finished());
    // The third user receives nothing.
    QCOMPARE(f.message(), QStringLiteral("Distributed 2 lead(s) sa 2 staff."));
    QCOMPARE(f.bar->tone(), Tone::Success);
    // The larger balance, 900 cents, goes to amy and the smaller, 100, to ben; cy receives none.
    QCOMPARE(test::rowById<CollectionAccount>(f.temp, high)->assignedName,
             std::optional<QString>(QStringLiteral("amy")));
    QCOMPARE(test::rowById<CollectionAccount>(f.temp, low)->assignedTo,
             std::optional<QString>(QStringLiteral("u-ben")));
    for (const CollectionAccount& account : f.accounts()) {
        if (account.status == QStringLiteral("paid"))
            QCOMPARE(account.assignedTo, std::nullopt);  // outside the filter
    }
    // One activity per dealt account, each logged under the signed-in user.
    QCOMPARE(f.activities().size(), size_t(2));
    QCOMPARE(f.activities().front().agentUuid, std::optional<QString>(kBoss));
    // The page's first row is High, and it shows the new assignee once the refresh arrives.
    QTRY_VERIFY(f.container.read(accountsProvider).valueOr({}).front().assignedName ==
                std::optional<QString>(QStringLiteral("amy")));
}

void TestWorkspaceActions::distributionWithNobodyToAssign()
{
    Fixture f;
    f.addUser(QStringLiteral("u-manager"), QStringLiteral("manager"));  // not offered: agents and supervisors only
    f.actions->distribute();
    QVERIFY(f.finished());
    // With no one to deal to, the action ends with a neutral note and never opens its dialog.
    QCOMPARE(f.message(), QStringLiteral("Walang assignable na agent/supervisor."));
    QCOMPARE(f.bar->tone(), Tone::Neutral);
    QVERIFY(f.screen->findChildren<DistributeDialog*>().isEmpty());
}

void TestWorkspaceActions::distributionRecheckedWhenItRuns()
{
    Fixture f;
    f.addUser(QStringLiteral("u-amy"), QStringLiteral("agent"));
    f.addAccount(QStringLiteral("One"), 100);
    // One account matches, so the dialog has a settled count.
    const auto watchingCount = f.container.listen(accountsMatchCountProvider, [](const AsyncValue<qint64>&) {});
    QCOMPARE(test::settled(f.container, accountsMatchCountProvider), qint64(1));
    f.actions->distribute();
    auto* dialog = f.dialog<DistributeDialog>();
    QVERIFY(dialog);
    test::child<QCheckBox>(*dialog, QStringLiteral("selectAll"))->click();

    // Demoted while the dialog is open: the session still says super admin, the stored row does not.
    f.temp.run(
        [](SqlConnection& c) { c.execute(QStringLiteral("UPDATE users SET role = 'agent' WHERE uuid = ?"), {kBoss}); });
    click(*dialog, "distributeButton");

    QVERIFY(f.finished());
    // The engine checks the stored role at the moment of running, not the session, so the demoted
    // user is refused.
    QCOMPARE(f.message(), QStringLiteral("Error: Distributing accounts needs a user who may assign accounts (an "
                                         "administrator, supervisor or manager) with access to CRM."));
    QCOMPARE(f.bar->tone(), Tone::Error);
    // Nothing was assigned and no activity was logged.
    QCOMPARE(f.accounts().front().assignedTo, std::nullopt);
    QVERIFY(f.activities().empty());
}

void TestWorkspaceActions::distributionNeedsAUserWhoMayAssign()
{
    // An agent may not distribute: the call ends without turning busy or opening a dialog.
    Fixture f(QStringLiteral("agent"));
    f.addUser(QStringLiteral("u-amy"), QStringLiteral("agent"));
    f.actions->distribute();
    test::settle();
    QVERIFY(!f.actions->isBusy());
    QVERIFY(f.screen->findChildren<DistributeDialog*>().isEmpty());
}

// ---- clear all

void TestWorkspaceActions::clearAllStatesTheStoredCount_data()
{
    QTest::addColumn<int>("live");
    QTest::addColumn<int>("deleted");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("message");

    // 1202 live and 3 deleted rows. The confirmation counts only the live ones, with a group
    // separator ("1,202"), while the result message prints the bare number.
    QTest::newRow("accounts stored")
        << 1202 << 3
        << "This removes ALL collection accounts (1,202 in all) and their history (calls, PTPs, notes, payments, arrangements, field visits), on this PC and on "
           "every PC that synchronises with it. The debtors' details and amounts are erased, not kept: only a marker "
           "of each removal stays, to tell the other PCs. An account that another PC works on after the removal comes "
           "back there with its history. This cannot be undone."
        << "Cleared 1202 account(s).";
    // With nothing stored, the confirmation leaves out the parenthesised count.
    QTest::newRow("nothing stored")
        << 0 << 0
        << "This removes ALL collection accounts and their history (calls, PTPs, notes, payments, arrangements, field visits), on this PC and on "
           "every PC that synchronises with it. The debtors' details and amounts are erased, not kept: only a marker "
           "of each removal stays, to tell the other PCs. An account that another PC works on after the removal comes "
           "back there with its history. This cannot be undone."
        << "Cleared 0 account(s).";
}

void TestWorkspaceActions::clearAllStatesTheStoredCount()
{
    QFETCH(int, live);
    QFETCH(int, deleted);
    QFETCH(QString, text);
    QFETCH(QString, message);

    Fixture f;
    // All rows are written in one transaction, so they commit together. Each account gets one call
    // activity, deleted accounts included.
    f.temp.run([live, deleted](SqlConnection& c) {
        Transaction transaction(c);
        for (int i = 0; i < live + deleted; ++i) {
            auto row = test::accountRow(QStringLiteral("a%1").arg(i));
            if (i >= live)
                row.deletedAt = std::optional<QDateTime>(QDateTime::currentDateTime());
            // The uuid is read before the insert, to link the activity row to its account.
            const QString uuid = row.uuid.value();
            c.insert(row);
            c.insert(test::activityRow(uuid, QStringLiteral("call")));
        }
        transaction.commit();
    });

    const Subscription page = f.watchPage();
    // The page holds at most 100 rows, so 1202 live accounts show as 100 and none as 0.
    QCOMPARE(f.page().size(), qsizetype(std::min(live, 100)));
    f.actions->clearAll();
    auto* confirmation = f.dialog<ConfirmDialog>();
    QVERIFY(confirmation);
    QCOMPARE(confirmation->windowTitle(), QStringLiteral("Clear All Accounts?"));
    QCOMPARE(confirmation->text(), text);
    QCOMPARE(confirmation->confirmButton().text(), QStringLiteral("Delete all"));
    click(*confirmation, "confirmButton");
    // The removal's progress shows until it ends.
    const auto progress = f.screen->findChildren<ImportProgressDialog*>();
    QCOMPARE(progress.size(), qsizetype(1));
    QCOMPARE(progress.front()->windowTitle(), QStringLiteral("Clearing All Accounts"));

    QVERIFY(f.finished());
    QVERIFY(f.showsNo<ImportProgressDialog>());
    QCOMPARE(f.message(), message);
    QCOMPARE(f.bar->tone(), Tone::Success);
    // No live account or activity remains. The deleted rows stay stored as removal markers.
    QVERIFY(f.liveAccounts().empty());
    QVERIFY(f.liveActivities().empty());
    QTRY_VERIFY(f.page().isEmpty());
}

void TestWorkspaceActions::clearAllCancelledKeepsEverything()
{
    Fixture f;
    f.addAccount(QStringLiteral("Kept"));
    f.actions->clearAll();
    auto* confirmation = f.dialog<ConfirmDialog>();
    QVERIFY(confirmation);
    // Escape rejects the confirmation, the same as Cancel.
    QTest::keyClick(confirmation, Qt::Key_Escape);

    QVERIFY(f.finished());
    QCOMPARE(f.accounts().size(), size_t(1));
    QCOMPARE(f.message(), QString());
}

void TestWorkspaceActions::clearAllFailureShowsTheError()
{
    Fixture f;
    f.addAccount(QStringLiteral("Kept"));
    // Makes the audit entry for "clear" fail. The removal then reports an error and the account
    // stays, so nothing is cleared without its audit entry.
    test::refuseAuditEntries(f.temp.db(), QStringLiteral("clear"));
    f.actions->clearAll();
    auto* confirmation = f.dialog<ConfirmDialog>();
    QVERIFY(confirmation);
    click(*confirmation, "confirmButton");

    QVERIFY(f.finished());
    QCOMPARE(f.bar->tone(), Tone::Error);
    QVERIFY(f.message().startsWith(QStringLiteral("Error: ")));
    QVERIFY(f.message().contains(QStringLiteral("audit refused")));
    QCOMPARE(f.accounts().size(), size_t(1));
}

// ---- calling-list export

void TestWorkspaceActions::exportWritesTheExactBytes()
{
    Fixture f;
    // 1,500,000 cents is 15,000.00, in the 10k-50k band. The double space in the name still masks
    // to "M*** S***", and mobile and phone are joined with ';'.
    const qint64 maria = f.addAccount(QStringLiteral("Maria  Santos"), 1'500'000, [](CollectionAccountsCompanion& r) {
        r.mobile = std::optional<QString>(QStringLiteral("09171234567"));
        r.phone = std::optional<QString>(QStringLiteral("02-8123"));
        r.agingDays = 45;
        r.dpdBucket = QStringLiteral("60");
    });
    // 999,999 cents is 9,999.99, under 10k. The comma in the mobile makes that field quoted, and
    // the lowercase name masks with capital initials, "J*** R***".
    const qint64 jose = f.addAccount(QStringLiteral("jos\u00e9 rizal"), 999'999, [](CollectionAccountsCompanion& r) {
        r.mobile = std::optional<QString>(QStringLiteral("0918,555"));
    });
    // Without a phone the account gets a token but no line in the file.
    const qint64 silent = f.addAccount(QStringLiteral("No Phone"), 9'000'000);
    // A paid account stays out of the list even with a mobile.
    f.addAccount(QStringLiteral("Paid"), 9'000'000, [](CollectionAccountsCompanion& r) {
        r.status = QStringLiteral("paid");
        r.mobile = std::optional<QString>(QStringLiteral("0917"));
    });
    const QString path = f.dir.filePath(QStringLiteral("calling-list.csv"));
    // Existing content at the target path must be replaced entirely, not appended to.
    f.writeFile(QStringLiteral("calling-list.csv"), "earlier content that must go\n");
    f.files->answer(path);

    f.actions->exportCallingList();
    QVERIFY(f.finished());
    QCOMPARE(f.message(), QStringLiteral("Exported 2 tokenized record(s) \u2014 no names/balances."));
    QCOMPARE(f.bar->tone(), Tone::Success);
    QCOMPARE(f.files->requests().size(), size_t(1));
    const auto& request = f.files->requests().front();
    QCOMPARE(request.kind, QStringLiteral("save"));
    QCOMPARE(request.title, QStringLiteral("Export tokenized calling list"));
    QCOMPARE(request.proposedName, QStringLiteral("calling-list.csv"));
    QCOMPARE(request.extensions, QStringList{QStringLiteral("csv")});

    const auto token = [&f](qint64 id) {
        return test::rowById<CollectionAccount>(f.temp, id)->token.value_or(QString());
    };
    // The export assigns a token even to an account it writes no line for.
    QVERIFY(!token(silent).isEmpty());  // a token, but no line
    // The header plus one line per callable account, in the order shown, with no newline after the
    // last line.
    const QByteArray expected = (QStringLiteral("token,phones,masked_name,amount_band,past_due_days,dpd,priority\n") +
                                 token(maria) + QStringLiteral(",09171234567;02-8123,M*** S***,10k-50k,45,60,1\n") +
                                 token(jose) + QStringLiteral(",\"0918,555\",J*** R***,<10k,0,current,2"))
                                    .toUtf8();
    QFile written(path);
    QVERIFY(written.open(QIODevice::ReadOnly));
    QCOMPARE(written.readAll(), expected);
}

void TestWorkspaceActions::exportWithNothingCallable()
{
    Fixture f;
    f.addAccount(QStringLiteral("Paid"), 100, [](CollectionAccountsCompanion& r) {
        r.status = QStringLiteral("paid");
        r.mobile = std::optional<QString>(QStringLiteral("0917"));
    });
    f.actions->exportCallingList();
    QVERIFY(f.finished());
    QCOMPARE(f.message(), QStringLiteral("No callable accounts to export."));
    QCOMPARE(f.bar->tone(), Tone::Warning);
    QVERIFY(f.files->requests().empty());
}

void TestWorkspaceActions::exportCancelledKeepsTheTokens()
{
    Fixture f;
    const qint64 id = f.addAccount(QStringLiteral("Ana"), 100, [](CollectionAccountsCompanion& r) {
        r.mobile = std::optional<QString>(QStringLiteral("0917"));
    });
    // Tokens are assigned before the save dialog, so cancelling it leaves them stored.
    f.actions->exportCallingList();  // no answer queued: the save dialog is cancelled
    QVERIFY(f.finished());
    QCOMPARE(f.files->requests().size(), size_t(1));
    QCOMPARE(f.message(), QString());
    QVERIFY(test::rowById<CollectionAccount>(f.temp, id)->token.has_value());
}

void TestWorkspaceActions::exportFailsToWrite()
{
    Fixture f;
    f.addAccount(QStringLiteral("Ana"), 100,
                 [](CollectionAccountsCompanion& r) { r.mobile = std::optional<QString>(QStringLiteral("0917")); });
    // The folder does not exist, so the write fails. The error names the path and no file is
    // created.
    const QString path = f.dir.filePath(QStringLiteral("missing-folder/calling-list.csv"));
    f.files->answer(path);
    f.actions->exportCallingList();
    QVERIFY(f.finished());
    QCOMPARE(f.bar->tone(), Tone::Error);
    QVERIFY(f.message().startsWith(QStringLiteral("Error: Cannot write ") + path));
    QVERIFY(!QFile::exists(path));
}

// The screen offers the export to every signed-in user; the engine judges by the stored row, whose
// custom role now leaves CRM out.
void TestWorkspaceActions::exportRefusedByTheEngine()
{
    Fixture f;
    const qint64 id = f.addAccount(QStringLiteral("Ana"), 100, [](CollectionAccountsCompanion& r) {
        r.mobile = std::optional<QString>(QStringLiteral("0917"));
    });
    f.temp.run([](SqlConnection& c) {
        // A custom role whose permissions list only "media". The user becomes a supervisor under
        // it, while the session still says super admin.
        auto role = RolesCompanion::insert(QStringLiteral("role-media"), QStringLiteral("Librarian"));
        role.permissions = QStringLiteral(R"(["media"])");
        c.insert(role);
        c.execute(QStringLiteral("UPDATE users SET role = 'supervisor', role_uuid = 'role-media' WHERE uuid = ?"),
                  {kBoss});
    });
    f.actions->exportCallingList();
    QVERIFY(f.finished());
    QCOMPARE(f.message(), QStringLiteral("Error: Exporting the calling list needs access to CRM."));
    QVERIFY(f.files->requests().empty());
    // Refused before the save dialog and before any token was assigned.
    QCOMPARE(test::rowById<CollectionAccount>(f.temp, id)->token, std::nullopt);
}

// An agent runs the dialer bridge on their own accounts: the list holds those dealt to them, and
// a result file touches nothing else.
void TestWorkspaceActions::anAgentsDialerKeepsToTheirOwnAccounts()
{
    Fixture f(QStringLiteral("agent"));
    const auto dealt = [](const QString& agent, const char* token) {
        return [agent, token](CollectionAccountsCompanion& r) {
            r.mobile = std::optional<QString>(QStringLiteral("0917"));
            r.assignedTo = std::optional<QString>(agent);
            r.token = std::optional<QString>(QString::fromLatin1(token));
        };
    };
    // Dealt to the signed-in agent with a fixed token, so the lines can be checked by token.
    const qint64 own = f.addAccount(QStringLiteral("Own Account"), 200, dealt(kBoss, "tok-own"));
    f.addAccount(QStringLiteral("Someone Else"), 900, dealt(QStringLiteral("u-other"), "tok-other"));
    const QString path = f.dir.filePath(QStringLiteral("calling-list.csv"));
    f.files->answer(path);

    f.actions->exportCallingList();
    QVERIFY(f.finished());
    QCOMPARE(f.message(), QStringLiteral("Exported 1 tokenized record(s) \u2014 no names/balances."));
    QFile written(path);
    QVERIFY(written.open(QIODevice::ReadOnly));
    const QStringList lines = QString::fromUtf8(written.readAll()).split(QLatin1Char('\n'));
    // The last line has no trailing newline, so the header and the one own line split into exactly
    // two parts.
    QCOMPARE(lines.size(), 2);
    QVERIFY(lines[1].startsWith(QStringLiteral("tok-own,")));

    // The result file names both tokens; only the agent's own is applied, the other is counted as
    // skipped.
    f.files->answer(f.writeFile(QStringLiteral("results.csv"), "token,disposition\ntok-own,ptp\ntok-other,ptp\n"));
    f.actions->importDialerResults();
    QVERIFY(f.finished());
    QCOMPARE(f.message(), QStringLiteral("Imported 1 result(s), 1 skipped."));
    const auto activities = f.activities();
    QCOMPARE(activities.size(), size_t(1));
    // The one activity belongs to the agent's own account.
    QCOMPARE(activities.front().accountUuid, test::rowById<CollectionAccount>(f.temp, own)->uuid);
}

// ---- dialer results

void TestWorkspaceActions::dialerResultsApplied()
{
    Fixture f;
    const auto withToken = [](const char* token) {
        return
            [token](CollectionAccountsCompanion& r) { r.token = std::optional<QString>(QString::fromLatin1(token)); };
    };
    const qint64 ana = f.addAccount(QStringLiteral("Ana"), 100, withToken("tok-a"));
    const qint64 ben = f.addAccount(QStringLiteral("Ben"), 100, withToken("tok-b"));
    // The quoted "1,500" becomes 150000 cents. tok-b's blank notes get the default remark
    // "Imported from dialer.", and tok-unknown matches no account and is skipped.
    f.files->answer(f.writeFile(QStringLiteral("results.csv"), "token,disposition,ptp_amount,ptp_date,notes\n"
                                                               "tok-a,ptp,\"1,500\",2026-04-01,Promised\n"
                                                               "tok-b,no_answer,,,\n"
                                                               "tok-unknown,ptp,,,\n"));

    f.actions->importDialerResults();
    QVERIFY(f.finished());
    QCOMPARE(f.message(), QStringLiteral("Imported 2 result(s), 1 skipped."));
    QCOMPARE(f.bar->tone(), Tone::Success);
    QCOMPARE(f.files->requests().front().title, QStringLiteral("Import dialer results"));
    QCOMPARE(f.files->requests().front().extensions, QStringList{QStringLiteral("csv")});

    QStringList calls;
    for (const CollectionActivity& activity : f.activities()) {
        QCOMPARE(activity.type, QStringLiteral("call"));
        QCOMPARE(activity.agentUuid, std::optional<QString>(kBoss));
        // The first arg call fills %1 to %3 with strings, and the second fills %4 with the amount,
        // 0 when there is none.
        calls << QStringLiteral("%1|%2|%3|%4")
                     .arg(activity.accountUuid, activity.disposition.value_or(QStringLiteral("-")),
                          activity.remarks.value_or(QStringLiteral("-")))
                     .arg(activity.ptpAmountCents.value_or(0));
    }
    const QString anaUuid = test::rowById<CollectionAccount>(f.temp, ana)->uuid;
    const QString benUuid = test::rowById<CollectionAccount>(f.temp, ben)->uuid;
    QCOMPARE(calls, (QStringList{anaUuid + QStringLiteral("|ptp|Promised|150000"),
                                 benUuid + QStringLiteral("|no_answer|Imported from dialer.|0")}));
}

void TestWorkspaceActions::dialerResultsCounts_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QString>("message");
    QTest::addColumn<Tone>("tone");
    const QString noToken =
        QStringLiteral("No \"token\" column found in the file's first row (comma-separated, with a header row). ");
    // No "token" header: all three rows are skipped.
    QTest::newRow("no token column") << QByteArray("id,disposition\n1,ptp\n2,ptp\n3,rpc\n")
                                     << noToken + "Imported 0 result(s), 3 skipped." << Tone::Warning;
    // Split on commas, the header "token;disposition" is a single field, so no token column is
    // found and all five rows are skipped.
    QTest::newRow("saved with semicolons") << QByteArray("token;disposition\n1;ptp\n2;ptp\n3;rpc\n4;nc\n5;nc\n")
                                           << noToken + "Imported 0 result(s), 5 skipped." << Tone::Warning;
    // An empty file skips nothing and reports success without the notice.
    QTest::newRow("empty file") << QByteArray() << "Imported 0 result(s), 0 skipped." << Tone::Success;
}

void TestWorkspaceActions::dialerResultsCounts()
{
    QFETCH(QByteArray, file);
    QFETCH(QString, message);
    QFETCH(Tone, tone);
    Fixture f;
    f.addAccount(QStringLiteral("Ana"), 100,
                 [](CollectionAccountsCompanion& r) { r.token = std::optional<QString>(QStringLiteral("1")); });
    f.files->answer(f.writeFile(QStringLiteral("results.csv"), file));
    f.actions->importDialerResults();
    QVERIFY(f.finished());
    QCOMPARE(f.message(), message);
    QCOMPARE(f.bar->tone(), tone);
    QVERIFY(f.activities().empty());
}

void TestWorkspaceActions::dialerResultsNotUtf8()
{
    Fixture f;
    // 0xE9 alone is not valid UTF-8, so the result file is refused as a whole.
    f.files->answer(f.writeFile(QStringLiteral("results.csv"), "token,notes\ntok,Jos\xe9\n"));
    f.actions->importDialerResults();
    QVERIFY(f.finished());
    QCOMPARE(f.message(),
             QStringLiteral("Error: The CSV file is not UTF-8 text. Save it as \"CSV UTF-8\" and try again."));
    QCOMPARE(f.bar->tone(), Tone::Error);
}

// ---- one at a time

void TestWorkspaceActions::oneActionAtATime()
{
    Fixture f;
    f.addAccount(QStringLiteral("Ana"), 100,
                 [](CollectionAccountsCompanion& r) { r.mobile = std::optional<QString>(QStringLiteral("0917")); });
    f.actions->clearAll();
    auto* confirmation = f.dialog<ConfirmDialog>();
    QVERIFY(confirmation);
    // The action counts as busy while its confirmation waits for an answer.
    QVERIFY(f.actions->isBusy());

    f.actions->exportCallingList();  // ignored while the confirmation is open
    // Lets queued database work finish, so an export that had started would already have asked for
    // a file or stored a token.
    test::drainDatabase(f.temp.db());
    QVERIFY(f.files->requests().empty());
    // No token was assigned, so the export did not begin.
    QCOMPARE(f.accounts().front().token, std::nullopt);

    click(*confirmation, "cancelButton");
    QVERIFY(f.finished());
    // Once the cleared-or-cancelled action ends, the export runs and asks for its one save dialog.
    f.actions->exportCallingList();
    QVERIFY(f.finished());
    QCOMPARE(f.files->requests().size(), size_t(1));
}

// Creates the application object that the widgets need and runs each private slot of the test
// class in order.
QTEST_MAIN(TestWorkspaceActions)
#include "tst_workspace_actions.moc"
