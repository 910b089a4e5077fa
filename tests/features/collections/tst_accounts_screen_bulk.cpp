/*
 * Drives the accounts workspace's bulk actions end to end, from the header buttons and the dialer
 * menu through to the database and the table. Each test builds a Fixture over a temporary
 * database, signed in as a super administrator who is also stored as a user row, and inserts its
 * rows before show() builds the screen. Any file path is set with files->answer() before the
 * action that asks for it. After the action, finished() waits for the workspace's actions to go
 * idle, and only then are the message bar's text and tone, the stored rows and the table checked.
 * Table checks use QTRY, because the page is read again only after the write lands.
 */
#include "core/state/state.h"
#include "features/collections/state/account_list_providers.h"
#include "features/collections/workspace/accounts_screen.h"
#include "features/collections/workspace/accounts_table.h"
#include "features/collections/workspace/accounts_table_model.h"
#include "features/collections/workspace/distribute_dialog.h"
#include "features/collections/workspace/import_masterlist_dialog.h"
#include "features/collections/workspace/workspace_actions.h"
#include "features/common/app_database_provider.h"
#include "features/common/confirm_dialog.h"
#include "features/common/file_dialogs.h"
#include "features/common/message_bar.h"
#include "support/collections_rows.h"
#include "support/temp_database.h"
#include "support/test_files.h"
#include "support/ui/file_dialogs_stand_in.h"
#include "support/ui/shown_widget.h"
#include "support/ui/test_session.h"
#include "support/ui/widget_lookup.h"
#include "support/ui_await.h"
#include "tables/collection_accounts_table.h"
#include "tables/users_table.h"

#include <QCheckBox>
#include <QFile>
#include <QMenu>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>

using namespace virav;
using namespace virav::state;

namespace {

// One value serves as the stored user's id, the user's name and the signed-in id, so the session
// names a row that exists in the users table.
const QString kBoss = QStringLiteral("boss-uuid");

// The real workspace over a database of its own, signed in as a stored super administrator, with
// the file dialogs answered by a stand-in: every bulk action starts from the header's controls.
struct Fixture {
    // Declared first, so the database is built before the container that points at it and
    // destroyed after the screen and container that use it.
    test::TempDatabase temp;
    // Kept by the test as well as by the container, so the test can set the next path with
    // answer() at any time.
    std::shared_ptr<test::FileDialogsStandIn> files = std::make_shared<test::FileDialogsStandIn>();
    // The database, session and file dialogs are overridden here. The shared_ptr<FileDialogs>
    // shares ownership of files under its base type. The session factory builds a TestSession,
    // which the constructor casts back to in order to sign in.
    ProviderContainer container{{appDatabaseProvider.overrideWithValue(&temp.db()),
                                 sessionProvider.overrideWith([] { return std::make_unique<test::TestSession>(); }),
                                 fileDialogsProvider.overrideWithValue(std::shared_ptr<FileDialogs>(files))}};
    // Built only in show(), after rows and answers are in place. Declared after container, so it
    // is destroyed before the container it reads.
    std::unique_ptr<AccountsScreen> screen;
    // Holds the files a test writes and the export target, and removes them with the fixture.
    QTemporaryDir dir;

    Fixture()
    {
        // Ties the container to this database, so writes made by the bulk actions reach the
        // providers the screen reads.
        refreshOnDatabaseChanges(container, temp.db());
        // The signed-in id must also be a stored user; this row makes it one.
        test::insertRow(temp, test::userRow(kBoss, kBoss, QStringLiteral("super_admin")));
        // The cast holds because the override above builds a TestSession for sessionProvider.
        static_cast<test::TestSession&>(container.notifier(sessionProvider))
            .signIn(kBoss, QStringLiteral("super_admin"));
    }

    void addAccount(const QString& name)
    {
        // accountRow supplies the remaining fields; only the mobile is set here, and every account
        // added this way gets the same number.
        auto row = test::accountRow(name);
        row.mobile = std::optional<QString>(QStringLiteral("09171234567"));
        test::insertRow(temp, row);
    }

    void show()
    {
        // The screen reads everything through the shared container, so it sees the overridden
        // database, session and file dialogs.
        screen = std::make_unique<AccountsScreen>(container);
        screen->resize(1400, 900);
        screen->show();
        // Lets the first page's read and the layout run before the test clicks anything.
        test::settle();
    }

    QString writeFile(const QString& name, const QByteArray& bytes) { return test::writeTestFile(dir, name, bytes); }

    void click(const QString& name) { QTest::mouseClick(test::child<QPushButton>(*screen, name), Qt::LeftButton); }

    template <class D>
    D* dialog()
    {
        // Returns the shown dialog of type D; every caller checks the result with QVERIFY before
        // using it.
        return test::shownChild<D>(*screen);
    }

    bool finished()
    {
        auto* actions = screen->findChild<WorkspaceActions*>(QStringLiteral("workspaceActions"));
        // The actions object is looked up by name on each call. The result is false when it is
        // missing or still busy after ten seconds, so QVERIFY(f.finished()) fails rather than
        // reading a half-done outcome.
        return actions && QTest::qWaitFor([&] { return !actions->isBusy(); }, 10000);
    }

    // The bar keeps only its last text, so this reads the outcome of the latest action.
    QString message() const { return screen->messageBar().lastText(); }
    MessageBar::Tone tone() const { return screen->messageBar().tone(); }
    // The names the table shows, as it shows them.
    QStringList tableNames() const { return test::customerNames(screen->table().model().rows()); }
    // Reads every account row, including rows marked deleted, which clearAllFromTheHeader relies
    // on to count them.
    std::vector<CollectionAccount> stored() { return test::allRows<CollectionAccount>(temp); }
};

// The name comes as a Latin-1 C string and is matched against the button's object name inside the
// given dialog.
void pressInDialog(QWidget& dialog, const char* name)
{
    QTest::mouseClick(test::child<QPushButton>(dialog, QString::fromLatin1(name)), Qt::LeftButton);
}

}  // namespace

class TestAccountsScreenBulk : public QObject {
    Q_OBJECT

private slots:
    void importMasterlistFromTheHeader();
    void distributeFromTheHeader();
    void clearAllFromTheHeader();
    void dialerMenuExportsAndImports();
};

void TestAccountsScreenBulk::importMasterlistFromTheHeader()
{
    Fixture f;
    // Set before the dialog opens, so the choose button receives this path. Of the three data
    // rows, the first has a quoted amount with a thousands comma and the second has no customer
    // name. That gives the expected 2 imported and 1 skipped.
    f.files->answer(f.writeFile(QStringLiteral("list.csv"), "Customer Name,Account No,Outstanding Amount\n"
                                                            "Ana Cruz,A-1,\"1,500.00\"\n"
                                                            ",A-2,10\n"
                                                            "Ben Reyes,A-3,200\n"));
    f.show();

    f.click(QStringLiteral("importMasterlist"));
    auto* choose = f.dialog<ImportMasterlistDialog>();
    QVERIFY(choose);
    // Pressing the choose button takes the answered path and starts the import in the workspace's
    // actions.
    pressInDialog(*choose, "chooseFileButton");

    QVERIFY(f.finished());
    // The file has no mobile column: the outcome says so, in amber, so it is aligned before use.
    QCOMPARE(f.message(),
             QStringLiteral("Imported: 2 account(s). Skipped: 1. No column of the file matched these fields, so they "
                            "are empty in every imported account: Mobile Phone. Align the client's columns (Clients, "
                            "Align columns) before working the accounts."));
    QCOMPARE(f.tone(), MessageBar::Tone::Warning);
    QCOMPARE(f.stored().size(), size_t(2));
    // The quoted amount 1,500.00 is read as 1500.00 and stored as 150000 cents; the first stored
    // row is the one carrying it.
    QCOMPARE(f.stored().front().outstandingCents, 150000);
    // QTRY, because the table shows the imported rows only after its page is read again.
    QTRY_COMPARE(f.tableNames(), QStringList({"Ana Cruz", "Ben Reyes"}));
}

void TestAccountsScreenBulk::distributeFromTheHeader()
{
    Fixture f;
    // Two agents to distribute to; with all three accounts taken, the button reads 3 → 2.
    test::insertRow(f.temp, test::userRow(QStringLiteral("u-amy"), QStringLiteral("Amy"), QStringLiteral("agent")));
    test::insertRow(f.temp, test::userRow(QStringLiteral("u-ben"), QStringLiteral("Ben"), QStringLiteral("agent")));
    for (const char* name : {"One", "Two", "Three"})
        f.addAccount(QString::fromLatin1(name));
    f.show();
    QTRY_COMPARE(f.tableNames().size(), 3);
    // The count follows the page it is read after.
    QTRY_COMPARE(f.container.read(accountsMatchCountProvider).valueOr(0), qint64(3));

    f.click(QStringLiteral("distribute"));
    auto* dialog = f.dialog<DistributeDialog>();
    QVERIFY(dialog);
    // Ticks every agent, so both become targets.
    test::child<QCheckBox>(*dialog, QStringLiteral("selectAll"))->click();
    QCOMPARE(test::child<QPushButton>(*dialog, QStringLiteral("distributeButton"))->text(),
             QString::fromUtf8("Distribute 3 → 2"));
    pressInDialog(*dialog, "distributeButton");

    QVERIFY(f.finished());
    QCOMPARE(f.message(), QStringLiteral("Distributed 3 lead(s) sa 2 staff."));
    QCOMPARE(f.tone(), MessageBar::Tone::Success);
    QStringList assignees;
    for (const CollectionAccount& account : f.stored())
        assignees << account.assignedTo.value_or(QStringLiteral("-"));
    assignees.sort();
    // Three leads over two staff puts two on one and one on the other. After sorting, u-amy holds
    // two and u-ben one. No entry is "-", so no account was left unassigned.
    QCOMPARE(assignees, QStringList({"u-amy", "u-amy", "u-ben"}));
    // The table's rows carry assignedName only once the refreshed page reads the new assignees.
    QTRY_VERIFY(std::ranges::all_of(f.screen->table().model().rows(),
                                    [](const CollectionAccount& a) { return a.assignedName.has_value(); }));
}

void TestAccountsScreenBulk::clearAllFromTheHeader()
{
    Fixture f;
    f.addAccount(QStringLiteral("Ana"));
    f.addAccount(QStringLiteral("Ben"));
    f.show();
    QTRY_COMPARE(f.tableNames().size(), 2);

    f.click(QStringLiteral("clearAll"));
    auto* confirmation = f.dialog<ConfirmDialog>();
    QVERIFY(confirmation);
    QCOMPARE(confirmation->windowTitle(), QStringLiteral("Clear All Accounts?"));
    // The confirmation states the total before anything is cleared, 2 here.
    QVERIFY(confirmation->text().contains(QStringLiteral("ALL collection accounts (2 in all)")));
    pressInDialog(*confirmation, "confirmButton");

    QVERIFY(f.finished());
    QCOMPARE(f.message(), QStringLiteral("Cleared 2 account(s)."));
    QCOMPARE(f.tone(), MessageBar::Tone::Success);
    // The rows stay, marked deleted, so the removal reaches the other PCs.
    const std::vector<CollectionAccount> stored = f.stored();
    // Both rows remain, now with deletedAt set.
    QCOMPARE(stored.size(), size_t(2));
    QVERIFY(
        std::all_of(stored.begin(), stored.end(), [](const CollectionAccount& a) { return a.deletedAt.has_value(); }));
    // Rows marked deleted leave the table once it is read again.
    QTRY_VERIFY(f.tableNames().isEmpty());
}

void TestAccountsScreenBulk::dialerMenuExportsAndImports()
{
    Fixture f;
    f.addAccount(QStringLiteral("Ana"));
    // The file does not exist yet; the export writes it at this path.
    const QString listPath = f.dir.filePath(QStringLiteral("calling-list.csv"));
    // The same answer serves the export's save dialog.
    f.files->answer(listPath);
    f.show();
    // The dialer actions are reached through the menu's QAction children and run with trigger(),
    // with no menu opened.
    auto* menu = f.screen->findChild<QMenu*>(QStringLiteral("dialerMenu"));
    QVERIFY(menu);
    const auto action = [&](const char* name) { return menu->findChild<QAction*>(QString::fromLatin1(name)); };

    action("exportCallingList")->trigger();
    QVERIFY(f.finished());
    QCOMPARE(f.message(), QString::fromUtf8("Exported 1 tokenized record(s) — no names/balances."));
    // The export gives the account a token stored on its row; the file carries that token in place
    // of names and balances.
    const std::optional<QString> token = f.stored().front().token;
    QVERIFY(token);
    QFile written(listPath);
    QVERIFY(written.open(QIODevice::ReadOnly));
    QVERIFY(QString::fromUtf8(written.readAll()).contains(*token));

    // One row carries the known token and one an unknown token, which gives 1 imported and 1
    // skipped.
    f.files->answer(f.writeFile(QStringLiteral("results.csv"),
                                "token,disposition\n" + token->toUtf8() + ",no_answer\nunknown,ptp\n"));
    action("importDialerResults")->trigger();
    QVERIFY(f.finished());
    QCOMPARE(f.message(), QStringLiteral("Imported 1 result(s), 1 skipped."));
    // The no_answer result counts as one call attempt on the account.
    QCOMPARE(f.stored().front().attempts, 1);
}

QTEST_MAIN(TestAccountsScreenBulk)
#include "tst_accounts_screen_bulk.moc"
