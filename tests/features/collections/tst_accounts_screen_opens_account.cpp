#include "features/collections/account_detail_dialog.h"
#include "features/collections/account_list_providers.h"
#include "features/collections/accounts_screen.h"
#include "features/collections/accounts_table.h"
#include "features/collections/accounts_table_model.h"
#include "features/common/data_table_view.h"
#include "features/common/load_state_view.h"
#include "support/ui/account_dialog_fixture.h"
#include "support/ui/widget_lookup.h"

#include <QLabel>
#include <QTest>

using namespace virav;

namespace {

// The workspace over two accounts, shown with its first page read (the super administrator sees
// every account).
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
            if (model.index(r, 0).data(Qt::DisplayRole).toString().contains(customerName))
                return model.index(r, 0);
        }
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
    void aDoubleClickOpensItsAccount();
};

void TestAccountsScreenOpensAccount::enterOnARowOpensItsAccount()
{
    Workspace w;
    const QModelIndex ben = w.row(QStringLiteral("Ben Reyes"));
    QVERIFY(ben.isValid());
    w.view().setFocus();
    w.view().setCurrentIndex(ben);
    QTest::keyClick(&w.view(), Qt::Key_Return);

    AccountDetailDialog* dialog = w.dialog();
    QVERIFY(dialog);
    QVERIFY(dialog->isVisible());
    QVERIFY(dialog->isModal());
    QCOMPARE(dialog->shownAccount().customerName, QStringLiteral("Ben Reyes"));
    QCOMPARE(test::child<QLabel>(*dialog, QStringLiteral("customerName"))->text(), QStringLiteral("Ben Reyes"));

    // However it closes, the page is read again, and the dialog is gone.
    int pageReads = 0;
    QObject listener;
    w.f.container.listen(
        accountsProvider, &listener, [&pageReads](const auto&) { ++pageReads; }, false);
    QTest::keyClick(dialog, Qt::Key_Escape);
    QTRY_VERIFY(pageReads > 0);
    QTRY_VERIFY(!w.dialog());
    QTRY_COMPARE(w.screen->table().states().showing(), LoadStateView::Showing::Content);
}

void TestAccountsScreenOpensAccount::aDoubleClickOpensItsAccount()
{
    Workspace w;
    const QRect ana = w.view().visualRect(w.row(QStringLiteral("Ana Santos")));
    // The press that a double click follows, as a mouse gives it.
    QTest::mouseClick(w.view().viewport(), Qt::LeftButton, {}, ana.center());
    QVERIFY(!w.dialog());
    QTest::mouseDClick(w.view().viewport(), Qt::LeftButton, {}, ana.center());
    QVERIFY(w.dialog());
    QCOMPARE(w.dialog()->shownAccount().customerName, QStringLiteral("Ana Santos"));
}

QTEST_MAIN(TestAccountsScreenOpensAccount)
#include "tst_accounts_screen_opens_account.moc"
