// Times the back office over ten years of records beside a large collections portfolio: the
// dashboard's figures, a cash-flow year, a calendar month, an expenses month with its total, and an
// expenses search as the user types (each keystroke runs the list and the total afresh). Prints the
// figures and peak memory.
//
//   bench_back_office [accounts] [activities] [database file]
//
// Defaults: 200000 accounts, 2000000 activities, a temporary file; then 50,000 expenses, 200,000
// customer payments, 20,000 invoices and 10,000 contacts spread over the last ten years. A file that
// already holds accounts keeps them; the back-office records are added when it has no expense yet.

#include "core/finance/calendar_event.h"
#include "core/platform/uuid.h"
#include "data/database/app_database.h"
#include "data/database/performance_indexes.h"
#include "data/repositories/calendar_repository.h"
#include "data/repositories/cash_flow_repository.h"
#include "data/repositories/dashboard_repository.h"
#include "data/repositories/expenses_repository.h"
#include "data/repositories/expenses_seed.h"
#include "support/bench_timing.h"
#include "support/collections_dataset.h"
#include "support/event_waits.h"

#include <QCoreApplication>
#include <QRandomGenerator>

#include <cstdio>

using namespace virav;
using namespace virav::bench;

namespace {

constexpr double kScreenAimMs = 300;
constexpr double kKeystrokeAimMs = 100;
constexpr int kExpenses = 50000;
constexpr int kPayments = 200000;
constexpr int kInvoices = 20000;
constexpr int kContacts = 10000;
constexpr qint64 kTenYears = qint64(3653) * 86400;

const char* const kExpenseTitles[] = {
    "Fuel for the field van", "Office supplies", "Internet bill", "Electricity", "Team lunch", "Courier",
    "Printer toner",          "Taxi to client"};
const char* const kStages[] = {"new", "contacted", "follow_up", "converted", "lost"};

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

qint64 expenseCount(AppDatabase& db)
{
    return runJob(db, [](SqlConnection& c) {
        return c.selectFirst(QStringLiteral("SELECT COUNT(*) AS n FROM operational_expenses"))
            ->integer(u"n")
            .value_or(0);
    });
}

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    PortfolioDatabase portfolio(argc, argv);
    AppDatabase& db = portfolio.db();
    const QDateTime now = QDateTime::currentDateTime();
    portfolio.open(now.toSecsSinceEpoch());
    if (expenseCount(db) == 0) {
        const auto adding = SteadyClock::now();
        runJob(db, [seconds = now.toSecsSinceEpoch()](SqlConnection& c) { addBackOfficeRecords(c, seconds); });
        std::printf("added ten years of back-office records in %.1f s\n", secondsSince(adding));
    }
    // No ANALYZE: the application never gathers statistics, and the file may be a portfolio that
    // other benchmarks measure as the application leaves it.
    runJob(db, [](SqlConnection& c) { createPerformanceIndexes(c); });
    const platform::Clock clock = [now] { return now; };
    const DashboardRepository dashboard(db, clock);
    const CashFlowRepository cashFlow(db, clock);
    const CalendarRepository calendar(db);
    QTemporaryDir attachments;
    const ExpensesRepository expenses(db, ExpenseAttachmentStore(attachments.path()), clock);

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
                 events = jobResult(calendar.events(span.start, span.end)).size();
             }),
             kScreenAimMs);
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
    std::printf("\n  the calendar month held %zu events\n", events);
    std::printf("peak memory (max RSS): %ld MiB\n", peakMemoryMiB());
    return 0;
}
