#include "app/theme_installer.h"
#include "core/state/state.h"
#include "features/collections/workspace/accounts_screen.h"
#include "features/collections/workspace/accounts_table.h"
#include "features/collections/workspace/accounts_table_model.h"
#include "features/collections/workspace/dpd_cards.h"
#include "features/common/app_database_provider.h"
#include "features/common/data_table_view.h"
#include "features/common/load_state_view.h"
#include "support/collections_rows.h"
#include "support/temp_database.h"
#include "support/ui/test_session.h"
#include "support/ui/widget_lookup.h"
#include "support/ui_await.h"
#include "tables/clients_table.h"

#include <QApplication>
#include <QComboBox>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QUuid>

using namespace virav;

// The workspace in the smallest window, dressed in the application's theme as the user sees it.
class TestAccountsScreenFits : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { ThemeInstaller::apply(*qApp, AppTheme::light()); }
    void rowsShowWithoutScrollingInTheSmallestWindow_data();
    void rowsShowWithoutScrollingInTheSmallestWindow();
    void longNamesKeepTheFiltersInsideTheirCard();
};

void TestAccountsScreenFits::rowsShowWithoutScrollingInTheSmallestWindow_data()
{
    QTest::addColumn<QString>("role");
    QTest::addColumn<QSize>("size");
    // The smallest window less the top bar, beside the sidebar and in full view.
    QTest::newRow("super admin beside the sidebar") << "super_admin" << QSize(704, 536);
    QTest::newRow("super admin in full view") << "super_admin" << QSize(960, 536);
    QTest::newRow("super admin, ordinary window beside the sidebar") << "super_admin" << QSize(1024, 736);
    // A taller window than it needs keeps the whole page in sight.
    QTest::newRow("super admin, tall window") << "super_admin" << QSize(1366, 768);
}

void TestAccountsScreenFits::rowsShowWithoutScrollingInTheSmallestWindow()
{
    QFETCH(QString, role);
    QFETCH(QSize, size);
    test::TempDatabase temp;
    state::ProviderContainer container{
        {appDatabaseProvider.overrideWithValue(&temp.db()),
         sessionProvider.overrideWith([] { return std::make_unique<test::TestSession>(); })}};
    refreshOnDatabaseChanges(container, temp.db());
    static_cast<test::TestSession&>(container.notifier(sessionProvider)).signIn(QStringLiteral("u1"), role);
    for (int i = 0; i < 20; ++i) {
        auto row = test::accountRow(QStringLiteral("Debtor %1").arg(i));
        row.assignedTo = std::optional(QStringLiteral("u1"));
        test::insertRow(temp, row);
    }
    AccountsScreen screen(container);
    screen.resize(size);
    screen.show();
    QVERIFY(QTest::qWaitForWindowExposed(&screen));
    QTRY_COMPARE(screen.table().states().showing(), LoadStateView::Showing::Content);
    test::settle();
    QCOMPARE(screen.size(), size);

    DataTableView& view = screen.table().view();
    // At least three whole rows in sight with nothing scrolled: inside every widget that clips them.
    for (int row = 0; row < 3; ++row) {
        QRect cell = view.visualRect(screen.table().model().index(row, AccountsTableModel::Lead));
        const QWidget* clip = view.viewport();
        bool inSight = clip->rect().contains(cell);
        while (inSight && clip != &screen) {
            cell.translate(clip->pos());
            clip = clip->parentWidget();
            inSight = clip->rect().contains(cell);
        }
        QVERIFY2(inSight, qPrintable(QStringLiteral("row %1 is cut off by %2 (%3 high)")
                                         .arg(row)
                                         .arg(clip->objectName())
                                         .arg(clip->height())));
    }
    // From an ordinary window up every bucket's card is whole, the last one too.
    const auto* cards = test::child<DpdCardsRow>(screen, QStringLiteral("dpdCards"));
    QTRY_VERIFY(!cards->cards().empty());
    test::settle();
    for (const DpdCard* card : cards->cards()) {
        const int right = card->mapTo(cards->viewport(), QPoint(card->width(), 0)).x();
        QVERIFY2(size.width() < 1024 || right <= cards->viewport()->width(), qPrintable(card->objectName()));
        QVERIFY(card->width() >= card->minimumSizeHint().width());
    }
    // What stands above the table scrolls only when the window is too short for it.
    auto* top = test::child<QScrollArea>(screen, QStringLiteral("accountsScroll"));
    QCOMPARE(top->verticalScrollBar()->isVisible(), size.height() < 600);
}

void TestAccountsScreenFits::longNamesKeepTheFiltersInsideTheirCard()
{
    test::TempDatabase temp;
    state::ProviderContainer container{
        {appDatabaseProvider.overrideWithValue(&temp.db()),
         sessionProvider.overrideWith([] { return std::make_unique<test::TestSession>(); })}};
    refreshOnDatabaseChanges(container, temp.db());
    static_cast<test::TestSession&>(container.notifier(sessionProvider)).signIn(QStringLiteral("u1"), "super_admin");
    const QString longName = QStringLiteral("Pacific Consolidated Consumer Finance ").repeated(4).left(120);
    temp.run([&longName](SqlConnection& c) {
        return c.insert(ClientsCompanion::insert(QUuid::createUuid().toString(QUuid::WithoutBraces), longName));
    });
    test::insertRow(temp, test::userRow(QStringLiteral("u2"), longName.left(80), QStringLiteral("agent")));
    test::insertRow(temp, test::accountRow(QStringLiteral("Debtor")));
    AccountsScreen screen(container);
    screen.resize(704, 536);
    screen.show();
    QVERIFY(QTest::qWaitForWindowExposed(&screen));
    QTRY_COMPARE(screen.table().states().showing(), LoadStateView::Showing::Content);
    auto* clients = test::child<QComboBox>(screen, QStringLiteral("clientFilter"));
    QTRY_VERIFY(clients->findText(longName) >= 0);
    test::settle();

    const auto* bar = test::child<QWidget>(screen, QStringLiteral("AccountsFilterBar"));
    for (const char* name : {"clientFilter", "agentFilter", "campaignFilter"}) {
        const auto* box = test::child<QComboBox>(screen, QString::fromLatin1(name));
        const QRect inBar(box->mapTo(bar, QPoint(0, 0)), box->size());
        QVERIFY2(bar->rect().contains(inBar), qPrintable(QStringLiteral("%1 at %2 wide, the card %3")
                                                             .arg(QString::fromLatin1(name))
                                                             .arg(inBar.right())
                                                             .arg(bar->width())));
    }
}

QTEST_MAIN(TestAccountsScreenFits)
#include "tst_accounts_screen_fits.moc"
