/*
 * Checks DashboardRepository::load against a temporary database in several ways: empty tables,
 * aging-bucket edges, invoices that are cancelled, paid or deleted, the six-month payment trend
 * and the quick counts, a trend window that crosses a year, and stage counts in the order they are
 * first met. A last randomized test compares load() with referenceDashboard, which recomputes
 * every figure in C++ from the whole tables. DashboardFixture builds a fresh repository for each
 * load with a fixed clock. initTestCase sets TZ to Manila so that local day and month boundaries
 * do not depend on the machine.
 */
#include "core/finance/date_window.h"
#include "core/platform/uuid.h"
#include "data/repositories/dashboard_repository.h"
#include "support/await_future.h"
#include "support/collections_rows.h"
#include "support/crm_rows.h"
#include "support/temp_database.h"
#include "tables/crm_contacts_table.h"
#include "tables/crm_invoices_table.h"
#include "tables/crm_payments_table.h"
#include "tables/operational_expenses_table.h"

#include <QHash>
#include <QRandomGenerator>
#include <QSet>
#include <QTest>

using namespace virav;
using test::await;

namespace {

// Tuesday, 10 March 2026, 09:30 in Manila.
const QDateTime kNow(QDate(2026, 3, 10), QTime(9, 30));

struct DashboardFixture {
    test::TempDatabase temp;

    // A new repository is built on every call with a clock returning `now`, so a test can load the
    // dashboard as of a different date.
    DashboardData load(const QDateTime& now = kNow)
    {
        return await(DashboardRepository(temp.db(), [now] { return now; }).load());
    }
    // Inserts one operational expense. When `deleted` is true it is soft-deleted at kNow, so it
    // must not count.
    void expense(const QDateTime& date, qint64 cents, bool deleted = false)
    {
        auto row = OperationalExpensesCompanion::insert(platform::newUuid(), date, QStringLiteral("Expense"));
        row.amountCents = cents;
        if (deleted)
            row.deletedAt = std::optional<QDateTime>(kNow);
        test::insertRow(temp, row);
    }
};

// The figures as the whole-table reading computes them.
DashboardData referenceDashboard(test::TempDatabase& temp, const QDateTime& now)
{
    // All live contacts, invoices and payments are read first. Every figure is then derived in
    // plain loops, independent of the repository's SQL.
    return temp.run([now](SqlConnection& c) {
        DashboardData data;
        const auto contacts = c.selectRows<CrmContact>("SELECT * FROM crm_contacts WHERE deleted_at IS NULL");
        const auto invoices = c.selectRows<CrmInvoice>("SELECT * FROM crm_invoices WHERE deleted_at IS NULL");
        const auto payments = c.selectRows<CrmPayment>("SELECT * FROM crm_payments WHERE deleted_at IS NULL");
        // Payments are summed per invoice over all dates. A payment with no invoice uuid counts
        // toward the trend only.
        QHash<QString, qint64> paid;
        for (const CrmPayment& p : payments) {
            if (p.invoiceUuid)
                paid[*p.invoiceUuid] += p.amountCents;
        }
        QSet<QString> overdue;
        for (const CrmInvoice& invoice : invoices) {
            if (invoice.status == "cancelled")
                continue;
            // An invoice that is paid in full (0) or overpaid (negative) fails the `< 1` test and
            // adds nothing.
            const qint64 outstanding = invoice.totalCents - paid.value(invoice.uuid);
            if (outstanding < 1)
                continue;
            data.outstandingCents += outstanding;
            // Ages from the due date, or from the invoice date when there is none.
            const qint64 days = AgingBuckets::daysPastDue(invoice.dueDate.value_or(invoice.invoiceDate), now);
            data.aging.add(days, outstanding);
            // Only invoices at least one day past due mark a contact overdue. The set counts each
            // contact once.
            if (days >= 1)
                overdue.insert(invoice.contactUuid);
        }
        data.overdueContacts = overdue.size();
        // Builds six month windows, oldest first (back = 5 down to 0), so the current month ends
        // up last.
        for (int back = 5; back >= 0; --back) {
            const DateWindow window = DateWindow::monthShifted(now.date(), -back);
            MonthCollected month{window.start.date().month(), 0};
            for (const CrmPayment& p : payments) {
                if (window.contains(p.paymentDate))
                    month.cents += p.amountCents;
            }
            data.trend.push_back(month);
        }
        data.collectedMonthCents = data.trend.back().cents;
        // A linear search keeps stages in the order first seen, not sorted.
        for (const CrmContact& contact : contacts) {
            auto found = std::find_if(data.stageCounts.begin(), data.stageCounts.end(),
                                      [&contact](const StageCount& s) { return s.stage == contact.stage; });
            if (found == data.stageCounts.end())
                data.stageCounts.push_back({contact.stage, 1});
            else
                ++found->count;
        }
        data.totalContacts = qint64(contacts.size());
        // COUNT(*) always returns one row, and value_or(0) covers a missing integer.
        data.unreadLeads = c.selectFirst("SELECT COUNT(*) AS n FROM leads WHERE deleted_at IS NULL AND is_read = 0")
                               ->integer(u"n")
                               .value_or(0);
        data.openTasks =
            c.selectFirst("SELECT COUNT(*) AS n FROM crm_tasks WHERE deleted_at IS NULL AND completed_at IS NULL")
                ->integer(u"n")
                .value_or(0);
        // Only expenses inside the current calendar month are summed.
        const DateWindow month = DateWindow::month(now.date());
        for (const OperationalExpense& e :
             c.selectRows<OperationalExpense>("SELECT * FROM operational_expenses WHERE deleted_at IS NULL")) {
            if (month.contains(e.expenseDate))
                data.expensesMonthCents += e.amountCents;
        }
        return data;
    });
}

}  // namespace

class TestDashboardRepository : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void noDataGivesZerosAndSixEmptyMonths();
    void agingEdgesInWholeDays_data();
    void agingEdgesInWholeDays();
    void cancelledAndPaidInvoicesAddNothing();
    void paymentsByMonthAndQuickCounts();
    void trendInJanuaryCrossesTheYear();
    void stagesInTheOrderFirstMet();
    void databaseFiguresMatchTheWholeTableReading();
};

void TestDashboardRepository::initTestCase()
{
    // Set before any test runs, so local dates and month windows are those of Manila.
    qputenv("TZ", "Asia/Manila");
}

void TestDashboardRepository::noDataGivesZerosAndSixEmptyMonths()
{
    DashboardFixture f;
    const DashboardData data = f.load();
    QCOMPARE(data.totalContacts, qint64(0));
    QCOMPARE(data.outstandingCents, qint64(0));
    QVERIFY(data.stageCounts.empty());
    QCOMPARE(data.aging, AgingBuckets{});
    // With kNow in March 2026, the six months run from October 2025 to March 2026, all zero.
    QCOMPARE(data.trend, (std::vector<MonthCollected>{{10, 0}, {11, 0}, {12, 0}, {1, 0}, {2, 0}, {3, 0}}));
    QCOMPARE(data.unreadLeads + data.openTasks + data.expensesMonthCents + data.overdueContacts, qint64(0));
}

void TestDashboardRepository::agingEdgesInWholeDays_data()
{
    QTest::addColumn<qint64>("secondsPastDue");
    QTest::addColumn<int>("bucket");
    QTest::addColumn<bool>("overdue");
    // Seconds per day. The rows below sit on each bucket edge.
    const qint64 day = 86400;
    // Due a minute in the future, or a minute ago, is still day 0: bucket 0 and not overdue.
    QTest::newRow("due later today") << qint64(-60) << 0 << false;
    QTest::newRow("due today, a moment ago") << qint64(60) << 0 << false;
    // A full day late gives day 1, bucket 1 and overdue.
    QTest::newRow("due yesterday, a full day ago") << day << 1 << true;
    // 30, 60 and 90 days stay in buckets 1, 2 and 3, so the upper edges are inclusive; 91 days
    // moves to bucket 4.
    QTest::newRow("exactly 30 days") << 30 * day << 1 << true;
    QTest::newRow("exactly 60 days") << 60 * day << 2 << true;
    QTest::newRow("exactly 90 days") << 90 * day << 3 << true;
    QTest::newRow("91 days") << 91 * day << 4 << true;
}

void TestDashboardRepository::agingEdgesInWholeDays()
{
    QFETCH(qint64, secondsPastDue);
    QFETCH(int, bucket);
    QFETCH(bool, overdue);
    DashboardFixture f;
    // Both invoices have the same age, so their 1000 and 10 land together as 1010 in one bucket.
    // They belong to different contacts, so overdue gives 2.
    test::pullRows(f.temp, "crm_invoices",
                   {test::crmInvoice("due", "acme", kNow.addDays(-200), 1000, kNow.addSecs(-secondsPastDue)),
                    // Without a due date it ages from its invoice date.
                    test::crmInvoice("undated", "bolt", kNow.addSecs(-secondsPastDue), 10)});
    const DashboardData data = f.load();
    std::vector<qint64> expected(5, 0);
    expected[size_t(bucket)] = 1010;
    QCOMPARE(data.aging.values(), expected);
    QCOMPARE(data.outstandingCents, qint64(1010));
    QCOMPARE(data.overdueContacts, qint64(overdue ? 2 : 0));
}

void TestDashboardRepository::cancelledAndPaidInvoicesAddNothing()
{
    DashboardFixture f;
    // Paid gets 3000 + 2000 = 5000 and owes 0; the two-year-old payment still counts. Overpaid
    // gets 6000 and is negative. Part owes 5000 - 1000 = 4000 at 40 days, because p5 is deleted
    // and p6 names no invoice. Part2 owes 100 at 5 days. Total 4100.
    RowMap cancelled = test::crmInvoice("cancelled", "a", kNow.addDays(-100), 5000, kNow.addDays(-100));
    cancelled["status"] = "cancelled";
    test::pullRows(f.temp, "crm_invoices",
                   {cancelled, test::crmInvoice("paid", "b", kNow.addDays(-100), 5000, kNow.addDays(-100)),
                    test::crmInvoice("overpaid", "c", kNow.addDays(-100), 5000, kNow.addDays(-100)),
                    test::crmInvoice("part", "d", kNow.addDays(-100), 5000, kNow.addDays(-40)),
                    test::crmInvoice("part2", "d", kNow.addDays(-100), 100, kNow.addDays(-5)),
                    test::deletedAt(test::crmInvoice("gone", "e", kNow.addDays(-100), 5000), kNow)});
    test::pullRows(f.temp, "crm_payments",
                   {test::crmPayment("p1", "b", kNow.addYears(-2), 3000, QStringLiteral("paid")),
                    test::crmPayment("p2", "b", kNow, 2000, QStringLiteral("paid")),
                    test::crmPayment("p3", "c", kNow, 6000, QStringLiteral("overpaid")),
                    test::crmPayment("p4", "d", kNow, 1000, QStringLiteral("part")),
                    test::deletedAt(test::crmPayment("p5", "d", kNow, 1000, QStringLiteral("part")), kNow),
                    test::crmPayment("p6", "d", kNow, 1000)});
    const DashboardData data = f.load();
    QCOMPARE(data.outstandingCents, qint64(4100));
    QCOMPARE(data.aging.values(), (std::vector<qint64>{0, 100, 4000, 0, 0}));
    // Two overdue invoices of the same contact count it once.
    QCOMPARE(data.overdueContacts, qint64(1));
}

void TestDashboardRepository::paymentsByMonthAndQuickCounts()
{
    DashboardFixture f;
    // March holds 1 + 2 = 3. The April, September and deleted payments fall outside. February 28
    // gives 8, and October 1, the first instant of the window, gives 16.
    test::pullRows(
        f.temp, "crm_payments",
        {test::crmPayment("first", "a", QDateTime(QDate(2026, 3, 1), QTime(0, 0)), 1),
         test::crmPayment("last", "a", QDateTime(QDate(2026, 3, 31), QTime(23, 59, 59)), 2),
         test::crmPayment("next", "a", QDateTime(QDate(2026, 4, 1), QTime(0, 0)), 4),
         test::crmPayment("feb", "a", QDateTime(QDate(2026, 2, 28), QTime(23, 59, 59)), 8),
         test::crmPayment("october", "a", QDateTime(QDate(2025, 10, 1), QTime(0, 0)), 16),
         test::crmPayment("september", "a", QDateTime(QDate(2025, 9, 30), QTime(23, 59, 59)), 32),
         test::deletedAt(test::crmPayment("gone", "a", QDateTime(QDate(2026, 3, 5), QTime(0, 0)), 64), kNow)});
    // Only l1 is both live and unread, so the count is 1.
    test::pullRows(f.temp, "leads",
                   {test::lead("l1", false), test::lead("l2", true), test::deletedAt(test::lead("l3", false), kNow)});
    // t1 and t2 are open. t3 is completed and t4 deleted, so the count is 2.
    test::pullRows(f.temp, "crm_tasks",
                   {test::crmTask("t1", false), test::crmTask("t2", false), test::crmTask("t3", true),
                    test::deletedAt(test::crmTask("t4", false), kNow)});
    // March's 300 + 20 = 320. The April expense and the deleted one are left out.
    f.expense(QDateTime(QDate(2026, 3, 31), QTime(23, 59, 59)), 300);
    f.expense(QDateTime(QDate(2026, 3, 1), QTime(0, 0)), 20);
    f.expense(QDateTime(QDate(2026, 4, 1), QTime(0, 0)), 5000);
    f.expense(QDateTime(QDate(2026, 3, 2), QTime(0, 0)), 7000, true);
    const DashboardData data = f.load();
    QCOMPARE(data.collectedMonthCents, qint64(3));
    QCOMPARE(data.trend, (std::vector<MonthCollected>{{10, 16}, {11, 0}, {12, 0}, {1, 0}, {2, 8}, {3, 3}}));
    QCOMPARE(data.unreadLeads, qint64(1));
    QCOMPARE(data.openTasks, qint64(2));
    QCOMPARE(data.expensesMonthCents, qint64(320));
}

void TestDashboardRepository::trendInJanuaryCrossesTheYear()
{
    DashboardFixture f;
    test::pullRows(f.temp, "crm_payments",
                   {test::crmPayment("aug", "a", QDateTime(QDate(2025, 8, 1), QTime(0, 0)), 5),
                    test::crmPayment("jul", "a", QDateTime(QDate(2025, 7, 31), QTime(23, 59, 59)), 7)});
    // Loaded as of January 2026, the window runs from August 2025. August 1 at midnight counts,
    // while July 31 at 23:59:59 does not.
    const DashboardData data = f.load(QDateTime(QDate(2026, 1, 20), QTime(10, 0)));
    QCOMPARE(data.trend, (std::vector<MonthCollected>{{8, 5}, {9, 0}, {10, 0}, {11, 0}, {12, 0}, {1, 0}}));
}

void TestDashboardRepository::stagesInTheOrderFirstMet()
{
    DashboardFixture f;
    test::pullRows(f.temp, "crm_contacts",
                   {test::crmContact("a", "A", "contacted"), test::crmContact("b", "B", "new"),
                    test::crmContact("c", "C", "contacted"), test::crmContact("d", "D", "vip"),
                    test::deletedAt(test::crmContact("e", "E", "lost"), kNow)});
    const DashboardData data = f.load();
    // "contacted" comes first because it was met first, and counts 2. The deleted "lost" contact
    // appears nowhere.
    QCOMPARE(data.stageCounts, (std::vector<StageCount>{{"contacted", 2}, {"new", 1}, {"vip", 1}}));
    QCOMPARE(data.totalContacts, qint64(4));
}

void TestDashboardRepository::databaseFiguresMatchTheWholeTableReading()
{
    DashboardFixture f;
    // A fixed seed makes the random data the same on every run.
    QRandomGenerator random(7);
    const QStringList stages{"new", "contacted", "follow_up", "converted", "lost"};
    std::vector<RowMap> contacts, invoices, payments;
    // Spans from 300 days before kNow to 100 days after, so both past-due and future dates occur.
    const auto someTime = [&random] { return kNow.addSecs(qint64(random.bounded(400 * 86400)) - 300 * 86400); };
    for (int i = 0; i < 40; ++i) {
        RowMap contact = test::crmContact(QStringLiteral("k%1").arg(i), "Client", stages[random.bounded(5)]);
        // The modulo rules mix soft-deleted rows, cancelled invoices, invoices without due dates,
        // and payments with and without an invoice, so every branch of the reference is reached.
        contacts.push_back(i % 6 == 0 ? test::deletedAt(contact, kNow) : contact);
        const QDateTime invoiced = someTime();
        RowMap invoice = test::crmInvoice(QStringLiteral("i%1").arg(i), QStringLiteral("k%1").arg(random.bounded(12)),
                                          invoiced, random.bounded(20000),
                                          i % 3 == 0 ? std::nullopt : std::optional<QDateTime>(invoiced.addDays(30)));
        if (i % 8 == 0)
            invoice["status"] = "cancelled";
        invoices.push_back(i % 11 == 0 ? test::deletedAt(invoice, kNow) : invoice);
        for (int j = 0; j < 2; ++j) {
            RowMap payment = test::crmPayment(
                QStringLiteral("p%1-%2").arg(i).arg(j), "k1", someTime(), random.bounded(9000),
                j == 0 ? std::optional<QString>(QStringLiteral("i%1").arg(random.bounded(40))) : std::nullopt);
            payments.push_back(i % 5 == 0 ? test::deletedAt(payment, kNow) : payment);
        }
        f.expense(someTime(), random.bounded(5000), i % 4 == 0);
    }
    test::pullRows(f.temp, "crm_contacts", contacts);
    test::pullRows(f.temp, "crm_invoices", invoices);
    test::pullRows(f.temp, "crm_payments", payments);
    const DashboardData actual = f.load();
    QCOMPARE(actual, referenceDashboard(f.temp, kNow));
    // These guards ensure the random data really produced outstanding and overdue amounts, so the
    // equality above is not met trivially by zeros.
    QVERIFY(actual.outstandingCents > 0);
    QVERIFY(actual.overdueContacts > 0);
}

QTEST_GUILESS_MAIN(TestDashboardRepository)
#include "tst_dashboard_repository.moc"
