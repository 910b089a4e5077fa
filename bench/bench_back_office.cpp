// Times the back office over ten years of records beside a large collections portfolio: the
// dashboard's figures, a cash-flow year, a calendar month (the super administrator's, and an agent's
// beside the same statements run alone), an expenses month with its total, and an expenses search as
// the user types (each keystroke runs the list and the total afresh). Then the
// real screens, offscreen in the application's theme: each opened in a fresh state container (as a
// choice in the sidebar makes it) and timed from its construction until its data is on the widgets
// and painted, beside the reads it made run alone on a bare connection, with the longest time the
// window could not have answered; and a calendar chip hidden and shown again. Prints the figures
// and peak memory.
//
//   bench_back_office [accounts] [activities] [database file]
//
// With VIRAV_BENCH_SCREEN set (say to "dashboard", or "calendar" for its screen and its chip), only
// the screen rows whose names begin with its value run, without the repository figures before them.
//
// Defaults: 200000 accounts, 2000000 activities, a temporary file; then 50,000 expenses, 200,000
// customer payments, 20,000 invoices and 10,000 contacts spread over the last ten years. A file that
// already holds accounts keeps them; the back-office records are added when it has no expense yet.

#include "core/finance/calendar_event.h"
#include "core/platform/local_time_zone.h"
#include "core/platform/uuid.h"
#include "core/providers/clock_provider.h"
#include "core/state/state.h"
#include "data/database/app_database.h"
#include "data/database/performance_indexes.h"
#include "data/repositories/calendar_repository.h"
#include "data/repositories/cash_flow_repository.h"
#include "data/repositories/dashboard_repository.h"
#include "data/repositories/expenses_repository.h"
#include "data/repositories/expenses_seed.h"
#include "features/calendar/calendar_providers.h"
#include "features/calendar/calendar_screen.h"
#include "features/calendar/event_calendar.h"
#include "features/common/app_database_provider.h"
#include "features/common/load_state_view.h"
#include "features/common/pill.h"
#include "features/common/session_provider.h"
#include "features/dashboard/collection_charts.h"
#include "features/dashboard/dashboard_providers.h"
#include "features/dashboard/dashboard_screen.h"
#include "features/finance/cash_flow_providers.h"
#include "features/finance/cash_flow_screen.h"
#include "features/finance/expenses_providers.h"
#include "features/finance/expenses_screen.h"
#include "features/finance/expenses_table.h"
#include "screen_support/application_look.h"
#include "screen_support/bench_session.h"
#include "screen_support/screen_open_timing.h"
#include "support/bench_timing.h"
#include "support/collections_dataset.h"
#include "support/event_waits.h"
#include "support/sql_floor.h"

#include <QApplication>
#include <QLabel>
#include <QRandomGenerator>
#include <QTest>

#include <cstdio>
#include <functional>
#include <memory>

using namespace virav;
using namespace virav::bench;

namespace {

constexpr double kScreenAimMs = 300;
constexpr double kKeystrokeAimMs = 100;
constexpr double kChipAimMs = 50;
constexpr int kScreenOpenings = 5;
// A common desktop window; the screens are measured at it.
constexpr int kWidth = 1280;
constexpr int kHeight = 800;
constexpr int kExpenses = 50000;
constexpr int kPayments = 200000;
constexpr int kInvoices = 20000;
constexpr int kContacts = 10000;
constexpr qint64 kTenYears = qint64(3653) * 86400;

const char* const kExpenseTitles[] = {
    "Fuel for the field van", "Office supplies", "Internet bill", "Electricity", "Team lunch", "Courier",
    "Printer toner",          "Taxi to client"};
const char* const kStages[] = {"new", "contacted", "follow_up", "converted", "lost"};

// The screen rows to run: those whose names begin with VIRAV_BENCH_SCREEN, or all of them.
bool screenWanted(const char* what)
{
    return QByteArray(what).startsWith(qgetenv("VIRAV_BENCH_SCREEN"));
}

bool onlySomeScreens()
{
    return !qEnvironmentVariableIsEmpty("VIRAV_BENCH_SCREEN");
}

void addBackOfficeRecords(SqlConnection& c, qint64 nowSeconds)
{
    QRandomGenerator random(20260310);
    const auto someTime = [&random, nowSeconds] { return nowSeconds - qint64(random.bounded(kTenYears)); };
    Transaction transaction(c);
    ExpensesSeed::seedCategories(c);
    const auto& categories = ExpensesSeed::defaultCategories();
    for (int i = 0; i < kExpenses; ++i) {
        const int category = random.bounded(int(categories.size()) + 1);
        c.execute(QStringLiteral("INSERT INTO operational_expenses (uuid, expense_date, category_uuid, title, "
                                 "description, amount_cents, deleted_at) VALUES (?, ?, ?, ?, ?, ?, ?)"),
                  {platform::newUuid(), someTime(),
                   category < int(categories.size()) ? SqlValue(categories[size_t(category)].uuid) : SqlValue(),
                   QString::fromLatin1(kExpenseTitles[random.bounded(8)]) + QStringLiteral(" %1").arg(i),
                   i % 3 == 0 ? SqlValue() : SqlValue(QStringLiteral("Receipt no. %1").arg(i)),
                   qint64(random.bounded(5000000)), i % 50 == 0 ? SqlValue(nowSeconds) : SqlValue()});
    }
    for (int i = 0; i < kContacts; ++i) {
        c.execute(
            QStringLiteral("INSERT INTO crm_contacts (uuid, name, stage, sync_status) VALUES (?, ?, ?, 'synced')"),
            {QStringLiteral("contact-%1").arg(i), QStringLiteral("Client %1").arg(i),
             QString::fromLatin1(kStages[random.bounded(5)])});
    }
    for (int i = 0; i < kInvoices; ++i) {
        const qint64 invoiced = someTime();
        c.execute(
            QStringLiteral("INSERT INTO crm_invoices (uuid, invoice_number, contact_uuid, invoice_date, due_date, "
                           "status, total_cents, sync_status) VALUES (?, ?, ?, ?, ?, ?, ?, 'synced')"),
            {QStringLiteral("invoice-%1").arg(i), QStringLiteral("INV-%1").arg(i),
             QStringLiteral("contact-%1").arg(random.bounded(kContacts)), invoiced, invoiced + 30 * 86400,
             i % 20 == 0 ? QStringLiteral("cancelled") : QStringLiteral("sent"), qint64(random.bounded(20000000))});
    }
    for (int i = 0; i < kPayments; ++i) {
        c.execute(QStringLiteral("INSERT INTO crm_payments (uuid, invoice_uuid, contact_uuid, payment_date, "
                                 "amount_cents, sync_status) VALUES (?, ?, ?, ?, ?, 'synced')"),
                  {QStringLiteral("payment-%1").arg(i),
                   i % 4 == 0 ? SqlValue() : SqlValue(QStringLiteral("invoice-%1").arg(random.bounded(kInvoices))),
                   QStringLiteral("contact-%1").arg(random.bounded(kContacts)), someTime(),
                   qint64(random.bounded(2000000))});
    }
    for (int i = 0; i < 1000; ++i) {
        c.execute(QStringLiteral("INSERT INTO crm_po_documents (uuid, po_number, contact_uuid, order_date, "
                                 "balance_cents) VALUES (?, ?, 'supplier', ?, ?)"),
                  {QStringLiteral("po-%1").arg(i), QStringLiteral("PO-%1").arg(i), someTime(),
                   qint64(random.bounded(100000)) - 20000});
        c.execute(QStringLiteral("INSERT INTO leads (uuid, name, is_read) VALUES (?, 'Lead', ?)"),
                  {QStringLiteral("lead-%1").arg(i), qint64(i % 2)});
        c.execute(QStringLiteral("INSERT INTO crm_tasks (uuid, contact_uuid, title, completed_at) "
                                 "VALUES (?, 'contact-1', 'Call back', ?)"),
                  {QStringLiteral("task-%1").arg(i), i % 3 == 0 ? SqlValue(someTime()) : SqlValue()});
        const qint64 start = nowSeconds - qint64(random.bounded(120)) * 86400;
        c.execute(QStringLiteral("INSERT INTO leave_requests (uuid, user_uuid, type, start_date, end_date, status) "
                                 "VALUES (?, ?, 'vacation', ?, ?, ?)"),
                  {QStringLiteral("leave-%1").arg(i), QStringLiteral("user-%1").arg(i % 40), start, start + 3 * 86400,
                   i % 2 == 0 ? QStringLiteral("approved") : QStringLiteral("pending")});
    }
    transaction.commit();
}

// The calendar's three months as an agent sees them, beside the same statements run alone on a bare
// connection: the agent's events are their own accounts', a small share of the office's.
void reportAgentCalendar(AppDatabase& db, const CalendarRepository& calendar, const QString& agentUuid,
                         const DateWindow& span)
{
    constexpr int kRuns = 11;
    const Actor agent{agentUuid, QStringLiteral("Agent")};
    const auto [own, all] = runJob(db, [&agentUuid](SqlConnection& c) {
        const auto count = [&c](const QString& where, const SqlParams& params) {
            return c
                .selectFirst(QStringLiteral("SELECT COUNT(*) AS n FROM collection_accounts WHERE ") + where, params)
                ->integer(u"n")
                .value_or(0);
        };
        return std::pair(count(QStringLiteral("deleted_at IS NULL AND assigned_to = ?"), {agentUuid}),
                         count(QStringLiteral("deleted_at IS NULL"), {}));
    });
    std::size_t events = 0;
    const auto read = [&] { events = jobResult(calendar.events(span.start, span.end, agent)).size(); };
    const Stats application = measure(read, kRuns);
    SqlFloor floor(db);
    const Stats bare = floor.floorOf(read, kRuns);
    const QByteArray what = QByteArrayLiteral("calendar month of an agent (") + QByteArray::number(own) + " of " +
                            QByteArray::number(all) + " accounts)";
    printRowWithFloor(what.constData(), application, bare, kScreenAimMs);
    std::printf("  %-52s %9zu\n", "  events of the agent's three months", events);
}

qint64 expenseCount(AppDatabase& db)
{
    return runJob(db, [](SqlConnection& c) {
        return c.selectFirst(QStringLiteral("SELECT COUNT(*) AS n FROM operational_expenses"))
            ->integer(u"n")
            .value_or(0);
    });
}

// Opens the real screens in fresh state containers over the database, as the sidebar does, and
// times each opening until its data is painted, with the longest UI-thread block during it.
class ScreenOpenings {
public:
    ScreenOpenings(AppDatabase& database, QDateTime now) : database_(database), now_(std::move(now)), floor_(database)
    {}

    std::unique_ptr<state::ProviderContainer> container() const
    {
        auto container = std::make_unique<state::ProviderContainer>(
            std::vector<state::Override>{appDatabaseProvider.overrideWithValue(&database_),
                                         sessionProvider.overrideWith([] { return std::make_unique<BenchSession>(); }),
                                         clockProvider.overrideWithValue([now = now_] { return now; })});
        refreshOnDatabaseChanges(*container, database_);
        return container;
    }

    template <class Screen>
    using Shown = std::function<bool(state::ProviderContainer&, Screen&)>;
    using Prepare = std::function<void(state::ProviderContainer&)>;

    // Opens the screen once to warm the caches (recording its reads for the floor), then
    // kScreenOpenings times, and prints its row.
    template <class Screen>
    void report(const ScreenTable& table, const char* what, const Prepare& prepare, const Shown<Screen>& shown)
    {
        if (!screenWanted(what))
            return;
        const auto openOnce = [&] { return open<Screen>(what, prepare, shown); };
        const Stats floor = floor_.floorOf([&] { openOnce(); });
        table.printRow(what, repeatSteps(kScreenOpenings, openOnce), kScreenAimMs, floor);
    }

    ScreenOpenTiming& timing() { return timing_; }

    // Waits until the database worker has done every job queued so far, outside any timing.
    void settle()
    {
        waitForJob(database_.run([](SqlConnection&) {}), "the jobs queued before");
    }

private:
    template <class Screen>
    ScreenStep open(const char* what, const Prepare& prepare, const Shown<Screen>& shown)
    {
        const std::unique_ptr<state::ProviderContainer> container = this->container();
        if (prepare)
            prepare(*container);
        settle();
        const ScreenStep opening = timing_.open<Screen>(
            what, [&](Screen& screen) { return shown(*container, screen); }, *container);
        settle();
        return opening;
    }

    AppDatabase& database_;
    QDateTime now_;
    SqlFloor floor_;
    ScreenOpenTiming timing_{QSize(kWidth, kHeight)};
};

// Hides the follow-ups of the calendar and shows them again, each step timed until the day list
// and the grid show it and the window has painted it.
void reportCalendarChip(ScreenOpenings& openings, const ScreenTable& table)
{
    if (!screenWanted("calendar chip"))
        return;
    const auto container = openings.container();
    auto screen = std::make_unique<CalendarScreen>(*container);
    screen->resize(kWidth, kHeight);
    screen->show();
    waitUntil([&] { return screen->dayState().showing() != LoadStateView::Showing::Loading; }, "the calendar");
    openings.settle();
    // Follow-ups come first in a day's group, so its dots show them whenever the list does.
    const auto showsFollowUps = [&screen] {
        const auto& events = screen->dayEvents();
        return std::any_of(events.begin(), events.end(),
                           [](const CalendarEvent& event) { return event.type == CalendarEventType::kFollowUp; }) &&
               screen->calendar().days().dots(screen->selectedDay()).contains(CalendarEventType::kFollowUp);
    };
    if (!showsFollowUps()) {
        std::printf("  (the selected day holds no follow-up: chip not timed)\n");
        return;
    }
    auto* chip = screen->findChild<Chip*>(CalendarEventType::kFollowUp + QStringLiteral("Chip"));
    const auto step = [&](bool hide) {
        return openings.timing().time(
            "the chip's kinds shown",
            [&]() -> QWidget& {
                QTest::mouseClick(chip, Qt::LeftButton);
                return *screen;
            },
            [&] { return showsFollowUps() != hide; });
    };
    step(true);  // warms the caches
    step(false);
    ScreenSteps steps;
    for (int i = 0; i < kScreenOpenings; ++i) {
        steps.add(step(true));
        steps.add(step(false));
    }
    table.printRow("calendar chip, hide or show a kind", steps, kChipAimMs);
}

void reportScreens(AppDatabase& db, const QDateTime& now, qint64 expensesAll)
{
    ScreenOpenings openings(db, now);
    const ScreenTable table("screen, from construction to data painted", ScreenTable::Floor::Shown);
    openings.report<DashboardScreen>(
        table, "dashboard", nullptr, [](state::ProviderContainer& c, DashboardScreen& screen) {
            return settled(c.read(dashboardDataProvider)) && settled(c.read(chartsDpdProvider)) &&
                   settled(c.read(chartsStatusProvider)) &&
                   screen.loadState().showing() == LoadStateView::Showing::Content && screen.charts().dpdShown() &&
                   screen.charts().statusShown();
        });
    openings.report<CashFlowScreen>(table, "cash flow, this year", nullptr,
                                    [](state::ProviderContainer& c, CashFlowScreen& screen) {
                                        const auto* total = screen.findChild<QLabel*>(QStringLiteral("payablesTotal"));
                                        return settled(c.read(cashFlowReportProvider)) &&
                                               settled(c.read(availableYearsProvider)) && !total->text().isEmpty();
                                    });
    const QDate month(now.date().year(), now.date().month(), 1);
    openings.report<CalendarScreen>(table, "calendar, this month", nullptr,
                                    [month](state::ProviderContainer& c, CalendarScreen& screen) {
                                        return settled(c.read(calendarEventsProvider(month))) &&
                                               screen.dayState().showing() != LoadStateView::Showing::Loading;
                                    });
    reportCalendarChip(openings, table);
    const auto expensesShown = [](state::ProviderContainer& c, ExpensesScreen& screen) {
        const auto& list = c.read(expensesProvider);
        return settled(list) && settled(c.read(expensesTotalProvider)) &&
               size_t(screen.table().model().rowCount()) == list.value().size() &&
               !screen.findChild<QLabel*>(QStringLiteral("entriesLabel"))->text().isEmpty();
    };
    openings.report<ExpensesScreen>(table, "expenses, this month", nullptr, expensesShown);
    const QByteArray all = QByteArrayLiteral("expenses, all (") + QByteArray::number(expensesAll) + " rows)";
    openings.report<ExpensesScreen>(
        table, all.constData(),
        [](state::ProviderContainer& c) { c.notifier(expensesQueryProvider).setRange(std::nullopt, std::nullopt); },
        expensesShown);
}

}  // namespace

int main(int argc, char** argv)
{
    // Local time as the application has it: the system zone read once, not per conversion.
    platform::pinLocalTimeZone();
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    bench::applyApplicationLook(app);
    PortfolioDatabase portfolio(argc, argv);
    AppDatabase& db = portfolio.db();
    const QDateTime now = QDateTime::currentDateTime();
    const Dataset dataset = portfolio.open(now.toSecsSinceEpoch());
    if (expenseCount(db) == 0) {
        const auto adding = SteadyClock::now();
        runJob(db, [seconds = now.toSecsSinceEpoch()](SqlConnection& c) { addBackOfficeRecords(c, seconds); });
        std::printf("added ten years of back-office records in %.1f s\n", secondsSince(adding));
    }
    // No ANALYZE: the application never gathers statistics, and the file may be a portfolio that
    // other benchmarks measure as the application leaves it.
    runJob(db, [](SqlConnection& c) { createPerformanceIndexes(c); });
    // The calendar shows what its viewer may see: the signed-in super administrator sees it all.
    storeBenchUser(db);
    const Actor viewer{benchUserUuid(QStringLiteral("super_admin")), QStringLiteral("Bench super_admin")};
    const platform::Clock clock = [now] { return now; };
    const DashboardRepository dashboard(db, clock);
    const CashFlowRepository cashFlow(db, clock);
    const CalendarRepository calendar(db);
    QTemporaryDir attachments;
    const ExpensesRepository expenses(db, ExpenseAttachmentStore(attachments.path()), clock);
    if (onlySomeScreens()) {
        const ExpensesQuery all = ExpensesQuery::currentMonth(now).withRange(std::nullopt, std::nullopt);
        reportScreens(db, now, qint64(jobResult(expenses.expenses(all)).size()));
        return 0;
    }

    std::printf("\n  %-52s %9s %9s\n", "what the screen waits for", "median ms", "max ms");
    printRow("dashboard figures", measure([&] { waitForJob(dashboard.load()); }), kScreenAimMs);
    printRow("cash-flow report of this year", measure([&] { waitForJob(cashFlow.report(now.date().year())); }),
             kScreenAimMs);
    printRow("cash-flow report of a year ago", measure([&] { waitForJob(cashFlow.report(now.date().year() - 1)); }),
             kScreenAimMs);
    printRow("cash-flow years", measure([&] { waitForJob(cashFlow.availableYears()); }), kScreenAimMs);
    std::size_t events = 0;
    printRow("calendar month (three months of events)", measure([&] {
                 const DateWindow span = calendarSpan(now.date());
                 events = jobResult(calendar.events(span.start, span.end, viewer)).size();
             }),
             kScreenAimMs);
    reportAgentCalendar(db, calendar, dataset.agentUuids.front(), calendarSpan(now.date()));
    const ExpensesQuery month = ExpensesQuery::currentMonth(now);
    printRow("expenses month: list and total", measure([&] {
                 auto list = expenses.expenses(month);
                 auto total = expenses.totalCents(month);
                 waitForJob(list);
                 waitForJob(total);
             }),
             kScreenAimMs);
    const QString typed = QStringLiteral("fuel for");
    std::vector<QString> keystrokes;
    for (qsizetype length = 1; length <= typed.size(); ++length)
        keystrokes.push_back(typed.left(length));
    const auto keystroke = [&expenses](const ExpensesQuery& query) {
        auto list = expenses.expenses(query);
        auto total = expenses.totalCents(query);
        waitForJob(list);
        waitForJob(total);
    };
    printRow("search keystroke, this month",
             measureEach(keystrokes, [&](const QString& text) { keystroke(month.withSearch(text)); }), kKeystrokeAimMs);
    const ExpensesQuery thisYear =
        month.withRange(DateWindow::year(now.date().year()).start, DateWindow::year(now.date().year()).end);
    printRow("search keystroke, this year",
             measureEach(keystrokes, [&](const QString& text) { keystroke(thisYear.withSearch(text)); }),
             kKeystrokeAimMs);
    const ExpensesQuery everything = month.withRange(std::nullopt, std::nullopt);
    printRow("search keystroke, all ten years",
             measureEach(keystrokes, [&](const QString& text) { keystroke(everything.withSearch(text)); }),
             kKeystrokeAimMs);
    std::size_t allExpenses = 0;
    printRow("expenses, all: list and total", measure([&] {
                 auto list = expenses.expenses(everything);
                 auto total = expenses.totalCents(everything);
                 allExpenses = jobResult(list).size();
                 waitForJob(total);
             }),
             kScreenAimMs);
    reportScreens(db, now, qint64(allExpenses));
    std::printf("\n  the calendar month held %zu events\n", events);
    std::printf("peak memory (max RSS): %ld MiB\n", peakMemoryMiB());
    return 0;
}
