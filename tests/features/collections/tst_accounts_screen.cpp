/*
 * Qt Test suite that drives the collections accounts screen against a temporary database and
 * checks that its controls, filters, Tab order and accessible announcements follow the shared
 * accounts query and change it. Each test builds a Fixture, which owns the database, a provider
 * container that swaps in that database and a test session, and the screen, optionally inside a
 * window. Tests either set the query through its controller and assert that the widgets follow, or
 * act on a widget and read the query back. Rows are inserted before or after show(), so some tests
 * also check how the screen reacts to database changes. Free helpers toggle chips in several ways,
 * map chip names to query flags and collect the visible controls for layout checks.
 */
#include "core/providers/clock_provider.h"
#include "core/state/state.h"
#include "data/repositories/clients_repository.h"
#include "features/collections/state/account_list_providers.h"
#include "features/collections/workspace/accounts_query_controller.h"
#include "features/collections/workspace/accounts_screen.h"
#include "features/collections/workspace/accounts_table.h"
#include "features/collections/workspace/dpd_cards.h"
#include "features/collections/workspace/segregation_strip.h"
#include "features/common/app_database_provider.h"
#include "features/common/navigation_providers.h"
#include "features/common/pager_bar.h"
#include "features/common/pill.h"
#include "support/await_future.h"
#include "support/collections_rows.h"
#include "support/sql_statement_log.h"
#include "support/temp_database.h"
#include "support/ui/accessible_events.h"
#include "support/ui/test_session.h"
#include "support/ui/widget_lookup.h"
#include "support/ui_await.h"
#include "support/user_rows.h"
#include "tables/clients_table.h"

#include <QAbstractScrollArea>
#include <QAccessible>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>

using namespace virav;
using namespace virav::state;

namespace {

// Members are built in declaration order and destroyed in reverse. temp comes first, so its
// database exists when the container is built and outlives the container, the window and the
// screen that read it.
struct Fixture {
    test::TempDatabase temp;
    // The container swaps the application database for the temporary one and the session for a
    // TestSession, so a test can sign users in and out without any real login.
    ProviderContainer container{{appDatabaseProvider.overrideWithValue(&temp.db()),
                                 sessionProvider.overrideWith([] { return std::make_unique<test::TestSession>(); })}};
    // A window around the screen, as the application has it; declared first, so it goes last.
    std::unique_ptr<QWidget> window;
    std::unique_ptr<AccountsScreen> screen;

    // Defaults to a super admin named u1, the widest role in controlsFollowTheRole. Other tests
    // pass a narrower role to see a smaller scope.
    explicit Fixture(const QString& role = QStringLiteral("super_admin"), const QString& user = QStringLiteral("u1"))
    {
        // Ties the container to changes in the temporary database. Tests that insert clients or
        // accounts after show() count on the screen picking them up without a manual refresh.
        refreshOnDatabaseChanges(container, temp.db());
        // The cast holds only because sessionProvider is overridden with a TestSession in the
        // container above.
        static_cast<test::TestSession&>(container.notifier(sessionProvider)).signIn(user, role);
    }

    // The notifier through which tests change the query, as the screen's controls would.
    AccountsQueryController& query() { return container.notifier(accountsQueryProvider); }
    // The current query value. Tests read it right after acting on a widget, so the widget must
    // update the query synchronously.
    const AccountsQuery& current() { return container.read(accountsQueryProvider); }

    // Inserts a client with a fresh UUID and returns the id from the insert. An empty code leaves
    // the code column unset rather than storing an empty string.
    qint64 addClient(const QString& name, const QString& code = {})
    {
        return temp.run([=](SqlConnection& c) {
            auto row = ClientsCompanion::insert(QUuid::createUuid().toString(QUuid::WithoutBraces), name);
            if (!code.isEmpty())
                row.code = std::optional(code);
            return c.insert(row);
        });
    }

    // Inserts one account in the given DPD bucket. A nullopt client or campaign leaves that column
    // empty, so the account belongs to no client.
    void addAccount(const QString& name, const QString& bucket, std::optional<qint64> client = std::nullopt,
                    std::optional<QString> campaign = std::nullopt)
    {
        auto row = test::accountRow(name);
        row.dpdBucket = bucket;
        row.clientId = client;
        row.campaign = campaign;
        test::insertRow(temp, row);
    }

    // Builds a fresh screen and replaces any earlier one, which the unique_ptr assignment destroys
    // first. searchTextSurvivesLeavingTheSection relies on this to reopen the section over the
    // same container.
    AccountsScreen& show()
    {
        screen = std::make_unique<AccountsScreen>(container);
        screen->resize(1400, 900);
        screen->show();
        test::settle();
        return *screen;
    }

    // Enough accounts for a second page, in one bucket.
    void addAccounts(int count)
    {
        // Inserts all rows in one run call. With 100 rows a page, as
        // theCountAndThePageAreToldAfterEachChange shows, 101 rows give "Page 1 of 2".
        temp.run([count](SqlConnection& c) {
            for (int i = 0; i < count; ++i) {
                auto row = test::accountRow(QStringLiteral("Account %1").arg(i));
                row.dpdBucket = QStringLiteral("30");
                c.insert(row);
            }
        });
    }

    // The screen shown in an active window with its cards and a page of rows; inWindow: built inside
    // a window that holds a control ahead of it, as the application builds it.
    void showWithCards(bool inWindow = false)
    {
        // The window case puts a "Before" button ahead of the screen in the focus chain. Tab order
        // checks must then skip controls outside the screen.
        if (inWindow) {
            window = std::make_unique<QWidget>();
            auto* layout = new QVBoxLayout(window.get());
            auto* before = new QPushButton(QStringLiteral("Before"), window.get());
            before->setObjectName(QStringLiteral("before"));
            layout->addWidget(before);
            // The screen is both owned by the unique_ptr and a child of the window. Because it is
            // destroyed first, it unlinks itself from the window before the window deletes its
            // children, so it is never deleted twice.
            screen = std::make_unique<AccountsScreen>(container, window.get());
            layout->addWidget(screen.get());
            window->resize(1400, 1000);
            window->show();
        } else {
            show();
        }
        // Focus and Tab tests need an active window; keyboard events to an inactive one would not
        // move focus.
        QVERIFY(QTest::qWaitForWindowActive(screen->window()));
        // The cards are read by reference, so the QTRY loop below sees them once they are created.
        const auto& cards = child<DpdCardsRow>(QStringLiteral("dpdCards"))->cards();
        // Waits for both end cards to be visible. The first and last cards are the Tab targets in
        // tabReachesTheNeighbourOnScreen.
        QTRY_VERIFY(!cards.empty() && cards.front()->isVisible() && cards.back()->isVisible());
        // At least one row must be loaded so the table holds a current index and takes part in the
        // Tab order like it does with data.
        QTRY_VERIFY(screen->table().view().model()->rowCount() > 0);
    }

    // Finds a descendant of the screen by object name. Nearly every assertion goes through it, so
    // object names are part of what the tests check.
    template <class W>
    W* child(const QString& name)
    {
        return test::child<W>(*screen, name);
    }

    // Texts of the combo box in display order, including any leading "All …" entry. Comparing
    // whole lists also checks the order and that nothing is duplicated.
    QStringList items(const QString& comboName)
    {
        QStringList texts;
        auto* box = child<QComboBox>(comboName);
        for (int i = 0; i < box->count(); ++i)
            texts << box->itemText(i);
        return texts;
    }
};

// The five ways a chip can change state: mouse, keyboard, the two accessible actions, and a call
// from code.
enum class ToggleWay { Click, SpaceKey, AccessibleToggle, AccessiblePress, SetChecked };

// Toggles the chip the way a user, an assistive technology or code would.
void toggleChip(Chip& chip, ToggleWay way)
{
    // Each case returns at once, so exactly one toggle happens per call.
    switch (way) {
    case ToggleWay::Click:
        QTest::mouseClick(&chip, Qt::LeftButton);
        return;
    case ToggleWay::SpaceKey:
        // Space acts only on the focused widget, so focus is set first.
        chip.setFocus();
        QTest::keyClick(&chip, Qt::Key_Space);
        return;
    case ToggleWay::AccessibleToggle:
    case ToggleWay::AccessiblePress: {
        // QVERIFY returns from this void helper on failure. The calling test then fails at its
        // next check on the chip's state.
        QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(&chip);
        QVERIFY(accessible && accessible->actionInterface());
        // Toggle and press go through the same accessible action interface. Only the action name
        // differs, so one branch serves both.
        accessible->actionInterface()->doAction(way == ToggleWay::AccessibleToggle
                                                    ? QAccessibleActionInterface::toggleAction()
                                                    : QAccessibleActionInterface::pressAction());
        return;
    }
    case ToggleWay::SetChecked:
        // Inverts the state with no user event at all. This checks that the query follows the
        // chip's checked state itself, not only its click signal.
        chip.setChecked(!chip.isChecked());
        return;
    }
}

// Whether the query holds the filter of the chip named.
bool queryHolds(const AccountsQuery& query, const QString& chip)
{
    // Three chips map to their own boolean flags; note that "dueToday" maps to dueOnly. Any other
    // name is taken as a batch, so "fresh" holds only while the query's batch equals "fresh".
    if (chip == QStringLiteral("callableOnly"))
        return query.callableOnly;
    if (chip == QStringLiteral("dueToday"))
        return query.dueOnly;
    if (chip == QStringLiteral("noAddress"))
        return query.noAddress;
    return query.batch == chip;
}

// The controls of `area` that are shown, in `area`'s coordinates.
std::vector<std::pair<QWidget*, QRect>> shownControls(QWidget& area)
{
    // Keeps only push buttons, combo boxes, line edits and chips; labels and layouts may touch or
    // overlap freely. isVisibleTo checks visibility relative to the area, and mapTo puts every
    // rect in one coordinate system so the rects can be compared pairwise.
    std::vector<std::pair<QWidget*, QRect>> shown;
    for (QWidget* each : area.findChildren<QWidget*>()) {
        const bool control = qobject_cast<QPushButton*>(each) || qobject_cast<QComboBox*>(each) ||
                             qobject_cast<QLineEdit*>(each) || qobject_cast<Chip*>(each);
        if (control && each->isVisibleTo(&area))
            shown.emplace_back(each, QRect(each->mapTo(&area, QPoint(0, 0)), each->size()));
    }
    return shown;
}

}  // namespace

// Each slot builds its own Fixture, so no database, container or session state carries over
// between tests or data rows.
class TestAccountsScreen : public QObject {
    Q_OBJECT

private slots:
    void controlsFollowTheRole_data();
    void controlsFollowTheRole();
    void dpdCardsToggleTheFilterAndGoBackToTheFirstPage();
    void batchChipsAreExclusiveAndDeselectable();
    void chipsChangeTheQueryHoweverToggled_data();
    void chipsChangeTheQueryHoweverToggled();
    void filtersShowTheQueryAndChangeItOnlyWhenUsed();
    void filtersFollowTheirChoicesOnceShown();
    void listsStandStillWhileTheQueryChanges();
    void campaignOfAnotherClientShowsAllCampaigns();
    void clientFilterFollowsTheScope();
    void clientWorkspaceTitle();
    void searchTextSurvivesLeavingTheSection();
    void fullViewTogglesTheSidebar();
    void todaysCountsAndTeams();
    void thePageIsReadBeforeTheCounts();
    void theCountAndThePageAreToldAfterEachChange();
    void narrowWindowWrapsTheControlsWithoutOverlap();
    void clientFilterSaysNoClientsOnlyWhenThereAreNone_data();
    void clientFilterSaysNoClientsOnlyWhenThereAreNone();
    void anAgentWorksTheAccountsDealtToThem();
    void theNextUserStartsWithCleanFilters();
    void tabLeavesTheTableForTheNextControl_data();
    void tabLeavesTheTableForTheNextControl();
    void tabGoesThroughTheScreenTopToBottom_data();
    void tabGoesThroughTheScreenTopToBottom();
    void tabReachesTheNeighbourOnScreen_data();
    void tabReachesTheNeighbourOnScreen();
};

// One row per direction; Shift+Tab is sent as Key_Backtab with the Shift modifier, as a keyboard
// produces it.
void TestAccountsScreen::tabLeavesTheTableForTheNextControl_data()
{
    QTest::addColumn<bool>("forward");

    QTest::newRow("Tab") << true;
    QTest::newRow("Shift+Tab") << false;
}

void TestAccountsScreen::tabLeavesTheTableForTheNextControl()
{
    QFETCH(bool, forward);
    // Two accounts in one bucket give the table rows, so it holds a current index when focused.
    Fixture f;
    f.addAccount(QStringLiteral("Ana"), QStringLiteral("30"));
    f.addAccount(QStringLiteral("Ben"), QStringLiteral("30"));
    f.show();
    QVERIFY(QTest::qWaitForWindowActive(f.screen.get()));
    DataTableView& table = f.screen->table().view();
    QTRY_COMPARE(table.model()->rowCount(), 2);
    // The current index is set after focus so the table has a cell to hold. The QTRY waits for
    // focus to land, which can lag in an active window.
    table.setFocus();
    table.setCurrentIndex(table.model()->index(0, 0));
    QTRY_VERIFY(table.hasFocus());

    // Backtab is paired with ShiftModifier here; forward Tab carries no modifier.
    QTest::keyClick(&table, forward ? Qt::Key_Tab : Qt::Key_Backtab, forward ? Qt::NoModifier : Qt::ShiftModifier);
    QWidget* focused = QApplication::focusWidget();
    QVERIFY(focused);
    // Focus must leave the table: it must not stay in it, cell to cell.
    QVERIFY(focused != &table);
    // A control of the screen, not the frame that scrolls the controls above the table.
    QVERIFY2(!qobject_cast<QAbstractScrollArea*>(focused), focused->metaObject()->className());
    QVERIFY(focused->isVisible());
    // Focus must reach a visible control inside the screen, not jump out to another part of the
    // window.
    QVERIFY(f.screen->isAncestorOf(focused));
}

// The part of the screen a control belongs to, by the order they are laid out from the top.
QString screenPart(const AccountsScreen& screen, const QWidget& control)
{
    // Areas are tried from the top of the screen down, and the first one that is or contains the
    // control wins. A control outside all five falls through to the line below.
    for (const char* part : {"AccountsHeader", "dpdCards", "AccountsFilterBar", "accountsTable", "pager"}) {
        const auto* area = test::child<QWidget>(screen, QString::fromLatin1(part));
        if (area == &control || area->isAncestorOf(&control))
            return QString::fromLatin1(part);
    }
    // The object name is appended so a failing comparison says which stray control broke the
    // order.
    return QStringLiteral("elsewhere: ") + control.objectName();
}

void TestAccountsScreen::tabGoesThroughTheScreenTopToBottom_data()
{
    // The same order must hold whether the screen stands alone or sits inside a window with a
    // control ahead of it.
    QTest::addColumn<bool>("inWindow");

    QTest::newRow("screen alone") << false;
    QTest::newRow("screen built inside a window") << true;
}

void TestAccountsScreen::tabGoesThroughTheScreenTopToBottom()
{
    QFETCH(bool, inWindow);
    Fixture f;
    // Two accounts are enough to show rows. The pager still counts as a part as long as any of its
    // controls takes Tab focus.
    f.addAccounts(2);
    f.showWithCards(inWindow);

    // The parts of the screen in the order of the shown Tab stops, from the screen itself around.
    QStringList parts;
    QStringList cards;
    // Walks the focus chain from the widget after the screen until it comes back round to the
    // screen, the order Tab would follow.
    for (QWidget* each = f.screen->nextInFocusChain(); each != f.screen.get(); each = each->nextInFocusChain()) {
        // Skips widgets Tab cannot stop on, hidden ones, and those outside the screen, such as the
        // "Before" button in the window case.
        if (!(each->focusPolicy() & Qt::TabFocus) || !each->isVisibleTo(f.screen.get()) ||
            !f.screen->isAncestorOf(each))
            continue;
        const QString part = screenPart(*f.screen, *each);
        // Runs of stops in the same area collapse to one entry. An area visited twice, as in
        // header, cards, header, would appear twice and fail the comparison.
        if (parts.isEmpty() || parts.back() != part)
            parts << part;
        // Card names are collected in Tab order and compared with the row's own order. Tab must
        // therefore go across the cards left to right, not in creation or some other order.
        if (qobject_cast<DpdCard*>(each))
            cards << each->objectName();
    }
    QCOMPARE(parts, QStringList({"AccountsHeader", "dpdCards", "AccountsFilterBar", "accountsTable", "pager"}));
    QStringList cardsOnScreen;
    for (const DpdCard* card : f.child<DpdCardsRow>(QStringLiteral("dpdCards"))->cards())
        cardsOnScreen << card->objectName();
    QCOMPARE(cards, cardsOnScreen);
}

void TestAccountsScreen::tabReachesTheNeighbourOnScreen_data()
{
    QTest::addColumn<QString>("from");
    QTest::addColumn<bool>("forward");
    QTest::addColumn<QString>("to");

    // "firstCard" and "lastCard" stand for the DPD cards at either end of the row.
    QTest::newRow("table back to the filters") << "accountsTable" << false << "noAddress";
    QTest::newRow("last filter on to the table") << "noAddress" << true << "accountsTable";
    QTest::newRow("table on to the pager") << "accountsTable" << true << "nextPage";
    QTest::newRow("first card back to the header") << "firstCard" << false << "importMasterlist";
    QTest::newRow("header on to the first card") << "importMasterlist" << true << "firstCard";
    QTest::newRow("first card on to the next card") << "firstCard" << true << "secondCard";
    QTest::newRow("last card on to the search") << "lastCard" << true << "search";
    QTest::newRow("search back to the last card") << "search" << false << "lastCard";
}

void TestAccountsScreen::tabReachesTheNeighbourOnScreen()
{
    QFETCH(QString, from);
    QFETCH(bool, forward);
    QFETCH(QString, to);
    Fixture f;
    // A second page, so that "Next page" is a control Tab can reach.
    f.addAccounts(101);
    f.showWithCards();
    const auto& cards = f.child<DpdCardsRow>(QStringLiteral("dpdCards"))->cards();
    QVERIFY(cards.size() >= 2);
    // Turns the card placeholders into the actual card widgets. Any other name is looked up as an
    // object name.
    const auto widget = [&](const QString& name) -> QWidget* {
        if (name == QStringLiteral("firstCard"))
            return cards.front();
        if (name == QStringLiteral("secondCard"))
            return cards[1];
        if (name == QStringLiteral("lastCard"))
            return cards.back();
        return f.child<QWidget>(name);
    };
    // A disabled button takes no focus, so the "table on to the pager" row could fail until Next
    // page becomes enabled.
    QTRY_VERIFY(widget(QStringLiteral("nextPage"))->isEnabled());

    QWidget* start = widget(from);
    // TabFocusReason makes the starting focus look as if Tab put it there, the way a keyboard user
    // would arrive.
    start->setFocus(Qt::TabFocusReason);
    QTRY_VERIFY(start->hasFocus());
    QTest::keyClick(start, forward ? Qt::Key_Tab : Qt::Key_Backtab, forward ? Qt::NoModifier : Qt::ShiftModifier);
    QWidget* focused = QApplication::focusWidget();
    QVERIFY(focused);
    // Object names are compared rather than pointers, so a failure prints readable names.
    QCOMPARE(focused->objectName(), widget(to)->objectName());
}

void TestAccountsScreen::controlsFollowTheRole_data()
{
    QTest::addColumn<QString>("role");
    // manage covers Clear all and Import masterlist; assign covers Distribute and the agent
    // filter.
    QTest::addColumn<bool>("manage");
    QTest::addColumn<bool>("assign");
    QTest::newRow("super admin") << "super_admin" << true << true;
    QTest::newRow("admin") << "admin" << false << true;
    QTest::newRow("supervisor") << "supervisor" << false << true;
    QTest::newRow("agent") << "agent" << false << false;
    // A role the code does not know gets the narrowest controls, the same as an agent.
    QTest::newRow("unknown role reads as agent") << "boss" << false << false;
}

void TestAccountsScreen::controlsFollowTheRole()
{
    QFETCH(QString, role);
    QFETCH(bool, manage);
    QFETCH(bool, assign);
    Fixture f(role);
    f.show();
    QCOMPARE(f.child<QPushButton>(QStringLiteral("clearAll"))->isVisible(), manage);
    QCOMPARE(f.child<QPushButton>(QStringLiteral("importMasterlist"))->isVisible(), manage);
    QCOMPARE(f.child<QPushButton>(QStringLiteral("distribute"))->isVisible(), assign);
    // The dialer bridge is every user's: the engine keeps it to their accounts.
    QVERIFY(f.child<QPushButton>(QStringLiteral("dialer"))->isVisible());
    QVERIFY(f.child<QPushButton>(QStringLiteral("fullView"))->isVisible());
    // QTRY, because the agent filter may be shown or hidden after the screen first appears.
    QTRY_COMPARE(f.child<QComboBox>(QStringLiteral("agentFilter"))->isVisible(), assign);
}

void TestAccountsScreen::dpdCardsToggleTheFilterAndGoBackToTheFirstPage()
{
    Fixture f;
    f.addAccount(QStringLiteral("Ana"), QStringLiteral("30"));
    f.addAccount(QStringLiteral("Ben"), QStringLiteral("60"));
    f.show();
    // Seven cards appear even though only the 30 and 60 buckets hold accounts, so buckets without
    // accounts still get a card.
    QTRY_COMPARE(f.screen->findChild<DpdCardsRow*>()->cards().size(), size_t(7));
    auto* card30 = f.child<DpdCard>(QStringLiteral("dpdCard_30"));
    QCOMPARE(card30->summary().count, qint64(1));
    // The accessible name carries the bucket, the count and the amount. The amount is ₱0.00 here,
    // as the test row sets no balance.
    QCOMPARE(card30->accessibleName(), QString::fromUtf8("30 DPD, 1 accounts, ₱0.00"));
    // Page 3 is set first so the click below can be seen to go back to page 0.
    f.query().setPage(3);

    // A click sets the bucket and resets the page in the same step, so both are checked right
    // after it with no wait.
    QTest::mouseClick(card30, Qt::LeftButton);
    QCOMPARE(f.current().dpd, std::optional<QString>(QStringLiteral("30")));
    QCOMPARE(f.current().page, 0);
    QVERIFY(f.child<DpdCard>(QStringLiteral("dpdCard_30"))->isSelected());
    auto* chip = f.child<Chip>(QStringLiteral("dpdChip"));
    QVERIFY(chip->isVisible());
    // The chip text pairs a label with the card's bucket name: "DPD: 30 DPD".
    QCOMPARE(chip->text(), QStringLiteral("DPD: 30 DPD"));

    QTest::mouseClick(f.child<DpdCard>(QStringLiteral("dpdCard_60")), Qt::LeftButton);
    QCOMPARE(f.current().dpd, std::optional<QString>(QStringLiteral("60")));
    // Clicking the card that is already selected clears the bucket instead of keeping it.
    QTest::mouseClick(f.child<DpdCard>(QStringLiteral("dpdCard_60")), Qt::LeftButton);
    QCOMPARE(f.current().dpd, std::nullopt);

    // The bucket is set through the query, not a card. The chip must still clear it, and then
    // hide.
    f.query().setDpd(QStringLiteral("30"));
    QTest::mouseClick(chip, Qt::LeftButton);
    QCOMPARE(f.current().dpd, std::nullopt);
    QVERIFY(!chip->isVisible());
}

void TestAccountsScreen::batchChipsAreExclusiveAndDeselectable()
{
    Fixture f;
    f.show();
    auto* fresh = f.child<Chip>(QStringLiteral("fresh"));
    auto* spillover = f.child<Chip>(QStringLiteral("spillover"));
    // Batch is a single optional value, so choosing spillover replaces fresh instead of adding to
    // it.
    QTest::mouseClick(fresh, Qt::LeftButton);
    QCOMPARE(f.current().batch, std::optional<QString>(QStringLiteral("fresh")));
    QTest::mouseClick(spillover, Qt::LeftButton);
    QCOMPARE(f.current().batch, std::optional<QString>(QStringLiteral("spillover")));
    QVERIFY(!fresh->isChecked());
    QVERIFY(spillover->isChecked());
    // A second click on the checked batch chip clears the batch to nullopt, so no batch chip is
    // left checked.
    QTest::mouseClick(spillover, Qt::LeftButton);
    QCOMPARE(f.current().batch, std::nullopt);
    QVERIFY(!spillover->isChecked());
}

void TestAccountsScreen::chipsChangeTheQueryHoweverToggled_data()
{
    QTest::addColumn<QString>("chip");
    QTest::addColumn<ToggleWay>("way");
    // Each chip is paired with every toggle way; five chips by five ways give 25 rows named like
    // "fresh by space key".
    const std::pair<const char*, ToggleWay> ways[] = {{"click", ToggleWay::Click},
                                                      {"space key", ToggleWay::SpaceKey},
                                                      {"accessible toggle", ToggleWay::AccessibleToggle},
                                                      {"accessible press", ToggleWay::AccessiblePress},
                                                      {"setChecked", ToggleWay::SetChecked}};
    for (const QString& chip : {QStringLiteral("callableOnly"), QStringLiteral("dueToday"), QStringLiteral("noAddress"),
                                QStringLiteral("fresh"), QStringLiteral("spillover")}) {
        for (const auto& [name, way] : ways)
            QTest::addRow("%s by %s", qPrintable(chip), name) << chip << way;
    }
}

void TestAccountsScreen::chipsChangeTheQueryHoweverToggled()
{
    QFETCH(QString, chip);
    QFETCH(ToggleWay, way);
    Fixture f;
    f.show();
    auto* target = f.child<Chip>(chip);
    // The precondition is that each chip starts off, so the first toggle turns its filter on.
    QVERIFY(!queryHolds(f.current(), chip));

    toggleChip(*target, way);
    // A press through assistive technology is an animated click: it lands a moment later.
    QTRY_VERIFY(target->isChecked());
    QTRY_VERIFY(queryHolds(f.current(), chip));

    // The same way is used to turn the filter off, so each way is checked in both directions.
    toggleChip(*target, way);
    QTRY_VERIFY(!target->isChecked());
    QTRY_VERIFY(!queryHolds(f.current(), chip));
}

void TestAccountsScreen::filtersShowTheQueryAndChangeItOnlyWhenUsed()
{
    Fixture f;
    f.show();
    auto* status = f.child<QComboBox>(QStringLiteral("statusFilter"));
    // The first item, "All", stands for no status filter. The rest are display labels for stored
    // values such as "ptp".
    QCOMPARE(f.items(QStringLiteral("statusFilter")),
             QStringList({"All", "New", "In Progress", "Promise to Pay", "Paid", "Lost", "Endorsed"}));
    f.query().setStatus(QStringLiteral("ptp"));
    // Setting the status through the query moves the box to the matching label.
    QCOMPARE(status->currentText(), QStringLiteral("Promise to Pay"));

    // A user's choice sets the query, and returns to the first page.
    f.query().setPage(2);
    status->setFocus();
    // Down from Promise to Pay selects Paid, whose stored value is "paid". The page, set to 2 just
    // above, falls back to 0.
    QTest::keyClick(status, Qt::Key_Down);
    QCOMPARE(f.current().status, std::optional<QString>(QStringLiteral("paid")));
    QCOMPARE(f.current().page, 0);

    auto* sort = f.child<QComboBox>(QStringLiteral("sortRule"));
    // Nine sort rules, starting on balance_desc; Down moves to balance_asc, the next item.
    QCOMPARE(sort->count(), 9);
    QCOMPARE(sort->currentData().toString(), QStringLiteral("balance_desc"));
    sort->setFocus();
    QTest::keyClick(sort, Qt::Key_Down);
    QCOMPARE(f.current().sortRule, QStringLiteral("balance_asc"));

    QTest::mouseClick(f.child<Chip>(QStringLiteral("callableOnly")), Qt::LeftButton);
    QTest::mouseClick(f.child<Chip>(QStringLiteral("noAddress")), Qt::LeftButton);
    QTest::mouseClick(f.child<Chip>(QStringLiteral("dueToday")), Qt::LeftButton);
    // The three flag chips are independent: turning one on leaves the others as they were.
    QVERIFY(f.current().callableOnly && f.current().noAddress && f.current().dueOnly);
}

void TestAccountsScreen::filtersFollowTheirChoicesOnceShown()
{
    Fixture f;
    f.show();
    auto* search = f.child<QLineEdit>(QStringLiteral("search"));
    QTRY_VERIFY(search->isClearButtonEnabled());
    auto* client = f.child<QComboBox>(QStringLiteral("clientFilter"));
    QTRY_COMPARE(f.items(QStringLiteral("clientFilter")), QStringList({"All clients"}));
    // The width is recorded while the box holds only "All clients", to compare with after a long
    // name arrives.
    const int narrow = client->sizeHint().width();

    // A client that arrives after the screen was first drawn widens the box to its name.
    f.addClient(QStringLiteral("Metropolitan Savings"));
    QTRY_COMPARE(f.items(QStringLiteral("clientFilter")), QStringList({"All clients", "Metropolitan Savings"}));
    QVERIFY2(client->sizeHint().width() > narrow, qPrintable(QString::number(client->sizeHint().width())));
}

void TestAccountsScreen::listsStandStillWhileTheQueryChanges()
{
    Fixture f;
    const qint64 acme = f.addClient(QStringLiteral("Acme"));
    f.addAccount(QStringLiteral("Ana"), QStringLiteral("30"), acme, QStringLiteral("Summer"));
    f.addAccounts(101);
    f.show();
    // Both lists must hold their items before counting starts, or their first fill would count as
    // a change.
    QTRY_COMPARE(f.items(QStringLiteral("clientFilter")), QStringList({"All clients", "Acme"}));
    QTRY_COMPARE(f.items(QStringLiteral("campaignFilter")), QStringList({"All campaigns", "Summer"}));
    // Settling before the signals are connected keeps pending updates from the first load out of
    // the count.
    test::settle();
    // Every item added or taken away, whatever the list.
    int changes = 0;
    // rowsInserted, rowsRemoved and modelReset together catch any rebuild of the four lists,
    // whichever way the model does it.
    for (const char* name : {"clientFilter", "campaignFilter", "agentFilter", "teamFilter"}) {
        QAbstractItemModel* model = f.child<QComboBox>(QString::fromLatin1(name))->model();
        connect(model, &QAbstractItemModel::rowsInserted, this, [&changes] { ++changes; });
        connect(model, &QAbstractItemModel::rowsRemoved, this, [&changes] { ++changes; });
        connect(model, &QAbstractItemModel::modelReset, this, [&changes] { ++changes; });
    }

    // Paging, a bucket and a search change what the table shows, not what the lists hold.
    f.query().setPage(1);
    // Waits for the page to finish loading before changing more, so loads do not overlap.
    QTRY_VERIFY(!f.container.read(accountsProvider).isLoading());
    f.query().setDpd(QStringLiteral("30"));
    f.query().setSearch(QStringLiteral("Account"));
    test::settle();
    QTRY_VERIFY(!f.container.read(accountsProvider).isLoading());
    test::settle();
    // None of the four lists was rebuilt by paging, a bucket or a search.
    QCOMPARE(changes, 0);
    // The lists still show the query: a client chosen elsewhere is the one shown.
    f.query().setClient(acme);
    // Choosing a client only moves the current item, which is why it is checked synchronously with
    // no QTRY.
    QCOMPARE(f.child<QComboBox>(QStringLiteral("clientFilter"))->currentText(), QStringLiteral("Acme"));

    // A new client is a new item.
    f.addClient(QStringLiteral("Bolt"));
    // An inserted client does reach the list, so the zero count above is not because the lists
    // never update.
    QTRY_COMPARE(f.items(QStringLiteral("clientFilter")), QStringList({"All clients", "Acme", "Bolt"}));
    QVERIFY(changes > 0);
}

void TestAccountsScreen::campaignOfAnotherClientShowsAllCampaigns()
{
    Fixture f;
    const qint64 acme = f.addClient(QStringLiteral("Acme"));
    const qint64 bolt = f.addClient(QStringLiteral("Bolt"));
    f.addAccount(QStringLiteral("Ana"), QStringLiteral("30"), acme, QStringLiteral("Summer"));
    f.addAccount(QStringLiteral("Ben"), QStringLiteral("30"), bolt, QStringLiteral("Winter"));
    f.show();
    auto* campaign = f.child<QComboBox>(QStringLiteral("campaignFilter"));
    // With no client chosen, the campaign list holds the campaigns of every client.
    QTRY_COMPARE(f.items(QStringLiteral("campaignFilter")), QStringList({"All campaigns", "Summer", "Winter"}));
    f.query().setCampaign(QStringLiteral("Winter"));
    QCOMPARE(campaign->currentText(), QStringLiteral("Winter"));

    // Choosing Acme narrows the list to Summer. The chosen Winter is not in it, so the box falls
    // back to "All campaigns".
    f.query().setClient(acme);
    QTRY_COMPARE(f.items(QStringLiteral("campaignFilter")), QStringList({"All campaigns", "Summer"}));
    QCOMPARE(campaign->currentText(), QStringLiteral("All campaigns"));
}

void TestAccountsScreen::clientFilterFollowsTheScope()
{
    {
        Fixture f;
        f.addClient(QStringLiteral("Bolt"));
        f.addClient(QStringLiteral("Acme"));
        f.show();
        // Bolt is inserted before Acme yet listed after it, so the clients are shown in name
        // order.
        QTRY_COMPARE(f.items(QStringLiteral("clientFilter")), QStringList({"All clients", "Acme", "Bolt"}));
    }
    {
        // An admin assigned to no client sees an empty list, without even an "All clients" entry.
        Fixture f(QStringLiteral("admin"), QStringLiteral("admin-uuid"));
        f.addClient(QStringLiteral("Acme"));
        f.show();
        test::settle();
        // Drains pending database work so the empty list is a settled result, not a list still
        // loading.
        test::drainDatabase(f.temp.db());
        QCOMPARE(f.items(QStringLiteral("clientFilter")), QStringList());
    }
}

void TestAccountsScreen::clientWorkspaceTitle()
{
    Fixture f;
    // The client's code is "xb". The avatar shows "X", the code's first letter upper-cased, not
    // the name's "A".
    const qint64 acme = f.addClient(QStringLiteral("Acme Bank"), QStringLiteral("xb"));
    f.show();
    QVERIFY(f.child<QLabel>(QStringLiteral("title"))->isVisible());
    f.query().setClient(acme);
    // Choosing a client swaps the plain title for the client's avatar.
    QTRY_VERIFY(f.child<QLabel>(QStringLiteral("clientAvatar"))->isVisible());
    QCOMPARE(f.child<QLabel>(QStringLiteral("clientAvatar"))->text(), QStringLiteral("X"));
    QVERIFY(!f.child<QLabel>(QStringLiteral("title"))->isVisible());
    // allClients is found with findChild instead of the fixture helper, as only a QWidget is
    // needed to click it.
    QTest::mouseClick(f.screen->findChild<QWidget*>(QStringLiteral("allClients")), Qt::LeftButton);
    QCOMPARE(f.current().clientId, std::nullopt);
    QVERIFY(f.child<QLabel>(QStringLiteral("title"))->isVisible());
}

void TestAccountsScreen::searchTextSurvivesLeavingTheSection()
{
    Fixture f;
    f.show();
    auto* search = f.child<QLineEdit>(QStringLiteral("search"));
    // Each key goes into the query at once, so it already holds the typed text.
    QTest::keyClicks(search, QStringLiteral("dela c"));
    QCOMPARE(f.current().search, QStringLiteral("dela c"));
    // Only the screen is destroyed; the query lives in the container, so the rebuilt screen reads
    // the same search back.
    f.screen.reset();
    f.show();
    QCOMPARE(f.child<QLineEdit>(QStringLiteral("search"))->text(), QStringLiteral("dela c"));
}

void TestAccountsScreen::fullViewTogglesTheSidebar()
{
    Fixture f;
    f.show();
    auto* button = f.child<QPushButton>(QStringLiteral("fullView"));
    QCOMPARE(button->text(), QStringLiteral("Full view"));
    QTest::mouseClick(button, Qt::LeftButton);
    // The button writes to a shared provider that the screen itself does not own, and relabels
    // itself after the click.
    QVERIFY(f.container.read(sidebarCollapsedProvider));
    QCOMPARE(button->text(), QStringLiteral("Exit full view"));
}

void TestAccountsScreen::todaysCountsAndTeams()
{
    Fixture f;
    auto row = test::accountRow(QStringLiteral("Ana"));
    // The account is in the legal team with a follow-up at 08:00 today, so it counts in the Legal
    // team item and in Due today.
    row.endorsedTeam = QStringLiteral("legal");
    row.nextFollowUp = QDateTime(QDate::currentDate(), QTime(8, 0));
    test::insertRow(f.temp, row);
    f.show();
    // Team items carry their counts. Teams without accounts still get an item with "(0)".
    QTRY_COMPARE(
        f.items(QStringLiteral("teamFilter")),
        QStringList({"All teams", "Tele-collection (0)", "Digital (blast) (0)", "Skips / Field (0)", "Legal (1)"}));
    QTRY_COMPARE(f.child<Chip>(QStringLiteral("dueToday"))->text(), QStringLiteral("Due today (1)"));
    // The strip reads zero across the board, as the test row sets none of the columns these counts
    // read.
    QTRY_COMPARE(f.screen->findChild<SegregationStrip*>()->texts(),
                 QStringList({"Today 0", "Conn 0", "Unconn 0", "RPC 0", "TPC 0", "PTP 0"}));
}

void TestAccountsScreen::thePageIsReadBeforeTheCounts()
{
    // The database worker runs its jobs in order, and the counts read every account: the page the
    // user waits for must not queue behind them.
    Fixture f;
    // The account gives the counts something to read. Its campaign feeds the campaign count,
    // matched by the pattern below.
    f.addAccount(QStringLiteral("Ana"), QStringLiteral("30"), std::nullopt, QStringLiteral("Spring"));
    // The insert's change notice must not arrive while the screen opens: it would reload the page
    // and give up the first read, which then queues behind the counts.
    test::drainDatabase(f.temp.db());
    // The log starts after the drain, so it holds only the statements from opening the screen.
    const test::SqlStatementLog log(f.temp.db());
    f.show();
    // Fragments that mark the four count queries: team counts, campaigns, due follow-ups, and
    // bucket counts.
    const QStringList counts{QStringLiteral("GROUP BY endorsed_team"), QStringLiteral("next(campaign)"),
                             QStringLiteral("next_follow_up <= ?"), QStringLiteral("GROUP BY dpd_bucket")};
    // Waits for every count to run, so a missing one fails here rather than being reported as out
    // of order.
    for (const QString& count : counts)
        QTRY_VERIFY2(log.indexOf(count) >= 0, qPrintable(count));
    // The page query loads account rows by id. Its position must come before each count's position
    // in the log.
    const qsizetype page = log.indexOf(u"FROM collection_accounts WHERE id IN");
    QVERIFY(page >= 0);
    for (const QString& count : counts)
        QVERIFY2(page < log.indexOf(count), qPrintable(count + QStringLiteral(" was read before the page")));
}

// A search, a filter or another page changed the list in silence for a screen reader user.
void TestAccountsScreen::theCountAndThePageAreToldAfterEachChange()
{
    Fixture f;
    f.addAccount(QStringLiteral("Ana Dela Cruz"), QStringLiteral("30"));
    f.addAccounts(100);
    f.show();
    auto* showing = f.child<QLabel>(QStringLiteral("showing"));
    // The first page must be on screen before recording starts, so the opening load is not
    // counted.
    QTRY_VERIFY(showing->text().startsWith(QStringLiteral("Showing 1\u2013100 of 101")));
    // Recording starts here; all later events, including the empty state's, are read from this
    // log.
    test::AccessibleEvents told;
    // Alert events raised on the showing label, in order, give what a screen reader would say.
    const auto toldLines = [&told, showing] {
        QStringList lines;
        for (const test::AccessibleEvents::Event& event : told.of(QAccessible::Alert, showing))
            lines << event.name;
        return lines;
    };

    QTest::mouseClick(f.child<QWidget>(QStringLiteral("nextPage")), Qt::LeftButton);
    // Going to page 2 is told exactly once, with the range, the total and the page.
    QTRY_COMPARE(toldLines(), QStringList{QStringLiteral("Showing 101\u2013101 of 101, Page 2 of 2")});
    told.clear();
    QTest::keyClicks(f.child<QLineEdit>(QStringLiteral("search")), QStringLiteral("Ana Dela"));
    // Typing sends one change per character, so only the last line must give the final count.
    QTRY_VERIFY(!toldLines().isEmpty() && toldLines().last() == QStringLiteral("Showing 1\u20131 of 1, Page 1 of 1"));
    // A refresh with the same numbers is not told again.
    told.clear();
    // Reloading the same data gives the same numbers, so no new alert is raised.
    f.container.invalidate(accountsProvider);
    test::settle();
    QCOMPARE(toldLines(), QStringList{});
    // A search that finds nothing hides the pager: the empty state says so as it appears.
    QTest::keyClicks(f.child<QLineEdit>(QStringLiteral("search")), QStringLiteral("zzz"));
    QWidget* empty = f.child<QWidget>(QStringLiteral("AccountsEmptyState"));
    QTRY_VERIFY(empty->isVisible());
    QStringList emptyTold;
    // Only show events from alert-message objects inside the empty state count, so other widgets
    // shown at the same moment are ignored.
    for (const test::AccessibleEvents::Event& event : told.of(QAccessible::ObjectShow)) {
        QAccessibleInterface* reading = QAccessible::queryAccessibleInterface(event.object);
        if (reading && reading->role() == QAccessible::AlertMessage &&
            empty->isAncestorOf(qobject_cast<QWidget*>(event.object)))
            emptyTold << event.name;
    }
    QCOMPARE(emptyTold, QStringList{QStringLiteral("No accounts yet.")});
    // The list back: the pager is read out as it shows with the numbers it holds, the settled ones
    // once.
    told.clear();
    auto* search = f.child<QLineEdit>(QStringLiteral("search"));
    // Ctrl+A then Backspace empties the field, bringing back all 101 accounts.
    QTest::keyClick(search, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(search, Qt::Key_Backspace);
    const QString whole = QStringLiteral("Showing 1\u2013100 of 101, Page 1 of 2");
    auto* pager = f.child<PagerBar>(QStringLiteral("pager"));
    // Waits until the pager has settled on the whole list, so the show events below are complete.
    QTRY_VERIFY2(showing->isVisible() && showing->accessibleName() == whole && !pager->isSettling(),
                 qPrintable(showing->accessibleName()));
    QStringList shownNames;
    for (const test::AccessibleEvents::Event& event : told.of(QAccessible::ObjectShow, showing))
        shownNames << event.name;
    // (The rows may come before their count: the first numbers shown are then the rows'.)
    QCOMPARE(shownNames.count(whole), 1);
    QCOMPARE(shownNames.last(), whole);
}

void TestAccountsScreen::narrowWindowWrapsTheControlsWithoutOverlap()
{
    Fixture f;
    // A long client name widens the client filter, making the narrow layout harder to fit.
    f.addClient(QStringLiteral("Bank of the North"));
    AccountsScreen& screen = f.show();
    // What is left beside the sidebar in the smallest window.
    screen.resize(700, 540);
    test::settle();
    for (const QString& name : {QStringLiteral("AccountsHeader"), QStringLiteral("AccountsFilterBar")}) {
        QWidget* area = f.child<QWidget>(name);
        const auto controls = shownControls(*area);
        // At least six controls per area, so the check cannot pass merely because controls were
        // hidden.
        QVERIFY(controls.size() >= 6);
        for (std::size_t i = 0; i < controls.size(); ++i) {
            const auto& [widget, rect] = controls[i];
            // Each control lies fully inside its area's rect, so none is clipped off.
            QVERIFY2(area->rect().contains(rect), qPrintable(name + ": " + widget->objectName() + " is cut off"));
            // Each pair of controls is compared once, j starting after i, and must not intersect.
            for (std::size_t j = i + 1; j < controls.size(); ++j)
                QVERIFY2(!rect.intersects(controls[j].second),
                         qPrintable(widget->objectName() + " overlaps " + controls[j].first->objectName()));
        }
    }
}

void TestAccountsScreen::clientFilterSaysNoClientsOnlyWhenThereAreNone_data()
{
    QTest::addColumn<QString>("role");
    QTest::addColumn<bool>("assigned");        // the user is assigned to the client
    QTest::addColumn<bool>("holdsAnAccount");  // an account of the client is assigned to the user
    QTest::addColumn<QStringList>("items");
    QTest::addColumn<QString>("placeholder");

    // Holding an account of the client is enough to list it, even without an assignment to the
    // client.
    QTest::newRow("agent holding an account of the client")
        << "agent" << false << true << QStringList({"Acme"}) << "Client";
    // An assignment to the client alone does not list it for an agent; it does for the supervisor
    // two rows below.
    QTest::newRow("agent assigned to the client, holding none of its accounts")
        << "agent" << true << false << QStringList() << "No clients";
    QTest::newRow("agent without accounts") << "agent" << false << false << QStringList() << "No clients";
    QTest::newRow("supervisor with a client") << "supervisor" << true << false << QStringList({"Acme"}) << "Client";
    // Accounts dealt to a supervisor bring their clients along, as they do for an agent.
    QTest::newRow("supervisor holding an account of a client not theirs")
        << "supervisor" << false << true << QStringList({"Acme"}) << "Client";
    QTest::newRow("supervisor without clients or accounts")
        << "supervisor" << false << false << QStringList() << "No clients";
}

// In these roles the list holds no "All clients" entry, so an empty list shows the placeholder
// instead.
void TestAccountsScreen::clientFilterSaysNoClientsOnlyWhenThereAreNone()
{
    QFETCH(QString, role);
    QFETCH(bool, assigned);
    QFETCH(bool, holdsAnAccount);
    QFETCH(QStringList, items);
    QFETCH(QString, placeholder);
    Fixture f(role, QStringLiteral("user-1"));
    const qint64 acme = f.addClient(QStringLiteral("Acme"));
    if (assigned) {
        // The assignment needs an acting user, so a root actor is stored before assigning.
        const Actor root{QStringLiteral("root"), QStringLiteral("Root")};
        test::storeActor(f.temp.db(), root);
        test::await(ClientsRepository(f.temp.db()).assignUser(acme, QStringLiteral("user-1"), root));
    }
    auto account = test::accountRow(QStringLiteral("Dela Cruz"));
    account.clientId = acme;
    // Otherwise the account goes to user-2, so it exists but is not this user's.
    account.assignedTo = holdsAnAccount ? QStringLiteral("user-1") : QStringLiteral("user-2");
    test::insertRow(f.temp, account);
    f.show();
    auto* box = f.child<QComboBox>(QStringLiteral("clientFilter"));
    // Draining first makes the comparison see the settled list, not the list before the load.
    test::drainDatabase(f.temp.db());
    QTRY_COMPARE(f.items(QStringLiteral("clientFilter")), items);
    // No item is current, so the placeholder is what shows: "Client", or "No clients" when the
    // list is empty.
    QCOMPARE(box->currentIndex(), -1);
    QCOMPARE(box->placeholderText(), placeholder);
}

// Accounts dealt to an agent while the agent is signed in (on this PC or another) show at once,
// with their client in the filter, though the agent is assigned to no client.
void TestAccountsScreen::anAgentWorksTheAccountsDealtToThem()
{
    Fixture f(QStringLiteral("agent"), QStringLiteral("user-1"));
    const qint64 acme = f.addClient(QStringLiteral("Acme"));
    f.addClient(QStringLiteral("Bolt"));
    f.show();
    test::drainDatabase(f.temp.db());
    // With no accounts dealt yet, the agent sees "No clients", though two clients exist.
    QTRY_COMPARE(f.child<QComboBox>(QStringLiteral("clientFilter"))->placeholderText(), QStringLiteral("No clients"));

    auto mine = test::accountRow(QStringLiteral("Dela Cruz"));
    mine.clientId = acme;
    mine.assignedTo = QStringLiteral("user-1");
    // Both accounts are inserted after the screen is open, as another PC dealing them would.
    test::insertRow(f.temp, mine);
    auto colleagues = test::accountRow(QStringLiteral("Santos"));
    colleagues.clientId = acme;
    colleagues.assignedTo = QStringLiteral("user-2");
    test::insertRow(f.temp, colleagues);

    // Only Acme appears, since an account of it is dealt to user-1. Bolt holds none of the agent's
    // accounts and stays out.
    QTRY_COMPARE(f.items(QStringLiteral("clientFilter")), QStringList({"Acme"}));
    QTRY_VERIFY(f.container.read(accountsProvider).hasValue() && !f.container.read(accountsProvider).isLoading());
    // The colleague's account of the same client is left out; only user-1's account is listed.
    QCOMPARE(test::customerNames(f.container.read(accountsProvider).value()), QStringList({"Dela Cruz"}));
}

void TestAccountsScreen::theNextUserStartsWithCleanFilters()
{
    Fixture f;
    const qint64 acme = f.addClient(QStringLiteral("Acme"));
    f.show();
    QTest::keyClicks(f.child<QLineEdit>(QStringLiteral("search")), QStringLiteral("dela c"));
    f.query().setClient(acme);
    f.query().setDpd(QStringLiteral("30"));
    f.query().setDueOnly(true);
    // Search, client, bucket and due-only make the query differ from a default one.
    QVERIFY(!(f.current() == AccountsQuery{}));

    auto& session = static_cast<test::TestSession&>(f.container.notifier(sessionProvider));
    // Signing out then in as a new user resets the query in the same container, without rebuilding
    // the screen.
    session.signOut();
    session.signIn(QStringLiteral("u2"), QStringLiteral("agent"));

    // The query equals a default-built one, and the search box and chip show it.
    QVERIFY(f.current() == AccountsQuery{});
    QCOMPARE(f.child<QLineEdit>(QStringLiteral("search"))->text(), QString());
    QVERIFY(!f.child<Chip>(QStringLiteral("dueToday"))->isChecked());
}

// QTEST_MAIN creates the application object the widget tests need and runs every private slot in
// declaration order.
QTEST_MAIN(TestAccountsScreen)
#include "tst_accounts_screen.moc"
