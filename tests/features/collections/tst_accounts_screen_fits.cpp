/*
 * Checks the accounts workspace's layout under the application's light theme, from the smallest
 * window size up. When focused, the table keeps eight whole rows and the pager in sight; from 1024
 * wide the DPD cards fit whole; Tab and Backtab scroll the newly focused control into view; long
 * client and agent names leave the filter combo boxes inside their card. Each test builds a
 * workspace over a temporary database with a signed-in super administrator, waits for the table to
 * show content and settles before measuring. partInSight does the measuring: it cuts a widget's
 * rectangle by every ancestor's rectangle up to the screen, so anything clipped by a scroll area
 * or the cards' viewport counts as out of sight.
 */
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

#include <memory>

using namespace virav;

// The workspace in the smallest window, dressed in the application's theme as the user sees it.
class TestAccountsScreenFits : public QObject {
    Q_OBJECT

private slots:
    // Applied once for the whole case, so every size is measured as styled.
    void initTestCase() { ThemeInstaller::apply(*qApp, AppTheme::light()); }
    void theTableKeepsEightRowsInTheSmallestWindow_data();
    void theTableKeepsEightRowsInTheSmallestWindow();
    void aFocusedControlIsScrolledIntoView_data();
    void aFocusedControlIsScrolledIntoView();
    void longNamesKeepTheFiltersInsideTheirCard();
};

namespace {

// The workspace of a super administrator with a page of accounts, shown at size and settled.
struct Workspace {
    // Declared before the container that points at its database, so it outlives it.
    test::TempDatabase temp;
    state::ProviderContainer container{
        {appDatabaseProvider.overrideWithValue(&temp.db()),
         sessionProvider.overrideWith([] { return std::make_unique<test::TestSession>(); })}};
    std::unique_ptr<AccountsScreen> screen;

    explicit Workspace(QSize size)
    {
        refreshOnDatabaseChanges(container, temp.db());
        static_cast<test::TestSession&>(container.notifier(sessionProvider))
            .signIn(QStringLiteral("u1"), QStringLiteral("super_admin"));
        // Twenty accounts, each assigned to the signed-in user, which is more than the eight rows
        // the test asks to see.
        for (int i = 0; i < 20; ++i) {
            auto row = test::accountRow(QStringLiteral("Debtor %1").arg(i));
            row.assignedTo = std::optional(QStringLiteral("u1"));
            test::insertRow(temp, row);
        }
        // Shown but not settled; each test waits for exposure and content itself.
        screen = std::make_unique<AccountsScreen>(container);
        screen->resize(size);
        screen->show();
    }
};

// The part of widget's rectangle left in sight by every widget that clips it up to root, in
// widget's coordinates.
QRect partInSight(const QWidget& widget, const QWidget& root)
{
    // Starts from the widget's own rectangle, in its own coordinates.
    QRect shown = widget.rect();
    QPoint offset;
    // root must be an ancestor of widget, because the walk stops only on reaching it.
    for (const QWidget* each = &widget; each != &root; each = each->parentWidget()) {
        // offset accumulates positions, so at each step it is widget's origin in the current
        // parent's coordinates.
        offset += each->pos();
        // Each parent's rectangle is moved into widget's coordinates and intersected. For example,
        // a 60-tall widget at y=-30 in a 100-tall parent: offset (0,-30) moves the parent's
        // rectangle to y 30..130, and the intersection with 0..60 leaves y 30..60, the lower half,
        // in sight.
        shown &= each->parentWidget()->rect().translated(-offset);
    }
    // Empty when nothing of the widget is in sight.
    return shown;
}

}  // namespace

void TestAccountsScreenFits::theTableKeepsEightRowsInTheSmallestWindow_data()
{
    QTest::addColumn<QSize>("size");
    QTest::addColumn<bool>("scrolls");
    // The smallest window less the top bar, beside the sidebar and in full view.
    QTest::newRow("beside the sidebar") << QSize(704, 536) << true;
    QTest::newRow("in full view") << QSize(960, 536) << true;
    // A window tall enough for the whole page keeps all of it in sight, the table taking the rest.
    QTest::newRow("tall window") << QSize(1366, 900) << false;
}

void TestAccountsScreenFits::theTableKeepsEightRowsInTheSmallestWindow()
{
    QFETCH(QSize, size);
    QFETCH(bool, scrolls);
    Workspace w(size);
    AccountsScreen& screen = *w.screen;
    QVERIFY(QTest::qWaitForWindowExposed(&screen));
    // Waits for content, so the rows measured are real rows and not the loading view.
    QTRY_COMPARE(screen.table().states().showing(), LoadStateView::Showing::Content);
    test::settle();
    // Confirms the window took the asked size, so every measurement below is at that size.
    QCOMPARE(screen.size(), size);
    auto* page = test::child<QScrollArea>(screen, QStringLiteral("accountsScroll"));
    // The page's scroll bar shows exactly for the sizes marked as scrolling.
    QCOMPARE(page->verticalScrollBar()->isVisible(), scrolls);

    // The header, the cards and the filters scroll away with the page: once the table has the
    // focus, eight whole rows and the pager line show at once.
    DataTableView& view = screen.table().view();
    // Tab focus, as a keyboard move would give. The settle lets the page scroll to the table
    // before rows are measured.
    view.setFocus(Qt::TabFocusReason);
    test::settle();
    for (int row = 0; row < 8; ++row) {
        // The Lead cell of each of the first eight rows, in viewport coordinates.
        const QRect cell = view.visualRect(screen.table().model().index(row, AccountsTableModel::Lead));
        // Mapped into the view's own coordinates, the ones partInSight(view, screen) returns.
        const QRect inView(view.viewport()->mapTo(&view, cell.topLeft()), cell.size());
        QVERIFY2(partInSight(view, screen).contains(inView), qPrintable(QStringLiteral("row %1 is cut off").arg(row)));
    }
    const auto* pager = test::child<QWidget>(screen, QStringLiteral("pager"));
    // The pager must be wholly in sight, not only partly.
    QCOMPARE(partInSight(*pager, screen), pager->rect());

    // From an ordinary window up every bucket's card is whole, the last one too.
    const auto* cards = test::child<DpdCardsRow>(screen, QStringLiteral("dpdCards"));
    QTRY_VERIFY(!cards->cards().empty());
    test::settle();
    for (const DpdCard* card : cards->cards()) {
        const int right = card->mapTo(cards->viewport(), QPoint(card->width(), 0)).x();
        // Below 1024 wide the cards may run past the viewport's right edge, so the 704 and 960
        // rows skip this check and only the 1366 row makes it.
        QVERIFY2(size.width() < 1024 || right <= cards->viewport()->width(), qPrintable(card->objectName()));
        // No card is squeezed below its minimum size hint, at any size.
        QVERIFY(card->width() >= card->minimumSizeHint().width());
    }
}

void TestAccountsScreenFits::aFocusedControlIsScrolledIntoView_data()
{
    QTest::addColumn<QSize>("size");
    QTest::addColumn<QString>("from");
    QTest::addColumn<bool>("forward");
    QTest::addColumn<QString>("to");

    // "lastCard" stands for the last DPD card, past the right end of the row in a narrow window.
    QTest::newRow("search back to the last card") << QSize(960, 536) << "search" << false << "lastCard";
    QTest::newRow("search back to the last card, beside the sidebar")
        << QSize(704, 536) << "search" << false << "lastCard";
    QTest::newRow("last filter on to the table") << QSize(960, 536) << "noAddress" << true << "accountsTable";
    // The reverse of the previous row, from the table back to the last filter.
    QTest::newRow("table back to the last filter") << QSize(704, 536) << "accountsTable" << false << "noAddress";
}

void TestAccountsScreenFits::aFocusedControlIsScrolledIntoView()
{
    QFETCH(QSize, size);
    QFETCH(QString, from);
    QFETCH(bool, forward);
    QFETCH(QString, to);
    Workspace w(size);
    AccountsScreen& screen = *w.screen;
    QVERIFY(QTest::qWaitForWindowActive(&screen));
    const auto* cards = test::child<DpdCardsRow>(screen, QStringLiteral("dpdCards"));
    QTRY_VERIFY(!cards->cards().empty());
    QTRY_COMPARE(screen.table().states().showing(), LoadStateView::Showing::Content);
    test::settle();
    const auto widget = [&](const QString& name) -> QWidget* {
        // "lastCard" maps to the last card in the row; every other name is looked up as an object
        // name on the screen.
        return name == QStringLiteral("lastCard") ? cards->cards().back() : test::child<QWidget>(screen, name);
    };

    // The starting control is brought into sight first, as a click on it would.
    QWidget* start = widget(from);
    // Mouse focus, as a click would give, so the start is scrolled into sight before the key is
    // sent.
    start->setFocus(Qt::MouseFocusReason);
    QTRY_VERIFY(start->hasFocus());
    test::settle();
    QCOMPARE(partInSight(*start, screen), start->rect());
    // Backtab is sent with Shift, as the keyboard produces it.
    QTest::keyClick(start, forward ? Qt::Key_Tab : Qt::Key_Backtab, forward ? Qt::NoModifier : Qt::ShiftModifier);
    QWidget* target = widget(to);
    QTRY_VERIFY(target->hasFocus());
    test::settle();
    // After the move the target must be wholly in sight.
    QCOMPARE(partInSight(*target, screen), target->rect());
}

void TestAccountsScreenFits::longNamesKeepTheFiltersInsideTheirCard()
{
    // Builds the setup inline rather than using Workspace, because the client and the long-named
    // agent must be stored before the screen is constructed.
    test::TempDatabase temp;
    state::ProviderContainer container{
        {appDatabaseProvider.overrideWithValue(&temp.db()),
         sessionProvider.overrideWith([] { return std::make_unique<test::TestSession>(); })}};
    refreshOnDatabaseChanges(container, temp.db());
    static_cast<test::TestSession&>(container.notifier(sessionProvider)).signIn(QStringLiteral("u1"), "super_admin");
    // The phrase is 38 characters; four repeats make 152, cut to 120.
    const QString longName = QStringLiteral("Pacific Consolidated Consumer Finance ").repeated(4).left(120);
    // A client row with a fresh id and the long name, so the client filter gets the long entry.
    temp.run([&longName](SqlConnection& c) {
        return c.insert(ClientsCompanion::insert(QUuid::createUuid().toString(QUuid::WithoutBraces), longName));
    });
    // An agent whose name is the first 80 characters of the same text, for the agent filter.
    test::insertRow(temp, test::userRow(QStringLiteral("u2"), longName.left(80), QStringLiteral("agent")));
    test::insertRow(temp, test::accountRow(QStringLiteral("Debtor")));
    AccountsScreen screen(container);
    screen.resize(704, 536);
    screen.show();
    QVERIFY(QTest::qWaitForWindowExposed(&screen));
    QTRY_COMPARE(screen.table().states().showing(), LoadStateView::Showing::Content);
    auto* clients = test::child<QComboBox>(screen, QStringLiteral("clientFilter"));
    // Waits until the client filter lists the long name, so that entry is in the box when the
    // layout is measured.
    QTRY_VERIFY(clients->findText(longName) >= 0);
    test::settle();

    const auto* bar = test::child<QWidget>(screen, QStringLiteral("AccountsFilterBar"));
    for (const char* name : {"clientFilter", "agentFilter", "campaignFilter"}) {
        const auto* box = test::child<QComboBox>(screen, QString::fromLatin1(name));
        // The box's rectangle in the bar's coordinates, so it compares directly with the bar's own
        // rectangle.
        const QRect inBar(box->mapTo(bar, QPoint(0, 0)), box->size());
        // On failure, the message gives the box's right edge and the card's width.
        QVERIFY2(bar->rect().contains(inBar), qPrintable(QStringLiteral("%1 at %2 wide, the card %3")
                                                             .arg(QString::fromLatin1(name))
                                                             .arg(inBar.right())
                                                             .arg(bar->width())));
    }
}

QTEST_MAIN(TestAccountsScreenFits)
#include "tst_accounts_screen_fits.moc"
