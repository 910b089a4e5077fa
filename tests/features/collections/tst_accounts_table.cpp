/*
 * Tests AccountsTable alone over a temporary database, with a fixed clock and a TestSession signed
 * in with the role each test asks for. The tests cover the empty hint for each role, the error
 * shown when the page read fails, paging and heading sorts through AccountsQueryController,
 * opening rows by click and by Enter, and a repository write reaching the table. query() returns
 * the same controller the table reads. Tests change search, page or sort there or with clicks,
 * then read the controller's state and wait on the table's LoadStateView.
 */
#include "core/providers/clock_provider.h"
#include "core/state/state.h"
#include "data/repositories/collections_repository.h"
#include "features/collections/state/collections_repository_providers.h"
#include "features/collections/workspace/accounts_query_controller.h"
#include "features/collections/workspace/accounts_table.h"
#include "features/collections/workspace/accounts_table_model.h"
#include "features/common/app_database_provider.h"
#include "features/common/data_table_view.h"
#include "features/common/load_state_view.h"
#include "support/await_future.h"
#include "support/collections_rows.h"
#include "support/temp_database.h"
#include "support/ui/test_session.h"
#include "support/ui/widget_lookup.h"
#include "support/ui_await.h"
#include "support/worker_gate.h"

#include <QHeaderView>
#include <QLabel>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>

using namespace virav;
using namespace virav::state;

namespace {

// The clock provider returns this fixed time, so time-based values do not change from run to run.
const QDateTime kNow(QDate(2026, 3, 10), QTime(9, 30));

struct Fixture {
    test::TempDatabase temp;
    ProviderContainer container{{appDatabaseProvider.overrideWithValue(&temp.db()),
                                 sessionProvider.overrideWith([] { return std::make_unique<test::TestSession>(); }),
                                 clockProvider.overrideWithValue([] { return kNow; })}};
    std::unique_ptr<AccountsTable> table;

    explicit Fixture(const QString& role = QStringLiteral("super_admin"))
    {
        refreshOnDatabaseChanges(container, temp.db());
        session().signIn(QStringLiteral("user-1"), role);
    }

    // The cast holds because the override in container builds a TestSession.
    test::TestSession& session() { return static_cast<test::TestSession&>(container.notifier(sessionProvider)); }
    // The controller whose search, page and sort the table's page read follows.
    AccountsQueryController& query() { return container.notifier(accountsQueryProvider); }

    void addAccounts(int count)
    {
        // All rows go in under one transaction, so the table sees one commit.
        temp.run([count](SqlConnection& c) {
            Transaction transaction(c);
            for (int i = 0; i < count; ++i) {
                // Names are zero-padded to three digits, for example i=7 gives Debtor 007.
                auto row = test::accountRow(QStringLiteral("Debtor %1").arg(i, 3, 10, QLatin1Char('0')));
                // Balance i×100 cents: Debtor 000 has zero and each later row a larger balance.
                row.outstandingCents = qint64(i) * 100;
                c.insert(row);
            }
            transaction.commit();
        });
    }

    AccountsTable& show()
    {
        table = std::make_unique<AccountsTable>(container);
        table->resize(1200, 700);
        table->show();
        return *table;
    }

    // Waits until the card shows what it will show for now.
    void waitFor(LoadStateView::Showing showing)
    {
        // Polls for up to five seconds; a failing QVERIFY returns only from this helper.
        QVERIFY(QTest::qWaitFor([&] { return table->states().showing() == showing; }, 5000));
    }

    QString showingText() const { return test::child<QLabel>(*table, QStringLiteral("showing"))->text(); }
    QString pageText() const { return test::child<QLabel>(*table, QStringLiteral("pageText"))->text(); }
    QToolButton* button(const QString& name) const { return test::child<QToolButton>(*table, name); }
};

}  // namespace

class TestAccountsTable : public QObject {
    Q_OBJECT

private slots:
    void emptyStateHintFollowsTheRole_data();
    void emptyStateHintFollowsTheRole();
    void aFailedPageShowsTheError();
    void pagesThroughTheQuery();
    void rowsOpenWithAClickAndWithEnter();
    void headingsSortThroughTheQuery();
    void aWriteElsewhereShowsAtOnce();
};

void TestAccountsTable::emptyStateHintFollowsTheRole_data()
{
    QTest::addColumn<QString>("role");
    QTest::addColumn<QString>("hint");
    QTest::newRow("super admin") << "super_admin"
                                 << "Click \"Import Masterlist\" to load debtor accounts.";
    QTest::newRow("agent") << "agent"
                           << "Your administrator uploads the masterlist. Once it is synced, accounts appear here.";
}

void TestAccountsTable::emptyStateHintFollowsTheRole()
{
    QFETCH(QString, role);
    QFETCH(QString, hint);
    Fixture f(role);
    {
        // The page's read waits behind the gate, however quickly the database would answer.
        test::WorkerGate gate(f.temp.db());
        f.show();
        // Checked while the gate is held, so the loading view is certain to be showing.
        QCOMPARE(f.table->states().showing(), LoadStateView::Showing::Loading);
    }

    f.waitFor(LoadStateView::Showing::Empty);
    QCOMPARE(test::child<QLabel>(*f.table, QStringLiteral("emptyHint"))->text(), hint);
}

void TestAccountsTable::aFailedPageShowsTheError()
{
    Fixture f;
    f.show();
    f.waitFor(LoadStateView::Showing::Empty);
    // A table the page query reads disappears under it.
    f.temp.run([](SqlConnection& c) { c.execute(QStringLiteral("ALTER TABLE collection_accounts RENAME TO gone")); });
    // A new search starts a fresh read, which fails on the missing table.
    f.query().setSearch(QStringLiteral("x"));

    f.waitFor(LoadStateView::Showing::Error);
    // The error is shown with its prefix and names the missing table.
    QVERIFY(f.table->states().errorText().startsWith(QStringLiteral("Error: ")));
    QVERIFY(f.table->states().errorText().contains(QStringLiteral("collection_accounts")));
}

void TestAccountsTable::pagesThroughTheQuery()
{
    Fixture f;
    f.addAccounts(101);
    f.show();
    f.waitFor(LoadStateView::Showing::Content);
    // 101 accounts with 100 rows per page fill the first page.
    QCOMPARE(f.table->model().rowCount(), 100);
    // The match count arrives after the page.
    QTRY_COMPARE(f.showingText(), QStringLiteral("Showing 1\u2013100 of 101  \u00B7  scroll \u2192 for more columns"));
    QCOMPARE(f.pageText(), QStringLiteral("Page 1 of 2"));
    QVERIFY(!f.button(QStringLiteral("previousPage"))->isEnabled());

    QTest::mouseClick(f.button(QStringLiteral("nextPage")), Qt::LeftButton);
    // Pages are numbered from zero, so the second page is 1.
    QCOMPARE(f.container.read(accountsQueryProvider).page, 1);
    QVERIFY(QTest::qWaitFor([&] { return f.table->model().rowCount() == 1; }, 5000));
    // The last page holds only the 101st row.
    QCOMPARE(f.showingText(), QStringLiteral("Showing 101\u2013101 of 101  \u00B7  scroll \u2192 for more columns"));
    QCOMPARE(f.pageText(), QStringLiteral("Page 2 of 2"));
    QVERIFY(!f.button(QStringLiteral("nextPage"))->isEnabled());
    QVERIFY(f.button(QStringLiteral("previousPage"))->isEnabled());
    // The default order is by balance, highest first: the smallest balance is last.
    QCOMPARE(f.table->model().rowAt(0).customerName, QStringLiteral("Debtor 000"));
}

void TestAccountsTable::rowsOpenWithAClickAndWithEnter()
{
    Fixture f;
    f.addAccounts(3);
    f.show();
    f.waitFor(LoadStateView::Showing::Content);
    QSignalSpy opened(f.table.get(), &AccountsTable::accountOpened);
    DataTableView& view = f.table->view();

    // Highest first, the balances 200, 100 and 0 give Debtor 002, 001, 000, so row 1 is Debtor
    // 001.
    const QRect second = view.visualRect(f.table->model().index(1, AccountsTableModel::Lead));
    QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, second.center());
    QCOMPARE(opened.size(), 1);
    QCOMPARE(opened.at(0).at(0).value<CollectionAccount>().customerName, QStringLiteral("Debtor 001"));

    view.setFocus();
    // Row 2 in the same order is Debtor 000, the smallest balance.
    view.setCurrentIndex(f.table->model().index(2, 0));
    QTest::keyClick(&view, Qt::Key_Return);
    QCOMPARE(opened.size(), 2);
    QCOMPARE(opened.at(1).at(0).value<CollectionAccount>().customerName, QStringLiteral("Debtor 000"));
}

void TestAccountsTable::headingsSortThroughTheQuery()
{
    Fixture f;
    f.addAccounts(3);
    f.show();
    f.waitFor(LoadStateView::Showing::Content);
    QHeaderView* heading = f.table->view().horizontalHeader();
    const auto clickHeading = [&](int column) {
        // Clicks the middle of the section, in the header viewport's coordinates.
        const int x = heading->sectionViewportPosition(column) + heading->sectionSize(column) / 2;
        QTest::mouseClick(heading->viewport(), Qt::LeftButton, {}, QPoint(x, heading->height() / 2));
    };
    f.query().setPage(0);

    clickHeading(AccountsTableModel::Outstanding);  // sorted highest first already: turns round
    QCOMPARE(f.container.read(accountsQueryProvider).sortRule, QStringLiteral("balance_asc"));
    // balance_asc puts the zero balance, Debtor 000, first once the page is read again.
    QVERIFY(QTest::qWaitFor([&] { return f.table->model().rowAt(0).customerName == u"Debtor 000"; }, 5000));
    clickHeading(AccountsTableModel::NextFollowUp);
    QCOMPARE(f.container.read(accountsQueryProvider).sortRule, QStringLiteral("followup_asc"));
    clickHeading(AccountsTableModel::Lead);  // no sort rule for names
    QCOMPARE(f.container.read(accountsQueryProvider).sortRule, QStringLiteral("followup_asc"));
}

void TestAccountsTable::aWriteElsewhereShowsAtOnce()
{
    Fixture f;
    f.addAccounts(1);
    f.show();
    f.waitFor(LoadStateView::Showing::Content);
    const CollectionAccount account = f.table->model().rowAt(0);
    const auto& repository = *f.container.read(collectionsRepositoryProvider);

    // The status changes through the repository, not through the table.
    test::await(repository.actions().setStatus(account, QStringLiteral("paid"),
                                               Actor{QStringLiteral("user-1"), QStringLiteral("user-1")}));

    const QModelIndex status = f.table->model().index(0, AccountsTableModel::Status);
    // The stored "paid" is shown as "Paid"; the wait covers the page being read again after the
    // write.
    QVERIFY(QTest::qWaitFor([&] { return status.data().toString() == u"Paid"; }, 5000));
}

QTEST_MAIN(TestAccountsTable)
#include "tst_accounts_table.moc"
