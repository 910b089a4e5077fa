/*
 * Checks that the accounts workspace opens an account's detail dialog from its table, with Enter
 * on the current row or with a single click. It also checks that a write made while the dialog is
 * open shows on the page. Workspace builds on AccountDialogFixture with a super administrator and
 * two accounts, and waits up to five seconds for the first page to show content. row() finds a row
 * by the customer name in column 0, and dialog() finds the open detail dialog by object name.
 */
#include "features/collections/account/account_detail_dialog.h"
#include "features/collections/state/account_list_providers.h"
#include "features/collections/workspace/accounts_screen.h"
#include "features/collections/workspace/accounts_table.h"
#include "features/collections/workspace/accounts_table_model.h"
#include "features/common/data_table_view.h"
#include "features/common/load_state_view.h"
#include "support/ui/account_dialog_fixture.h"
#include "support/ui/widget_lookup.h"

#include "support/await_future.h"
#include "tables/collection_accounts_table.h"

#include <QLabel>
#include <QTest>
#include <memory>

using namespace virav;

namespace {

// The workspace over two accounts, shown with its first page read (the super administrator sees
// every account).
// Renames an account through the application's database: a committed write, which the
// application hears of.
void renameThroughTheApplication(AppDatabase& database, const QString& from, const QString& to)
{
    // await blocks until the write finishes; update returns how many rows it changed.
    const int renamed = test::await(database.run([from, to](SqlConnection& c) {
        // Only customerName is set in the companion, and rows are matched by the current name.
        return c.update(CollectionAccountsCompanion{.customerName = to}, QStringLiteral("customer_name = ?"), {from});
    }));
    // Exactly one row must change; zero would mean the old name was not found.
    QCOMPARE(renamed, 1);
}

struct Workspace {
    test::AccountDialogFixture f{QStringLiteral("super_admin")};
    std::unique_ptr<AccountsScreen> screen;

    Workspace()
    {
        f.addAccount(QStringLiteral("Ana Santos"));
        f.addAccount(QStringLiteral("Ben Reyes"));
        screen = std::make_unique<AccountsScreen>(f.container);
        screen->resize(1400, 900);
        screen->show();
        QVERIFY(QTest::qWaitFor(
            [this] { return screen->table().states().showing() == LoadStateView::Showing::Content; }, 5000));
    }

    DataTableView& view() const { return screen->table().view(); }
    QModelIndex row(const QString& customerName) const
    {
        const auto& model = screen->table().model();
        for (int r = 0; r < model.rowCount(); ++r) {
            // Matches by containment, not equality, so a search for an old name also matches a
            // name that extends it; the test therefore looks up the renamed row by its new name.
            if (model.index(r, 0).data(Qt::DisplayRole).toString().contains(customerName))
                return model.index(r, 0);
        }
        // An invalid index when no row matches; callers check isValid.
        return {};
    }
    AccountDetailDialog* dialog() const
    {
        return screen->findChild<AccountDetailDialog*>(QStringLiteral("AccountDetailDialog"));
    }
};

}  // namespace

class TestAccountsScreenOpensAccount : public QObject {
    Q_OBJECT

private slots:
    void enterOnARowOpensItsAccount();
    void aClickOpensItsAccount();
};

void TestAccountsScreenOpensAccount::enterOnARowOpensItsAccount()
{
    Workspace w;
    const QModelIndex ben = w.row(QStringLiteral("Ben Reyes"));
    QVERIFY(ben.isValid());
    w.view().setFocus();
    w.view().setCurrentIndex(ben);
    // Return on the current row opens that row's account.
    QTest::keyClick(&w.view(), Qt::Key_Return);

    AccountDetailDialog* dialog = w.dialog();
    QVERIFY(dialog);
    QVERIFY(dialog->isVisible());
    QVERIFY(dialog->isModal());
    QCOMPARE(dialog->shownAccount().customerName, QStringLiteral("Ben Reyes"));
    QCOMPARE(test::child<QLabel>(*dialog, QStringLiteral("customerName"))->text(), QStringLiteral("Ben Reyes"));

    // A write made while the dialog is open shows on the page, and the dialog is gone however it
    // closes.
    renameThroughTheApplication(w.f.temp.db(), QStringLiteral("Ben Reyes"), QStringLiteral("Ben Reyes Jr."));
    // Escape closes the dialog; the checks below wait for the page and the dialog to catch up.
    QTest::keyClick(dialog, Qt::Key_Escape);
    QTRY_VERIFY(w.row(QStringLiteral("Ben Reyes Jr.")).isValid());
    QTRY_VERIFY(!w.dialog());
    QTRY_COMPARE(w.screen->table().states().showing(), LoadStateView::Showing::Content);
}

void TestAccountsScreenOpensAccount::aClickOpensItsAccount()
{
    Workspace w;
    const QRect ana = w.view().visualRect(w.row(QStringLiteral("Ana Santos")));
    QVERIFY(!w.dialog());
    // A single click at the centre of the row opens the dialog at once, with no wait.
    QTest::mouseClick(w.view().viewport(), Qt::LeftButton, {}, ana.center());
    QVERIFY(w.dialog());
    // The second click of a double click opens nothing more.
    QTest::mouseDClick(w.view().viewport(), Qt::LeftButton, {}, ana.center());
    // Still exactly one dialog after the double click.
    QCOMPARE(w.screen->findChildren<AccountDetailDialog*>().size(), 1);
    QCOMPARE(w.dialog()->shownAccount().customerName, QStringLiteral("Ana Santos"));
}

QTEST_MAIN(TestAccountsScreenOpensAccount)
#include "tst_accounts_screen_opens_account.moc"
