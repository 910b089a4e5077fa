/*
 * Qt Test suite that drives the dashboard and calendar screens against a temporary database, with
 * a fixed clock and time zone, a test session and a recording account link. Each test builds a
 * ScreensFixture, writes rows through its helpers or pullDozenCrmRows, then opens a screen with
 * openDashboard or openCalendar, which block until the screen's load state leaves Loading. Checks
 * read back figure texts, chart values, calendar dots, day tiles and accessible texts. QTRY_
 * checks cover updates that reach an open screen only after later database writes are announced.
 * initTestCase sets the zone once before any test so shown dates do not depend on the machine.
 */
#include "app/screen_link_wiring.h"
#include "core/platform/uuid.h"
#include "core/providers/clock_provider.h"
#include "core/state/state.h"
#include "features/calendar/calendar_providers.h"
#include "features/calendar/calendar_screen.h"
#include "features/calendar/event_calendar.h"
#include "features/collections/account/account_detail_dialog.h"
#include "features/common/app_database_provider.h"
#include "features/common/calendar_reading.h"
#include "features/common/load_state_view.h"
#include "features/common/message_bar.h"
#include "features/common/pill.h"
#include "features/common/screen_links.h"
#include "features/common/tile_list.h"
#include "features/dashboard/aging_card.h"
#include "features/dashboard/chart_views.h"
#include "features/dashboard/collection_charts.h"
#include "features/dashboard/dashboard_providers.h"
#include "features/dashboard/dashboard_screen.h"
#include "features/dashboard/figure_label.h"
#include "features/dashboard/key_figure_card.h"
#include "features/dashboard/quick_stats_card.h"
#include "features/dashboard/stage_card.h"
#include "support/collections_rows.h"
#include "support/crm_rows.h"
#include "support/temp_database.h"
#include "support/ui/accessible_events.h"
#include "support/ui/account_dialog_fixture.h"
#include "support/ui/shown_text.h"
#include "support/ui/shown_widget.h"
#include "support/ui/test_session.h"
#include "support/ui/widget_lookup.h"
#include "support/ui_await.h"
#include "tables/field_visits_table.h"
#include "tables/leave_requests_table.h"
#include "tables/operational_expenses_table.h"
#include "tables/payment_arrangements_table.h"

#include <QAbstractItemView>
#include <QAccessible>
#include <QGraphicsScene>
#include <QGraphicsTextItem>
#include <QLabel>
#include <QMap>
#include <QTest>
#include <QTextCharFormat>
#include <QToolButton>

#include <ctime>
#include <memory>
#include <stdexcept>

using namespace virav;

namespace {

// Tuesday, March 10, 2026, 9:30 in Manila.
const QDateTime kNow(QDate(2026, 3, 10), QTime(9, 30));

// Builds a local date-time in the zone set by initTestCase; hour defaults to 9:00 and the year to
// the fixed clock's, so at(3, 12, 17, 30) is 17:30 two days after kNow's day.
QDateTime at(int month, int day, int hour = 9, int minute = 0, int year = 2026)
{
    return QDateTime(QDate(year, month, day), QTime(hour, minute));
}

// A database of its own, a container wired to it as the application's is, a fixed clock and zone,
// and a stand-in for the link that opens an account, which records the ids it was asked for.
struct ScreensFixture {
    // Declared before container, so the database exists when overrides() takes its address and is
    // destroyed only after the container that holds that pointer.
    test::TempDatabase temp;
    // Ids handed to the openAccount link, in call order; tests compare the whole vector, so a
    // repeated open appears twice.
    std::vector<qint64> opened;
    // Built in the initializer list from overrides(), which uses temp and this; both are ready
    // because temp and opened are declared first.
    state::ProviderContainer container;

    // The super administrator is signed in, who sees every account; a test may sign in someone else.
    explicit ScreensFixture(std::vector<state::Override> extra = {}) : container(overrides(std::move(extra)))
    {
        // Connects database change notices to the container, so rows written after a screen opens
        // reach it, as the QTRY_ checks after later inserts expect.
        refreshOnDatabaseChanges(container, temp.db());
        signIn(QStringLiteral("boss"), QStringLiteral("super_admin"));
    }

    void signIn(const QString& uuid, const QString& role)
    {
        // The static_cast is valid only because overrides() replaced sessionProvider with a
        // TestSession; a container built without that override would make it undefined.
        static_cast<test::TestSession&>(container.notifier(sessionProvider)).signIn(uuid, role);
    }

    // Appends the four fixed overrides after whatever the caller passed, so a test can add
    // provider replacements on top of the database, clock, session and links.
    std::vector<state::Override> overrides(std::vector<state::Override> extra)
    {
        ScreenLinks links;
        // Captures this, so the link may only be called while the fixture lives; it records the id
        // instead of opening any dialog.
        links.openAccount = [this](state::ProviderContainer&, QWidget*, qint64 id) { opened.push_back(id); };
        extra.push_back(sessionProvider.overrideWith([] { return std::make_unique<test::TestSession>(); }));
        // Hands out a pointer to temp's database, valid for the fixture's lifetime.
        extra.push_back(appDatabaseProvider.overrideWithValue(&temp.db()));
        // Every read of the clock returns kNow, so "today", "this month" and "days overdue" are
        // computed from one fixed instant.
        extra.push_back(clockProvider.overrideWithValue(platform::Clock([] { return kNow; })));
        extra.push_back(screenLinksProvider.overrideWithValue(links));
        return extra;
    }

    // Inserts an account with the given aging bucket, status and balance, then reads the stored
    // row back by its new id; the dereference assumes the row is found.
    CollectionAccount account(const QString& name, const QString& bucket = QStringLiteral("current"),
                              const QString& status = QStringLiteral("new"), qint64 balanceCents = 0)
    {
        auto row = test::accountRow(name);
        row.dpdBucket = bucket;
        row.status = status;
        row.outstandingCents = balanceCents;
        // Reading the row back yields the stored id and uuid, which tests then pass to visit,
        // arrangement or compare with opened.
        return *test::rowById<CollectionAccount>(temp, test::insertRow(temp, row));
    }
    // Only the next follow-up is set, so the account yields one follow-up event at that time.
    CollectionAccount followUp(const QString& name, const QDateTime& when)
    {
        auto row = test::accountRow(name);
        row.nextFollowUp = std::optional<QDateTime>(when);
        return *test::rowById<CollectionAccount>(temp, test::insertRow(temp, row));
    }
    // A std::nullopt amount gives a promise tile with an empty amount column, as the day-list test
    // expects.
    CollectionAccount promise(const QString& name, const QDateTime& when, std::optional<qint64> cents)
    {
        auto row = test::accountRow(name);
        row.ptpDate = std::optional<QDateTime>(when);
        row.ptpAmountCents = cents;
        return *test::rowById<CollectionAccount>(temp, test::insertRow(temp, row));
    }
    // The account uuid is not checked here; one test passes an id of no account to get a visit
    // that opens nothing.
    void visit(const QString& accountUuid, const QDateTime& when, const QString& area)
    {
        auto row = FieldVisitsCompanion::insert(platform::newUuid(), accountUuid);
        row.scheduledDate = std::optional<QDateTime>(when);
        row.area = std::optional<QString>(area);
        test::insertRow(temp, row);
    }
    void arrangement(const QString& accountUuid, const QDateTime& due, qint64 cents)
    {
        auto row = PaymentArrangementsCompanion::insert(platform::newUuid(), accountUuid);
        row.firstDueDate = std::optional<QDateTime>(due);
        row.amountCents = cents;
        test::insertRow(temp, row);
    }
    // Creates an agent user to own the leave, then an approved vacation leave for that user
    // spanning start to end.
    void leave(const QString& staffName, const QDateTime& start, const QDateTime& end)
    {
        const QString uuid = platform::newUuid();
        test::insertRow(temp, test::userRow(uuid, staffName, QStringLiteral("agent")));
        auto row = LeaveRequestsCompanion::insert(platform::newUuid(), uuid, QStringLiteral("vacation"), start, end);
        row.status = QStringLiteral("approved");
        test::insertRow(temp, row);
    }
    void expense(const QDateTime& when, qint64 cents)
    {
        auto row = OperationalExpensesCompanion::insert(platform::newUuid(), when, QStringLiteral("Fuel"));
        row.amountCents = cents;
        test::insertRow(temp, row);
    }
};

// Dates are shown and compared in one zone, whatever the machine's.
void fixScreensTimeZone()
{
    // Set before any date is built or shown; tzset makes the C library reread TZ, without which
    // local-time conversions would keep the machine's zone.
    qputenv("TZ", "Asia/Manila");
    tzset();
}

// The 1280 by 1400 size leaves room for every card; one test later shrinks the screen to check a
// tight layout.
std::unique_ptr<DashboardScreen> openDashboard(ScreensFixture& f)
{
    auto screen = std::make_unique<DashboardScreen>(f.container);
    screen->resize(1280, 1400);
    screen->show();
    // Waits up to five seconds for Content, Empty or Error; throwing fails the test rather than
    // letting it assert on a screen still loading, and the error test relies on Error ending the
    // wait.
    if (!QTest::qWaitFor([&] { return screen->loadState().showing() != LoadStateView::Showing::Loading; }, 5000))
        throw std::runtime_error("the dashboard never loaded");
    // Lets database work still queued after the first load finish before the caller starts its
    // checks.
    test::drainDatabase(f.temp.db());
    return screen;
}

std::unique_ptr<CalendarScreen> openCalendar(ScreensFixture& f)
{
    // The fixture's writes announce themselves late on a busy machine; a notice arriving after the
    // screen opened would reload a month the test takes as loaded.
    test::drainDatabase(f.temp.db());
    auto screen = std::make_unique<CalendarScreen>(f.container);
    screen->resize(1280, 800);
    screen->show();
    // Waits on the day list's state, where Empty also counts as loaded, as on a day with nothing
    // scheduled.
    if (!QTest::qWaitFor([&] { return screen->dayState().showing() != LoadStateView::Showing::Loading; }, 5000))
        throw std::runtime_error("the calendar never loaded");
    return screen;
}

// Walks the figures in enum order from 0 to FigureCount - 1, assuming the values are contiguous;
// with no records this gives {"0", "₱0.00", "₱0.00", "0"}.
QStringList figureTexts(const DashboardScreen& screen)
{
    QStringList texts;
    for (int figure = 0; figure < DashboardScreen::FigureCount; ++figure)
        texts << screen.figure(DashboardScreen::Figure(figure)).value();
    return texts;
}

// One "code=slice|legend" string per slice, e.g. "30=50%|30 DPD (2)" for two of four accounts in
// the 30 bucket.
QStringList sliceTexts(const std::vector<RingSlice>& slices)
{
    QStringList texts;
    for (const RingSlice& slice : slices)
        texts << slice.code + u'=' + slice.sliceText + u'|' + slice.legendText;
    return texts;
}

// The names drawn under a bar chart's bars, left to right: the toolkit hides a name that would
// touch its neighbour's.
QStringList shownBarNames(const ValueBarChart& chart)
{
    // Pairs of x position and text for visible text items whose text is exactly one of the chart's
    // labels; titles and value texts are left out unless they equal a label.
    std::vector<std::pair<qreal, QString>> shown;
    for (const QGraphicsItem* item : chart.scene()->items()) {
        const auto* text = dynamic_cast<const QGraphicsTextItem*>(item);
        if (text && text->isVisible() && chart.values().labels.contains(text->toPlainText()))
            shown.emplace_back(text->scenePos().x(), text->toPlainText());
    }
    // Pairs compare by x first, so the names come out in left-to-right order.
    std::sort(shown.begin(), shown.end());
    QStringList names;
    for (const auto& [x, name] : shown)
        names << name;
    return names;
}

// The day list as "title|subtitle|amount|chevron" lines.
QStringList tileTexts(const CalendarScreen& screen)
{
    // Each tile must have at least one line, since the subtitle is read from lines.front(); the
    // chevron column is ">" or empty, and leave tiles show none.
    QStringList lines;
    for (const Tile& tile : screen.dayTiles().tiles().rows())
        lines << QStringLiteral("%1|%2|%3|%4")
                     .arg(tile.title, tile.lines.front().text, tile.trailing,
                          tile.chevron ? QStringLiteral(">") : QString());
    return lines;
}

// A dozen customer-relationship rows: four contacts (one of a stage without a label), invoices
// overdue, current, cancelled, undated and paid off, payments in three months (one deleted, one
// without an invoice), leads, tasks and two expenses.
void pullDozenCrmRows(ScreensFixture& f)
{
    using namespace test;
    // Contact stages give the stage card two "new" and one each of "contacted" and "vip", the last
    // of which has no label.
    pullRows(f.temp, QStringLiteral("crm_contacts"),
             {crmContact("c1", "Ana", "new"), crmContact("c2", "Ben", "contacted"), crmContact("c3", "Cy", "new"),
              crmContact("c4", "Di", "vip")});
    RowMap cancelled = crmInvoice("i3", "c3", at(3, 1), 20000, at(2, 1));
    // The status is overwritten before the row is pulled, so this invoice adds nothing to the
    // figures or the aging.
    cancelled["status"] = "cancelled";
    pullRows(f.temp, QStringLiteral("crm_invoices"),
             {crmInvoice("i1", "c1", at(2, 1), 100000, kNow.addDays(-1)),
              crmInvoice("i2", "c2", at(3, 1), 50000, at(3, 20)), cancelled,
              crmInvoice("i4", "c1", kNow.addDays(-99), 40000), crmInvoice("i5", "c3", at(1, 2), 10000, at(2, 1))});
    pullRows(f.temp, QStringLiteral("crm_payments"),
             {crmPayment("p1", "c1", at(3, 5), 30000, QStringLiteral("i1")),
              crmPayment("p2", "c3", at(1, 15), 10000, QStringLiteral("i5")),
              crmPayment("p3", "c2", at(10, 20, 9, 0, 2025), 25000),
              deletedAt(crmPayment("p4", "c2", at(3, 6), 99999, QStringLiteral("i2")), at(3, 7))});
    pullRows(f.temp, QStringLiteral("leads"), {lead("l1", false), lead("l2", false), lead("l3", true)});
    pullRows(f.temp, QStringLiteral("crm_tasks"), {crmTask("t1", false), crmTask("t2", true)});
    // Only this month's expense counts toward "Expenses (MTD)": 150,050 cents shows as ₱1,500.50;
    // the one dated last month is left out.
    f.expense(at(3, 2), 150050);
    f.expense(at(2, 28), 70000);
}

}  // namespace

class TestDashboardCalendarScreens : public QObject {
    Q_OBJECT

private slots:
    // Runs once before the first test, so every fixture and screen sees the same zone.
    void initTestCase() { fixScreensTimeZone(); }

    void dashboardWithoutRecords();
    void dashboardFiguresAndChartsForADozenRows();
    void aSingleBucketFillsTheRing();
    void theChartsCountEveryAccountWhoeverIsSignedIn();
    void everyBucketIsNamedUnderItsBarInTheSmallestWindow();
    void accountsThatOweNothingSaySoInThePortfolio();
    void aNewPaymentExpenseOrAccountShowsWithoutARestart();
    void chartsRedrawnWhileHiddenShowAtOnceOnReturn();
    void refreshComputesEverythingAgain();
    void aFailedDashboardLoadShowsTheError();
    void quickStatsAreReadWithTheirFigures_data();
    void quickStatsAreReadWithTheirFigures();
    void aFigureTooWideForItsCardIsCutWithTheWholeInItsTooltip_data();
    void aFigureTooWideForItsCardIsCutWithTheWholeInItsTooltip();

    void calendarStartsAtTodayWithItsMonth();
    void aDayListsAllItsEventsByTimeAndMarksFour();
    void aScreenReaderHearsEachDaysDateAndEvents();
    void aDaysTooltipShowsNamesAsTyped();
    void leaveShowsOnItsFirstDayOnly();
    void hidingAKindTakesItsDotsAndTilesAway();
    void monthNavigationLoadsTheShownMonth();
    void keyboardMovesTheSelectedDay();
    void aNewPromiseShowsWithoutARestart();
    void aTileOfAnAccountOpensIt();
    void aTileWithoutAnAccountOpensNothing();
    void anAccountNoLongerTheAgentsIsNotOpened();
    void aFailedMonthLoadIsNotAnEmptyDay();
    void theApplicationsLinkOpensTheAccountDialog();
};

// With no rows the dashboard still shows Content with zero figures, not the Empty state.
void TestDashboardCalendarScreens::dashboardWithoutRecords()
{
    ScreensFixture f;
    const auto screen = openDashboard(f);
    QCOMPARE(screen->loadState().showing(), LoadStateView::Showing::Content);
    QCOMPARE(figureTexts(*screen), (QStringList{"0", "₱0.00", "₱0.00", "0"}));
    QCOMPARE(screen->figure(DashboardScreen::ActivePortfolio).label(), QStringLiteral("Active Portfolio"));

    QVERIFY(screen->charts().showsHint());
    QCOMPARE(test::child<QLabel>(*screen, QStringLiteral("chartsHintText"))->text(),
             QStringLiteral("Import a masterlist in Accounts to see collection charts (DPD distribution, portfolio, "
                            "status)."));

    const FillBarValues& aging = screen->aging().values();
    // Five zero buckets with scale 1, so fraction divides by one rather than by zero.
    QCOMPARE(aging.values, (std::vector<qint64>(5, 0)));
    QCOMPARE(aging.scale, qint64(1));
    QCOMPARE(aging.fraction(0), 0.0);

    const BarChartValues& trend = screen->trend().values();
    // Six months ending with kNow's month, oldest first.
    QCOMPARE(trend.labels, (QStringList{"Oct", "Nov", "Dec", "Jan", "Feb", "Mar"}));
    QCOMPARE(trend.series, (std::vector<std::vector<qint64>>{std::vector<qint64>(6, 0)}));
    // The axis top is the largest value raised to at least 1 and times 1.2: 1 × 1.2 here, and
    // 30,000 × 1.2 = 36,000 in the next test.
    QCOMPARE(trend.axisMax, 1.2);
    QCOMPARE(screen->trend().drawnAxisMax(), 1.2);
    QVERIFY(screen->trend().showsEmptyText());
    QCOMPARE(screen->trend().accessibleDescription(),
             QStringLiteral("No payments collected in these six months. Oct: ₱0.00; Nov: ₱0.00; Dec: ₱0.00; "
                            "Jan: ₱0.00; Feb: ₱0.00; Mar: ₱0.00"));

    QVERIFY(screen->stages().showsEmpty());
    QCOMPARE(test::child<QLabel>(*screen, QStringLiteral("stageEmpty"))->text(), QStringLiteral("No accounts yet."));
    QCOMPARE(screen->quickStats().unreadLeads(), QStringLiteral("0"));
    QCOMPARE(screen->quickStats().openTasks(), QStringLiteral("0"));
    QCOMPARE(screen->quickStats().expensesMonth(), QStringLiteral("₱0.00"));
}

void TestDashboardCalendarScreens::dashboardFiguresAndChartsForADozenRows()
{
    ScreensFixture f;
    pullDozenCrmRows(f);
    f.account(QStringLiteral("Acct One"), QStringLiteral("current"), QStringLiteral("new"), 100000);
    f.account(QStringLiteral("Acct Two"), QStringLiteral("30"), QStringLiteral("in_progress"), 200000);
    f.account(QStringLiteral("Acct Three"), QStringLiteral("30"), QStringLiteral("ptp"), 100000);
    f.account(QStringLiteral("Acct Four"), QStringLiteral("180"), QStringLiteral("lost"), 50000);
    const auto screen = openDashboard(f);

    // 70,000 left on the invoice due a day ago, 50,000 not yet due, 40,000 undated from 99 days ago.
    QCOMPARE(figureTexts(*screen), (QStringList{"4", "₱1,600.00", "₱300.00", "1"}));
    // Not yet due in the first bucket, the 70,000 overdue in the second, the 99-day-old 40,000 in
    // the last; the scale is the largest bucket, so bucket 1 reads ₱700.00.
    QCOMPARE(screen->aging().values().values, (std::vector<qint64>{50000, 70000, 0, 0, 40000}));
    QCOMPARE(screen->aging().values().scale, qint64(70000));
    QCOMPARE(screen->aging().amountText(1), QStringLiteral("₱700.00"));

    const BarChartValues& trend = screen->trend().values();
    // October of the year before holds the 25,000 payment without an invoice, January 10,000, this
    // month 30,000; the deleted payment is absent.
    QCOMPARE(trend.series.front(), (std::vector<qint64>{25000, 0, 0, 10000, 0, 30000}));
    QCOMPARE(trend.axisMax, 36000.0);
    QCOMPARE(screen->trend().drawnAxisMax(), 36000.0);
    QVERIFY(screen->trend().accessibleDescription().startsWith(QStringLiteral("Oct: ₱250.00;")));
    QVERIFY(screen->trend().accessibleDescription().contains(QStringLiteral("Mar: ₱300.00")));
    QVERIFY(!screen->trend().showsEmptyText());

    // Shares of four contacts: two "new" are 2/4 = 50%; the unlabelled "vip" stage is shown by its
    // code.
    QCOMPARE(screen->stages().rowTexts(), (QStringList{"New 2 (50%)", "Contacted 1 (25%)", "vip 1 (25%)"}));
    // Counts follow the rows pulled with false: two of the three leads, one of the two tasks.
    QCOMPARE(screen->quickStats().unreadLeads(), QStringLiteral("2"));
    QCOMPARE(screen->quickStats().openTasks(), QStringLiteral("1"));
    QCOMPARE(screen->quickStats().expensesMonth(), QStringLiteral("₱1,500.50"));

    const CollectionCharts& charts = screen->charts();
    // QTRY_ because the collection charts may finish after the main load state that openDashboard
    // waited on.
    QTRY_VERIFY(!charts.showsHint());
    QTRY_VERIFY(charts.statusShown());
    QVERIFY(charts.dpdShown());
    QVERIFY(charts.portfolioShown());
    // Four accounts: one current, two at 30 and one at 180 give 25%, 50% and 25%; buckets without
    // accounts get no slice.
    QCOMPARE(sliceTexts(charts.dpdRing().slices()),
             (QStringList{"current=25%|Current (1)", "30=50%|30 DPD (2)", "180=25%|180 DPD (1)"}));
    QCOMPARE(charts.dpdRing().drawnSliceTexts(), (QStringList{"25%", "50%", "25%"}));
    QCOMPARE(charts.portfolioBars().values().labels, (QStringList{"Cur", "30", "60", "90", "120", "150", "180"}));
    // Balances summed per bucket, all seven buckets listed even when empty: 200,000 + 100,000 =
    // 300,000 at 30, and the axis is 300,000 × 1.2 = 360,000.
    QCOMPARE(charts.portfolioBars().values().series.front(), (std::vector<qint64>{100000, 300000, 0, 0, 0, 0, 50000}));
    QCOMPARE(charts.portfolioBars().drawnAxisMax(), 360000.0);
    QCOMPARE(charts.portfolioBars().barText(1), QStringLiteral("₱3,000.00"));
    QVERIFY(!charts.portfolioBars().showsEmptyText());
    QCOMPARE(sliceTexts(charts.statusRing().slices()),
             (QStringList{"new=1|New", "in_progress=1|In Progress", "ptp=1|Promise to Pay", "lost=1|Lost"}));
    QVERIFY(charts.dpdRing().accessibleDescription().contains(QStringLiteral("30 DPD (2): 50%")));
}

void TestDashboardCalendarScreens::everyBucketIsNamedUnderItsBarInTheSmallestWindow()
{
    ScreensFixture f;
    f.account(QStringLiteral("Acct One"), QStringLiteral("120"), QStringLiteral("new"), 100000);
    f.account(QStringLiteral("Acct Two"), QStringLiteral("180"), QStringLiteral("new"), 50000);
    const auto screen = openDashboard(f);
    // What the smallest window, 960 by 600, leaves beside the sidebar and under the top bar.
    screen->resize(704, 536);
    const ValueBarChart& bars = screen->charts().portfolioBars();
    // QTRY_ waits for the chart to be laid out again at the smaller size before the labels are
    // read.
    QTRY_VERIFY(screen->charts().portfolioShown());
    QTRY_COMPARE(shownBarNames(bars), (QStringList{"Cur", "30", "60", "90", "120", "150", "180"}));
}

void TestDashboardCalendarScreens::aSingleBucketFillsTheRing()
{
    ScreensFixture f;
    // A single account in one bucket fills the ring: 1 of 1 is 100%.
    f.account(QStringLiteral("Only"), QStringLiteral("60"), QStringLiteral("paid"), 1234);
    const auto screen = openDashboard(f);
    QTRY_VERIFY(screen->charts().dpdShown());
    QCOMPARE(sliceTexts(screen->charts().dpdRing().slices()), (QStringList{"60=100%|60 DPD (1)"}));
    QTRY_VERIFY(screen->charts().statusShown());
    QCOMPARE(sliceTexts(screen->charts().statusRing().slices()), (QStringList{"paid=1|Paid"}));
}

// Counts only, of the whole portfolio: an agent with no account of their own, or a manager without
// clients, sees the office's charts rather than the hint to import a masterlist.
void TestDashboardCalendarScreens::theChartsCountEveryAccountWhoeverIsSignedIn()
{
    ScreensFixture f;
    f.account(QStringLiteral("Acct One"), QStringLiteral("30"), QStringLiteral("new"), 100000);
    f.account(QStringLiteral("Acct Two"), QStringLiteral("90"), QStringLiteral("ptp"), 50000);
    // Signed in after construction and before the screen opens, so the charts are built for an
    // agent with no accounts, yet both accounts are still counted.
    f.signIn(QStringLiteral("agent-1"), QStringLiteral("agent"));
    const auto screen = openDashboard(f);
    const CollectionCharts& charts = screen->charts();
    QTRY_VERIFY(charts.dpdShown() && charts.statusShown());
    QCOMPARE(sliceTexts(charts.dpdRing().slices()), (QStringList{"30=50%|30 DPD (1)", "90=50%|90 DPD (1)"}));
    QCOMPARE(sliceTexts(charts.statusRing().slices()), (QStringList{"new=1|New", "ptp=1|Promise to Pay"}));
}

void TestDashboardCalendarScreens::accountsThatOweNothingSaySoInThePortfolio()
{
    ScreensFixture f;
    f.account(QStringLiteral("Settled"), QStringLiteral("current"), QStringLiteral("paid"), 0);
    const auto screen = openDashboard(f);
    QTRY_VERIFY(screen->charts().portfolioShown());
    const ValueBarChart& bars = screen->charts().portfolioBars();
    // A zero balance leaves the bars without values, so they show their empty text while the ring,
    // which counts accounts, is still drawn.
    QVERIFY(bars.showsEmptyText());
    QVERIFY(bars.accessibleDescription().startsWith(QStringLiteral("No outstanding balance. Cur: ₱0.00;")));
    QVERIFY(screen->charts().dpdShown());
}

void TestDashboardCalendarScreens::aNewPaymentExpenseOrAccountShowsWithoutARestart()
{
    ScreensFixture f;
    const auto screen = openDashboard(f);
    QVERIFY(screen->charts().showsHint());

    // Each following QTRY_ waits for the reload set off by that write: 4,200 cents shows as
    // ₱42.00, then 999 as ₱9.99.
    test::pullRows(f.temp, QStringLiteral("crm_payments"), {test::crmPayment("p9", "c1", at(3, 9), 4200)});
    QTRY_COMPARE(screen->figure(DashboardScreen::CollectedMonth).value(), QStringLiteral("₱42.00"));
    f.expense(at(3, 9), 999);
    QTRY_COMPARE(screen->quickStats().expensesMonth(), QStringLiteral("₱9.99"));
    f.account(QStringLiteral("New Account"), QStringLiteral("90"), QStringLiteral("new"), 5000);
    // The first account replaces the import hint with the charts, its bucket filling the ring.
    QTRY_VERIFY(!screen->charts().showsHint());
    QTRY_COMPARE(sliceTexts(screen->charts().dpdRing().slices()), (QStringList{"90=100%|90 DPD (1)"}));
}

void TestDashboardCalendarScreens::chartsRedrawnWhileHiddenShowAtOnceOnReturn()
{
    ScreensFixture f;
    f.account(QStringLiteral("Acct One"), QStringLiteral("30"), QStringLiteral("new"), 100000);
    const auto screen = openDashboard(f);
    const CollectionCharts& charts = screen->charts();
    QTRY_VERIFY(charts.dpdShown() && charts.portfolioShown() && charts.statusShown());

    // Another screen is in front while an account is added.
    screen->hide();
    f.account(QStringLiteral("Acct Two"), QStringLiteral("90"), QStringLiteral("ptp"), 50000);
    // Drained so the charts have recomputed from the new account while still hidden; the slices
    // are checked before the screen is shown again.
    test::drainDatabase(f.temp.db());
    QCOMPARE(sliceTexts(charts.dpdRing().slices()), (QStringList{"30=50%|30 DPD (1)", "90=50%|90 DPD (1)"}));

    // Back in front, the charts show with their new figures before any event is served.
    screen->show();
    // Plain QVERIFY rather than QTRY_: no event is processed after show, so the charts must
    // already be visible with the new data.
    QVERIFY(charts.dpdShown());
    QVERIFY(charts.portfolioShown());
    QVERIFY(charts.statusShown());
    QCOMPARE(sliceTexts(charts.statusRing().slices()), (QStringList{"new=1|New", "ptp=1|Promise to Pay"}));
}

void TestDashboardCalendarScreens::refreshComputesEverythingAgain()
{
    // Builds are counted through stand-ins for the three sources.
    int dataBuilds = 0, dpdBuilds = 0, statusBuilds = 0;
    ScreensFixture f(
        {dashboardDataProvider.overrideWith([&dataBuilds](state::Ref&) {
             ++dataBuilds;
             // Each build returns a ready value carrying its own build count, so the shown figure
             // tells which build is on screen.
             return QtFuture::makeReadyFuture(DashboardData{.totalContacts = dataBuilds});
         }),
         chartsDpdProvider.overrideWith([&dpdBuilds](state::Ref&) {
             ++dpdBuilds;
             // One current-bucket summary whose count is the build number, so the legend reads
             // "Current (2)" after the second build.
             return QtFuture::makeReadyFuture(std::vector<DpdSummary>{{QStringLiteral("current"), dpdBuilds, 100}});
         }),
         chartsStatusProvider.overrideWith([&statusBuilds](state::Ref&) {
             ++statusBuilds;
             // Empty counts, so the status chart shows its "No accounts." state.
             return QtFuture::makeReadyFuture(CodeCounts{});
         })});
    const auto screen = openDashboard(f);
    QCOMPARE(screen->figure(DashboardScreen::TotalAccounts).value(), QStringLiteral("1"));
    // Opening builds each of the three sources exactly once.
    QCOMPARE((std::vector<int>{dataBuilds, dpdBuilds, statusBuilds}), (std::vector<int>{1, 1, 1}));

    QTest::mouseClick(test::child<QToolButton>(*screen, QStringLiteral("refreshButton")), Qt::LeftButton);
    QTRY_COMPARE(screen->figure(DashboardScreen::TotalAccounts).value(), QStringLiteral("2"));
    // Once the figure shows the second build, the two chart sources have been built a second time
    // too: one click rebuilds all three once.
    QCOMPARE((std::vector<int>{dataBuilds, dpdBuilds, statusBuilds}), (std::vector<int>{2, 2, 2}));
    QTRY_COMPARE(screen->charts().dpdRing().slices().front().legendText, QStringLiteral("Current (2)"));
    QVERIFY(screen->charts().statusEmpty());
    QCOMPARE(test::child<QLabel>(*screen, QStringLiteral("statusChartEmpty"))->text(), QStringLiteral("No accounts."));
    QCOMPARE(test::child<QToolButton>(*screen, QStringLiteral("refreshButton"))->toolTip(), QStringLiteral("Refresh"));
}

void TestDashboardCalendarScreens::aFailedDashboardLoadShowsTheError()
{
    ScreensFixture f({dashboardDataProvider.overrideWith([](state::Ref&) {
        // A failed future ends the load in Error, with "Error: " before the exception's text.
        return QtFuture::makeExceptionalFuture<DashboardData>(
            std::make_exception_ptr(std::runtime_error("disk I/O error")));
    })});
    const auto screen = openDashboard(f);
    QCOMPARE(screen->loadState().showing(), LoadStateView::Showing::Error);
    QCOMPARE(screen->loadState().errorText(), QStringLiteral("Error: disk I/O error"));
}

void TestDashboardCalendarScreens::quickStatsAreReadWithTheirFigures_data()
{
    // Each row names a label's object name, the accessible name it must have and the figure it
    // must carry as its description.
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("figure");

    QTest::newRow("unread leads") << "unreadLeads"
                                  << "Unread Leads"
                                  << "3";
    QTest::newRow("open tasks") << "openTasks"
                                << "Open Tasks"
                                << "12";
    QTest::newRow("expenses") << "expensesMonth"
                              << "Expenses (MTD)"
                              << "₱1,500.50";
}

void TestDashboardCalendarScreens::quickStatsAreReadWithTheirFigures()
{
    QFETCH(QString, name);
    QFETCH(QString, caption);
    QFETCH(QString, figure);
    QuickStatsCard card;
    // 150,050 cents is shown as ₱1,500.50, the third row's figure.
    card.showData({.unreadLeads = 3, .openTasks = 12, .expensesMonthCents = 150'050});
    // The label is found by object name; its accessible Name carries the caption and its
    // Description the figure.
    QAccessibleInterface* read = QAccessible::queryAccessibleInterface(test::child<QLabel>(card, name));
    QCOMPARE(read->text(QAccessible::Name), caption);
    QCOMPARE(read->text(QAccessible::Description), figure);
}

void TestDashboardCalendarScreens::aFigureTooWideForItsCardIsCutWithTheWholeInItsTooltip_data()
{
    QTest::addColumn<int>("width");
    QTest::addColumn<bool>("whole");
    // 400 pixels fits the whole figure; 40 is narrower than it in any font, so it must be cut.
    QTest::newRow("a card with room") << 400 << true;
    QTest::newRow("a card narrower than the figure in any type") << 40 << false;
}

void TestDashboardCalendarScreens::aFigureTooWideForItsCardIsCutWithTheWholeInItsTooltip()
{
    QFETCH(int, width);
    QFETCH(bool, whole);
    FigureLabel label;
    label.setFigure(QStringLiteral("\u20B1999,999,999.99"));
    label.show();
    // Height is taken from the size hint so only the width decides whether the figure fits.
    label.resize(width, label.sizeHint().height());
    QCOMPARE(label.text() == label.figure(), whole);
    // A cut figure ends in an ellipsis, while the tooltip and accessible description always carry
    // the whole figure.
    QCOMPARE(label.text().endsWith(QChar(0x2026)), !whole);
    QCOMPARE(label.toolTip(), label.figure());
    QCOMPARE(label.accessibleDescription(), label.figure());
}

void TestDashboardCalendarScreens::calendarStartsAtTodayWithItsMonth()
{
    ScreensFixture f;
    const auto screen = openCalendar(f);
    // The selected day is the clock's date and the focused month is that month's first day.
    QCOMPARE(screen->selectedDay(), kNow.date());
    QCOMPARE(screen->focusedMonth(), QDate(2026, 3, 1));
    QCOMPARE(screen->calendar().selectedDate(), kNow.date());
    QCOMPARE(screen->calendar().firstDayOfWeek(), Qt::Sunday);
    QCOMPARE(screen->calendar().minimumDate(), QDate(2020, 1, 1));
    QCOMPARE(screen->calendar().maximumDate(), QDate(2100, 12, 31));
    QCOMPARE(test::child<QLabel>(*screen, QStringLiteral("dayHeader"))->text(),
             QStringLiteral("Tuesday, Mar 10, 2026"));
    // No rows gives the Empty state with its "Nothing scheduled." text.
    QCOMPARE(screen->dayState().showing(), LoadStateView::Showing::Empty);
    QCOMPARE(test::child<QLabel>(*screen, QStringLiteral("nothingScheduled"))->text(),
             QStringLiteral("Nothing scheduled."));
    QStringList chips;
    for (const QString& kind : CalendarEventType::codes()) {
        // Each event kind has a chip named by its code plus "Chip", all checked at first, in the
        // order of CalendarEventType::codes().
        auto* chip = test::child<Chip>(*screen, kind + QStringLiteral("Chip"));
        QVERIFY(chip->isChecked());
        chips << chip->text();
    }
    QCOMPARE(chips, (QStringList{"Follow-up", "PTP", "Field Visit", "Arrangement", "Leave"}));
}

// An account named like markup must not draw a picture or big red words in the day's tooltip.
void TestDashboardCalendarScreens::aDaysTooltipShowsNamesAsTyped()
{
    ScreensFixture f;
    const QString name =
        QStringLiteral("<img src=\"file:///etc/hostname\"><b><font color=red size=6>PAID IN FULL</font></b>");
    // A follow-up two days after kNow makes that day carry the markup-like name in its text and
    // tooltip.
    f.followUp(name, at(3, 12, 9, 0));
    const auto screen = openCalendar(f);
    const QDate day(2026, 3, 12);
    QTRY_VERIFY(screen->calendar().dayText(day).contains(name));
    const QString shown = test::shownText(screen->calendar().dateTextFormat(day).toolTip());
    // Passes only if the markup characters survive as visible text rather than being taken as
    // tags.
    QVERIFY2(shown.contains(name), qPrintable(shown));
}

// The grid that takes the focus is named, and a day says its date and whether it holds events,
// not its number alone.
void TestDashboardCalendarScreens::aScreenReaderHearsEachDaysDateAndEvents()
{
    ScreensFixture f;
    f.followUp(QStringLiteral("Ana Santos"), at(3, 12, 17, 30));
    f.promise(QStringLiteral("Dan Lim"), at(3, 12, 10, 0), 150000);
    const auto screen = openCalendar(f);
    // Waits for the month's events before reading the grid's accessible tree.
    QTRY_VERIFY(screen->calendar().dayText(QDate(2026, 3, 12)).contains(QStringLiteral("2 events")));
    QAccessibleInterface* grid = QAccessible::queryAccessibleInterface(calendarGrid(screen->calendar()));
    QCOMPARE(grid->role(), QAccessible::Table);
    QCOMPARE(grid->text(QAccessible::Name), QStringLiteral("Month"));
    QCOMPARE(grid->text(QAccessible::Description), QStringLiteral("March 2026"));
    QMap<QString, QString> days;  // name to description
    for (int i = 0; i < grid->childCount(); ++i) {
        if (QAccessibleInterface* day = grid->child(i); day && day->role() == QAccessible::Cell)
            days.insert(day->text(QAccessible::Name), day->text(QAccessible::Description));
    }
    // Six weeks of seven days, including the leading and trailing days of the neighbouring months.
    QCOMPARE(days.size(), 42);
    const QString busy = QStringLiteral("Thursday, Mar 12, 2026; 2 events");
    QVERIFY2(days.contains(busy), qPrintable(days.keys().join(u'|')));
    QVERIFY(days.value(busy).contains(QStringLiteral("Ana Santos")));
    QVERIFY(days.value(busy).contains(QStringLiteral("Dan Lim")));
    QVERIFY(days.contains(QStringLiteral("Friday, Mar 13, 2026; no events")));
    // A day without events has an empty description; only its name says so.
    QCOMPARE(days.value(QStringLiteral("Friday, Mar 13, 2026; no events")), QString());

    // The arrows are read as the day they reach, with its events (10 March is today).
    test::AccessibleEvents told;
    QWidget* cells = calendarGrid(screen->calendar());
    cells->setFocus(Qt::TabFocusReason);
    QTRY_VERIFY(cells->hasFocus());
    QTest::keyClick(cells, Qt::Key_Right);
    // Two Right presses move from today to the busy day two days later.
    QTest::keyClick(cells, Qt::Key_Right);
    QTRY_VERIFY(!told.of(QAccessible::Focus).isEmpty());
    const test::AccessibleEvents::Event reached = told.of(QAccessible::Focus).last();
    QCOMPARE(reached.name, busy);
    QVERIFY(reached.description.contains(QStringLiteral("Dan Lim")));
    // Down moves one week ahead, to a day without events.
    QTest::keyClick(cells, Qt::Key_Down);
    QCOMPARE(told.focusNames().last(), QStringLiteral("Thursday, Mar 19, 2026; no events"));
}

void TestDashboardCalendarScreens::aDayListsAllItsEventsByTimeAndMarksFour()
{
    ScreensFixture f;
    const CollectionAccount ana = f.followUp(QStringLiteral("Ana Santos"), at(3, 12, 17, 30));
    const CollectionAccount ben = f.followUp(QStringLiteral("Ben Reyes"), at(3, 12, 9, 0));
    f.promise(QStringLiteral("Carla Cruz"), at(3, 12, 11, 0), std::nullopt);
    f.promise(QStringLiteral("Dan Lim"), at(3, 12, 10, 0), 150000);
    f.visit(ben.uuid, at(3, 12, 13, 0), QStringLiteral("Makati"));
    // Zero cents, so the arrangement tile shows no amount.
    f.arrangement(ana.uuid, at(3, 12, 8, 0), 0);
    const auto screen = openCalendar(f);

    const QDate day(2026, 3, 12);
    // The dots follow the order the events were gathered in: follow-ups, then promises.
    QCOMPARE(screen->calendar().days().dots(day), (QStringList{"followup", "followup", "ptp", "ptp"}));
    // The day's text counts all six events while the dots stop at four.
    QVERIFY(screen->calendar().dayText(day).contains(QStringLiteral("6 events")));
    QVERIFY(screen->calendar().days().dots(kNow.date()).isEmpty());

    screen->calendar().setSelectedDate(day);
    QCOMPARE(screen->selectedDay(), day);
    QCOMPARE(screen->dayState().showing(), LoadStateView::Showing::Content);
    // Tiles are ordered by time, 8:00 to 17:30; a promise without an amount and the zero
    // arrangement leave the amount column empty, and a visit adds its area after a middle dot.
    QCOMPARE(tileTexts(*screen), (QStringList{"Ana Santos|Arrangement due||>", "Ben Reyes|Follow-up||>",
                                              "Dan Lim|Promise to Pay|₱1,500.00|>", "Carla Cruz|Promise to Pay||>",
                                              "Ben Reyes|Field visit · Makati||>", "Ana Santos|Follow-up||>"}));
    QCOMPARE(test::child<QLabel>(*screen, QStringLiteral("dayHeader"))->text(),
             QStringLiteral("Thursday, Mar 12, 2026"));
}

void TestDashboardCalendarScreens::leaveShowsOnItsFirstDayOnly()
{
    ScreensFixture f;
    // The leave runs three days but marks only its first day.
    f.leave(QStringLiteral("Lea Staff"), at(3, 13, 0, 0), at(3, 16, 0, 0));
    const auto screen = openCalendar(f);
    QCOMPARE(screen->calendar().days().dots(QDate(2026, 3, 13)), QStringList{"leave"});
    QVERIFY(screen->calendar().days().dots(QDate(2026, 3, 14)).isEmpty());
    screen->calendar().setSelectedDate(QDate(2026, 3, 13));
    // A leave tile has no chevron and shows its type after a middle dot.
    QCOMPARE(tileTexts(*screen), QStringList{"Lea Staff|Leave · Vacation||"});
    screen->calendar().setSelectedDate(QDate(2026, 3, 14));
    QCOMPARE(screen->dayState().showing(), LoadStateView::Showing::Empty);
}

void TestDashboardCalendarScreens::hidingAKindTakesItsDotsAndTilesAway()
{
    ScreensFixture f;
    f.leave(QStringLiteral("Lea Staff"), at(3, 10, 0, 0), at(3, 11, 0, 0));
    f.followUp(QStringLiteral("Ana Santos"), at(3, 10, 15, 0));
    const auto screen = openCalendar(f);
    QCOMPARE(screen->calendar().days().dots(kNow.date()), (QStringList{"followup", "leave"}));
    QCOMPARE(screen->dayEvents().size(), std::size_t(2));

    auto* leaveChip = test::child<Chip>(*screen, QStringLiteral("leaveChip"));
    // Unchecking by mouse drops the kind's dots and tiles at once, with no reload awaited.
    QTest::mouseClick(leaveChip, Qt::LeftButton);
    QVERIFY(!leaveChip->isChecked());
    QCOMPARE(screen->calendar().days().dots(kNow.date()), QStringList{"followup"});
    QCOMPARE(tileTexts(*screen), QStringList{"Ana Santos|Follow-up||>"});

    leaveChip->setFocus();
    // Space on the focused chip checks it again and brings back both dots and events.
    QTest::keyClick(leaveChip, Qt::Key_Space);
    QVERIFY(leaveChip->isChecked());
    QCOMPARE(screen->calendar().days().dots(kNow.date()), (QStringList{"followup", "leave"}));
    QCOMPARE(screen->dayEvents().size(), std::size_t(2));
}

void TestDashboardCalendarScreens::monthNavigationLoadsTheShownMonth()
{
    ScreensFixture f;
    f.followUp(QStringLiteral("May Account"), at(5, 4, 10, 0));
    f.followUp(QStringLiteral("April Account"), at(4, 2, 10, 0));
    const auto screen = openCalendar(f);
    // March loads February to April: May is not in its span.
    QCOMPARE(screen->calendar().days().dots(QDate(2026, 4, 2)), QStringList{"followup"});
    QVERIFY(screen->calendar().days().dots(QDate(2026, 5, 4)).isEmpty());

    // The month arrows are pressed as a user finds them: by the names they are read by.
    const auto arrow = [&screen](const QString& name) {
        const auto buttons = screen->calendar().findChildren<QToolButton*>();
        const auto named = std::find_if(buttons.begin(), buttons.end(), [&name](const QToolButton* button) {
            return button->accessibleName() == name;
        });
        return named == buttons.end() ? nullptr : *named;
    };
    QToolButton* next = arrow(QStringLiteral("Next month"));
    QVERIFY(next);
    QVERIFY(!next->icon().isNull());
    // Moving to the next month loads its span, which reaches into May, so QTRY_ waits for that
    // follow-up's dot; the selected day stays put.
    QTest::mouseClick(next, Qt::LeftButton);
    QCOMPARE(screen->focusedMonth(), QDate(2026, 4, 1));
    QTRY_COMPARE(screen->calendar().days().dots(QDate(2026, 5, 4)), QStringList{"followup"});
    QCOMPARE(screen->selectedDay(), kNow.date());

    // A grey day of the next month moves the grid there and lists that day.
    screen->calendar().setSelectedDate(QDate(2026, 5, 4));
    // Selecting a day of the next month moves the grid and the focused month to it.
    QCOMPARE(screen->calendar().monthShown(), 5);
    QCOMPARE(screen->focusedMonth(), QDate(2026, 5, 1));
    QTRY_COMPARE(tileTexts(*screen), QStringList{"May Account|Follow-up||>"});

    // Back in a month seen before, its list is there at once.
    QToolButton* previous = arrow(QStringLiteral("Previous month"));
    QVERIFY(previous);
    QTest::mouseClick(previous, Qt::LeftButton);
    QCOMPARE(screen->focusedMonth(), QDate(2026, 4, 1));
    // The month was loaded before, so its provider already holds data rather than loading again.
    QVERIFY(!f.container.read(calendarEventsProvider(QDate(2026, 4, 1))).isLoading());
}

void TestDashboardCalendarScreens::keyboardMovesTheSelectedDay()
{
    ScreensFixture f;
    f.followUp(QStringLiteral("Next Day"), at(3, 11, 10, 0));
    const auto screen = openCalendar(f);
    auto* grid = screen->calendar().findChild<QAbstractItemView*>();
    QVERIFY(grid);
    grid->setFocus();
    // Right moves the selection one day; the list updates with no wait, since that day's events
    // came with the month.
    QTest::keyClick(grid, Qt::Key_Right);
    QCOMPARE(screen->selectedDay(), QDate(2026, 3, 11));
    QCOMPARE(tileTexts(*screen), QStringList{"Next Day|Follow-up||>"});
}

void TestDashboardCalendarScreens::aNewPromiseShowsWithoutARestart()
{
    ScreensFixture f;
    const auto screen = openCalendar(f);
    QCOMPARE(screen->dayState().showing(), LoadStateView::Showing::Empty);
    // Written after the screen opened; QTRY_ waits for the announced change to reload the day.
    f.promise(QStringLiteral("Late Promise"), at(3, 10, 16, 0), 5000);
    QTRY_COMPARE(tileTexts(*screen), QStringList{"Late Promise|Promise to Pay|₱50.00|>"});
    QCOMPARE(screen->calendar().days().dots(kNow.date()), QStringList{"ptp"});
}

void TestDashboardCalendarScreens::aTileOfAnAccountOpensIt()
{
    ScreensFixture f;
    f.followUp(QStringLiteral("Other"), at(3, 10, 8, 0));
    const CollectionAccount ana = f.followUp(QStringLiteral("Ana Santos"), at(3, 10, 15, 0));
    const auto screen = openCalendar(f);
    const TileListView& tiles = screen->dayTiles();
    // Two tiles ordered by time: the 8:00 one first, so row 1 is the account followed up at 15:00.
    QCOMPARE(tiles.model()->rowCount(), 2);

    const QRect second = tiles.visualRect(tiles.model()->index(1, 0));
    QTest::mouseClick(tiles.viewport(), Qt::LeftButton, {}, second.center());
    // A click at the centre of row 1 calls the link with that account's id.
    QTRY_COMPARE(f.opened, std::vector<qint64>{ana.id});

    // dayTiles() returns a const view, so focus and the current index need a const_cast.
    auto& view = const_cast<TileListView&>(tiles);
    view.setFocus();
    view.setCurrentIndex(view.model()->index(1, 0));
    QTest::keyClick(&view, Qt::Key_Return);
    // Return on the current row opens the same account again; opened now holds it twice.
    QTRY_COMPARE(f.opened, (std::vector<qint64>{ana.id, ana.id}));
}

void TestDashboardCalendarScreens::aTileWithoutAnAccountOpensNothing()
{
    ScreensFixture f;
    f.leave(QStringLiteral("Lea Staff"), at(3, 10, 0, 0), at(3, 10, 0, 0));
    f.visit(QStringLiteral("no-such-account"), at(3, 10, 14, 0), QString());
    const auto screen = openCalendar(f);
    // The visit to no account still shows "Account" with a chevron, but opening it must call
    // nothing.
    QCOMPARE(tileTexts(*screen), (QStringList{"Lea Staff|Leave · Vacation||", "Account|Field visit||>"}));
    screen->openEvent(0);
    screen->openEvent(1);
    // Drained so any lookup started by openEvent has finished before checking that nothing opened
    // and no message appeared.
    test::drainDatabase(f.temp.db());
    QVERIFY(f.opened.empty());
    QVERIFY(screen->messageBar().lastText().isEmpty());
}

// The list was drawn while the account was the agent's; by the time the tile is opened it has
// been dealt to someone else. The engine refuses it and the bar says why; no dialog opens.
void TestDashboardCalendarScreens::anAccountNoLongerTheAgentsIsNotOpened()
{
    ScreensFixture f;
    // Signed in before the screen opens, so only the agent's assigned accounts are listed.
    f.signIn(QStringLiteral("agent-1"), QStringLiteral("agent"));
    auto row = test::accountRow(QStringLiteral("Dealt Away"));
    row.assignedTo = std::optional<QString>(QStringLiteral("agent-1"));
    row.nextFollowUp = std::optional<QDateTime>(at(3, 10, 15, 0));
    test::insertRow(f.temp, row);
    f.followUp(QStringLiteral("Nobody's"), at(3, 10, 16, 0));  // not the agent's: never listed
    const auto screen = openCalendar(f);
    QCOMPARE(tileTexts(*screen), QStringList{"Dealt Away|Follow-up||>"});

    f.temp.run(
        [](SqlConnection& c) { c.execute(QStringLiteral("UPDATE collection_accounts SET assigned_to = 'agent-2'")); });
    screen->openEvent(0);
    QTRY_COMPARE(screen->messageBar().lastText(),
                 QStringLiteral("Error: Opening the account was refused: this account is not among the accounts you "
                                "may work on."));
    // Drained after the refusal so the check on opened covers any late work.
    test::drainDatabase(f.temp.db());
    QVERIFY(f.opened.empty());
}

void TestDashboardCalendarScreens::aFailedMonthLoadIsNotAnEmptyDay()
{
    // Every month fails, so the day list must show Error rather than Empty and no dots are drawn.
    ScreensFixture f({calendarEventsProvider.overrideWith([](state::Ref&, const QDate&) {
        return QtFuture::makeExceptionalFuture<std::vector<CalendarEvent>>(
            std::make_exception_ptr(std::runtime_error("database is locked")));
    })});
    const auto screen = openCalendar(f);
    QCOMPARE(screen->dayState().showing(), LoadStateView::Showing::Error);
    QCOMPARE(screen->dayState().errorText(), QStringLiteral("Error: database is locked"));
    QVERIFY(screen->calendar().days().dots(kNow.date()).isEmpty());
}

void TestDashboardCalendarScreens::theApplicationsLinkOpensTheAccountDialog()
{
    // The account dialog fixture brings its own container and database; the links tested are the
    // application's own, not the recording ones.
    test::AccountDialogFixture f;
    const CollectionAccount account = f.addAccount(QStringLiteral("Linked Account"));
    QWidget host;
    host.show();
    const ScreenLinks links = ScreenLinkWiring::links();
    QVERIFY(ScreenLinks::has(links.openAccount));

    // An id 1000 past the account's matches no row, so no dialog may be left on the host.
    links.openAccount(f.container, &host, account.id + 1000);
    test::drainDatabase(f.temp.db());
    QVERIFY(host.findChildren<AccountDetailDialog*>().isEmpty());

    links.openAccount(f.container, &host, account.id);
    // With a real id a dialog for that account is shown, modal and deleted on close; reject closes
    // it before the host goes.
    AccountDetailDialog* dialog = test::shownChild<AccountDetailDialog>(host);
    QVERIFY(dialog);
    QCOMPARE(dialog->shownAccount().uuid, account.uuid);
    QVERIFY(dialog->isModal());
    QVERIFY(dialog->testAttribute(Qt::WA_DeleteOnClose));
    dialog->reject();
}

// The .moc include is needed because the Q_OBJECT class is declared in this .cpp file.
QTEST_MAIN(TestDashboardCalendarScreens)
#include "tst_dashboard_calendar_screens.moc"
