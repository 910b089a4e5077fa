/*
 * Tests the cash flow report over a temporary database: yearly sales, expenses by month and
 * category, client rows, payables, funds and liabilities, readable years, and fund and liability
 * deletion. The fixture seeds categories and expenses directly and fixes the repository's clock.
 * CRM rows go in through pullRows. Most tests check hand-counted totals. The last one fills the
 * tables at random and compares each year's report with referenceReport, which reads every live
 * row and adds the figures up in C++. Rows whose ordering is only by total are sorted before
 * comparison, since ties may come back in any order.
 */
#include "core/platform/uuid.h"
#include "data/repositories/cash_flow_repository.h"
#include "support/await_future.h"
#include "support/collections_rows.h"
#include "support/crm_rows.h"
#include "support/temp_database.h"
#include "support/user_rows.h"
#include "tables/crm_contacts_table.h"
#include "tables/crm_invoices_table.h"
#include "tables/crm_payments_table.h"
#include "tables/crm_po_documents_table.h"
#include "tables/expense_categories_table.h"
#include "tables/operational_expenses_table.h"

#include <QHash>
#include <QRandomGenerator>
#include <QTest>

#include <algorithm>
#include <map>

using namespace virav;
using test::await;

namespace {

// The repository's fixed clock. It stamps deletions, and an empty database shows its year as the
// one readable year.
const QDateTime kNow(QDate(2026, 3, 10), QTime(9, 30));

// Noon local time unless an hour is given, so a plain date sits well inside its day under the
// pinned zone.
QDateTime on(int year, int month, int day, int hour = 12)
{
    return QDateTime(QDate(year, month, day), QTime(hour, 0));
}

struct CashFlowFixture {
    test::TempDatabase temp;
    // The acting user must be stored, because adding and deleting funds and liabilities take this
    // actor.
    const Actor actor = test::actorOf(test::storeActor(temp.db(), {QStringLiteral("admin-1"), QStringLiteral("Ada")}));
    CashFlowRepository repository{temp.db(), [] { return kNow; }};

    void category(const QString& uuid, const QString& title, bool deleted = false)
    {
        auto row = ExpenseCategoriesCompanion::insert(uuid, title);
        if (deleted)
            row.deletedAt = std::optional<QDateTime>(kNow);
        test::insertRow(temp, row);
    }
    // Returns the row id, which unreadableAmountsAreListedNotCounted uses to damage that row
    // afterwards.
    qint64 expense(const QDateTime& date, qint64 cents, const std::optional<QString>& category = std::nullopt,
                   bool deleted = false)
    {
        auto row = OperationalExpensesCompanion::insert(platform::newUuid(), date, QStringLiteral("Expense"));
        row.amountCents = cents;
        row.categoryUuid = category;
        if (deleted)
            row.deletedAt = std::optional<QDateTime>(kNow);
        return test::insertRow(temp, row);
    }
};

// The report as the whole-table reading computes it: every live row read, then added up here.
CashFlowReport referenceReport(test::TempDatabase& temp, int year)
{
    // Works only on rows whose deleted_at is null. A row counts for the year when the local date
    // of its own date field falls in that year.
    return temp.run([year](SqlConnection& c) {
        const auto inYear = [year](const QDateTime& when) { return when.date().year() == year; };
        CashFlowReport report;
        const auto payments = c.selectRows<CrmPayment>("SELECT * FROM crm_payments WHERE deleted_at IS NULL");
        for (const CrmPayment& p : payments) {
            if (!inYear(p.paymentDate))
                continue;
            report.salesByMonth[size_t(p.paymentDate.date().month() - 1)] += p.amountCents;
            report.salesCents += p.amountCents;
        }
        // Category titles come only from live categories, so an expense pointing at a deleted or
        // unknown category goes under kNoCategory.
        QHash<QString, QString> categoryTitles;
        for (const ExpenseCategory& category :
             c.selectRows<ExpenseCategory>("SELECT * FROM expense_categories WHERE deleted_at IS NULL"))
            categoryTitles.insert(category.uuid, category.title);
        // Keyed by title, so two categories sharing a title merge into one row. The map also gives
        // title order, which is why the comparison sorts both sides.
        std::map<QString, MonthSums> byTitle;
        for (const OperationalExpense& e :
             c.selectRows<OperationalExpense>("SELECT * FROM operational_expenses WHERE deleted_at IS NULL")) {
            if (!inYear(e.expenseDate))
                continue;
            const size_t month = size_t(e.expenseDate.date().month() - 1);
            report.expensesByMonth[month] += e.amountCents;
            report.expensesCents += e.amountCents;
            const QString title = e.categoryUuid && categoryTitles.contains(*e.categoryUuid)
                                      ? categoryTitles.value(*e.categoryUuid)
                                      : CashFlowRepository::kNoCategory;
            byTitle[title][month] += e.amountCents;
        }
        for (const auto& [title, months] : byTitle)
            report.categoryRows.push_back({title, months});
        QHash<QString, QString> contactNames;
        for (const CrmContact& contact :
             c.selectRows<CrmContact>("SELECT * FROM crm_contacts WHERE deleted_at IS NULL"))
            contactNames.insert(contact.uuid, contact.name);
        // One row per contact uuid that has an invoice in the year. A contact without a live
        // contact row is named kUnknownClient but stays a row of its own.
        std::map<QString, ClientRow> clients;
        for (const CrmInvoice& invoice :
             c.selectRows<CrmInvoice>("SELECT * FROM crm_invoices WHERE deleted_at IS NULL")) {
            if (!inYear(invoice.invoiceDate))
                continue;
            auto found = clients.find(invoice.contactUuid);
            if (found == clients.end()) {
                found =
                    clients
                        .emplace(invoice.contactUuid,
                                 ClientRow{contactNames.value(invoice.contactUuid, CashFlowRepository::kUnknownClient)})
                        .first;
            }
            found->second.invoiceCount += 1;
            found->second.invoicedCents += invoice.totalCents;
        }
        // Payments add to paidCents only for contacts that already have an in-year invoice. A
        // payment from a contact with none still counts in sales but makes no client row.
        for (const CrmPayment& p : payments) {
            const auto found = clients.find(p.contactUuid);
            if (inYear(p.paymentDate) && found != clients.end())
                found->second.paidCents += p.amountCents;
        }
        for (const auto& [uuid, row] : clients)
            report.clientRows.push_back(row);
        // Payables keep id order and only positive balances, so they compare with the report
        // directly without sorting.
        for (const CrmPoDocument& po :
             c.selectRows<CrmPoDocument>("SELECT * FROM crm_po_documents WHERE deleted_at IS NULL ORDER BY id")) {
            if (po.balanceCents > 0) {
                report.payables.push_back({po.poNumber, po.supplierName, po.balanceCents});
                report.payablesCents += po.balanceCents;
            }
        }
        return report;
    });
}

// Rows in an order that does not depend on how ties among equal totals were broken.
template <class Row, class Key>
std::vector<Row> sortedBy(std::vector<Row> rows, Key key)
{
    // Sorts a copy by the given key, so rows tied on the report's own ordering can be compared as
    // sets.
    std::sort(rows.begin(), rows.end(), [&key](const Row& a, const Row& b) { return key(a) < key(b); });
    return rows;
}

QStringList categoryTitles(const CashFlowReport& report)
{
    QStringList titles;
    for (const CategoryRow& row : report.categoryRows)
        titles << row.title;
    return titles;
}

}  // namespace

class TestCashFlowRepository : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void anEmptyYearStillShowsFundsAndLiabilities();
    void expensesByMonthAndCategory();
    void clientsFromInvoicesAndPaymentsByContact();
    void payablesWithABalanceAboveZero();
    void unreadableAmountsAreListedNotCounted();
    void availableYears();
    void deletingAFundOrLiabilitySetsUpdatedAt();
    void databaseSumsMatchTheWholeTableReading();
};

void TestCashFlowRepository::initTestCase()
{
    qputenv("TZ", "Asia/Manila");
}

void TestCashFlowRepository::anEmptyYearStillShowsFundsAndLiabilities()
{
    CashFlowFixture f;
    await(f.repository.addFund(QStringLiteral("BDO Savings"), 150000, f.actor));
    // A negative amount is stored and summed as given: 150000 - 500 = 149500.
    await(f.repository.addFund(QStringLiteral("Petty cash"), -500, f.actor));
    await(f.repository.addLiability(QStringLiteral("IT Dev Payables"), QStringLiteral("Phase 2"), 90000, f.actor));
    // The year has no sales or expenses, yet funds and liabilities are still listed, which shows
    // they are not filtered by year.
    const CashFlowReport report = await(f.repository.report(2026));
    QCOMPARE(report.salesCents, qint64(0));
    QCOMPARE(report.expensesCents, qint64(0));
    QCOMPARE(report.salesByMonth, MonthSums{});
    QCOMPARE(report.expensesByMonth, MonthSums{});
    QVERIFY(report.categoryRows.empty());
    QVERIFY(report.clientRows.empty());
    QVERIFY(report.payables.empty());
    QCOMPARE(report.funds.size(), size_t(2));
    QCOMPARE(report.funds[0].location, QStringLiteral("BDO Savings"));
    QCOMPARE(report.funds[0].comment, std::optional<QString>());
    QCOMPARE(report.fundsCents, qint64(149500));
    QCOMPARE(report.liabilities.size(), size_t(1));
    QCOMPARE(report.liabilities[0].periodYear, std::optional<qint64>());
    QCOMPARE(report.liabilitiesCents, qint64(90000));
    QVERIFY(report.unreadable.empty());
}

void TestCashFlowRepository::expensesByMonthAndCategory()
{
    CashFlowFixture f;
    f.category("fuel-1", "Fuel");
    f.category("fuel-2", "Fuel");
    // A deleted category, so its expense falls under no category.
    f.category("gone", "Rent", true);
    // A category whose title equals the no-category label merges into that same row.
    f.category("odd", "(No category)");
    f.expense(on(2026, 1, 1, 0), 100, QStringLiteral("fuel-1"));
    f.expense(on(2026, 1, 31, 23), 200, QStringLiteral("fuel-2"));
    // The year's last second and its first instant, below, are inside it; the instants just
    // outside the year, further down, are not.
    f.expense(QDateTime(QDate(2026, 12, 31), QTime(23, 59, 59)), 1000, QStringLiteral("gone"));
    f.expense(on(2026, 6, 15), 30);
    f.expense(on(2026, 6, 16), 5, QStringLiteral("odd"));
    // The category uuid matches no row, so this expense goes under no category.
    f.expense(on(2026, 6, 17), 7, QStringLiteral("nowhere"));
    f.expense(on(2026, 6, 18), 999, QStringLiteral("fuel-1"), true);
    f.expense(QDateTime(QDate(2027, 1, 1), QTime(0, 0)), 50000, QStringLiteral("fuel-1"));
    f.expense(QDateTime(QDate(2025, 12, 31), QTime(23, 59, 59)), 70000);
    const CashFlowReport report = await(f.repository.report(2026));
    // 100 + 200 + 1000 + 30 + 5 + 7 = 1342. The deleted expense and the two outside the year are
    // left out.
    QCOMPARE(report.expensesCents, qint64(1342));
    MonthSums months{};
    months[0] = 300;
    months[5] = 42;
    months[11] = 1000;
    QCOMPARE(report.expensesByMonth, months);
    // The no-category row comes first because its total, 30 + 5 + 7 + 1000 = 1042, beats Fuel's
    // 100 + 200 = 300. Categories are ordered by total, largest first.
    QCOMPARE(categoryTitles(report), (QStringList{"(No category)", "Fuel"}));
    MonthSums none{};
    none[5] = 42;
    none[11] = 1000;
    QCOMPARE(report.categoryRows[0].months, none);
    QCOMPARE(report.categoryRows[0].total(), qint64(1042));
    QCOMPARE(report.categoryRows[1].total(), qint64(300));
}

void TestCashFlowRepository::clientsFromInvoicesAndPaymentsByContact()
{
    CashFlowFixture f;
    test::pullRows(f.temp, "crm_contacts",
                   {test::crmContact("acme", "Acme"), test::crmContact("bolt", "Bolt"),
                    test::deletedAt(test::crmContact("gone", "Gone Corp"), kNow)});
    RowMap cancelled = test::crmInvoice("i2", "acme", on(2026, 5, 1), 3000);
    // A cancelled invoice is still counted: the first contact's row below has 2 invoices, 10000 +
    // 3000 = 13000.
    cancelled["status"] = "cancelled";
    test::pullRows(
        f.temp, "crm_invoices",
        {test::crmInvoice("i1", "acme", on(2026, 2, 1), 10000), cancelled,
         test::crmInvoice("old", "bolt", on(2025, 11, 1), 5000), test::crmInvoice("i3", "bolt", on(2026, 3, 1), 20000),
         test::crmInvoice("i4", "gone", on(2026, 3, 2), 1), test::crmInvoice("i5", "stranger", on(2026, 3, 3), 2),
         test::deletedAt(test::crmInvoice("i6", "acme", on(2026, 3, 3), 99999), kNow)});
    test::pullRows(f.temp, "crm_payments",
                   {test::crmPayment("p1", "acme", on(2026, 2, 10), 4000, QStringLiteral("i1")),
                    // Against last year's invoice, paid this year: counts for the contact.
                    test::crmPayment("p2", "bolt", on(2026, 1, 5), 5000, QStringLiteral("old")),
                    test::crmPayment("p3", "bolt", on(2025, 12, 5), 700),
                    test::crmPayment("p4", "nobody", on(2026, 4, 5), 800),
                    test::deletedAt(test::crmPayment("p5", "acme", on(2026, 4, 5), 900), kNow)});
    const CashFlowReport report = await(f.repository.report(2026));
    // Every live in-year payment counts as a sale, whoever made it: 4000 + 5000 + 800 = 9800.
    QCOMPARE(report.salesCents, qint64(9800));
    QCOMPARE(report.salesByMonth[0], qint64(5000));
    QCOMPARE(report.salesByMonth[1], qint64(4000));
    QCOMPARE(report.salesByMonth[3], qint64(800));
    QCOMPARE(report.clientRows.size(), size_t(4));
    // Client rows are ordered by amount invoiced, largest first. The second contact's last-year
    // invoice is left out, but its payment this year still counts as paid.
    QCOMPARE(report.clientRows[0], (ClientRow{"Bolt", 1, 20000, 5000}));
    QCOMPARE(report.clientRows[1], (ClientRow{"Acme", 2, 13000, 4000}));
    // Contacts without a live contact row are each their own "Unknown" row.
    QCOMPARE(report.clientRows[2], (ClientRow{"Unknown", 1, 2, 0}));
    QCOMPARE(report.clientRows[3], (ClientRow{"Unknown", 1, 1, 0}));
}

void TestCashFlowRepository::payablesWithABalanceAboveZero()
{
    CashFlowFixture f;
    test::pullRows(f.temp, "crm_po_documents",
                   {test::crmPoDocument("a", "PO-1", QStringLiteral("Dev Shop"), 1),
                    test::crmPoDocument("b", "PO-2", std::nullopt, 0),
                    test::crmPoDocument("c", "PO-3", std::nullopt, -50),
                    test::crmPoDocument("d", "PO-4", std::nullopt, 250000),
                    test::deletedAt(test::crmPoDocument("e", "PO-5", std::nullopt, 10), kNow)});
    const CashFlowReport report = await(f.repository.report(2026));
    // A balance of 1 is kept; 0, a negative balance and a deleted document are not. An absent
    // supplier stays absent.
    QCOMPARE(report.payables,
             (std::vector<PayableRow>{{"PO-1", QStringLiteral("Dev Shop"), 1}, {"PO-4", std::nullopt, 250000}}));
    QCOMPARE(report.payablesCents, qint64(250001));
}

void TestCashFlowRepository::unreadableAmountsAreListedNotCounted()
{
    CashFlowFixture f;
    test::pullRows(f.temp, "crm_payments",
                   {test::crmPayment("good", "acme", on(2026, 2, 10), 4000),
                    test::crmPayment("bad", "acme", on(2026, 2, 11), 1),
                    test::crmPayment("bad-date", "acme", on(2026, 2, 12), 3),
                    test::crmPayment("other-year", "acme", on(2024, 2, 11), 1)});
    const qint64 expense = f.expense(on(2026, 5, 5), 100);
    await(f.repository.addFund(QStringLiteral("Bank"), 500, f.actor));
    const QString fundUuid = test::allRows<FundAccount>(f.temp).front().uuid;
    // Values that an older build or a damaged file could hold: no numbers.
    f.temp.run([expense](SqlConnection& c) {
        c.execute("UPDATE crm_payments SET amount_cents = 'twelve' WHERE uuid IN (?, ?)",
                  {test::crmUuid(QStringLiteral("bad")), test::crmUuid(QStringLiteral("other-year"))});
        c.execute("UPDATE crm_payments SET payment_date = 'Feb 12' WHERE uuid = ?",
                  {test::crmUuid(QStringLiteral("bad-date"))});
        c.execute("UPDATE operational_expenses SET amount_cents = 12.5 WHERE id = ?", {expense});
        c.execute("UPDATE fund_accounts SET amount_cents = 'n/a'");
    });
    const CashFlowReport report = await(f.repository.report(2026));
    // Only the readable payment is added. The expense and the fund are skipped entirely rather
    // than counted as zero.
    QCOMPARE(report.salesCents, qint64(4000));
    QCOMPARE(report.expensesCents, qint64(0));
    QVERIFY(report.funds.empty());
    const QString expenseUuid = test::rowById<OperationalExpense>(f.temp, expense)->uuid;
    // Each unreadable row is named by table and uuid. The payment with an unreadable date is
    // listed, but the one dated outside the year is not, even though its amount is damaged as
    // well.
    QCOMPARE(report.unreadable,
             (std::vector<UnreadableAmount>{{"crm_payments", test::crmUuid(QStringLiteral("bad"))},
                                            {"crm_payments", test::crmUuid(QStringLiteral("bad-date"))},
                                            {"operational_expenses", expenseUuid},
                                            {"fund_accounts", fundUuid}}));
}

void TestCashFlowRepository::availableYears()
{
    CashFlowFixture f;
    // With no rows at all, the clock's year is still offered.
    QCOMPARE(await(f.repository.availableYears()), std::vector<int>{2026});
    test::pullRows(f.temp, "crm_payments",
                   {test::crmPayment("p1", "acme", on(2023, 6, 1), 1),
                    test::deletedAt(test::crmPayment("p2", "acme", on(2019, 6, 1), 1), kNow),
                    test::crmPayment("p3", "acme", QDateTime(QDate(2021, 12, 31), QTime(23, 59, 59)), 1),
                    test::crmPayment("p4", "acme", QDateTime(QDate(2022, 1, 1), QTime(0, 0)), 1)});
    f.expense(on(2028, 1, 1), 5, std::nullopt, true);
    f.expense(on(2023, 2, 1), 5);
    // Years come newest first and include years known only from deleted rows. A second before
    // midnight and midnight itself give two different years.
    QCOMPARE(await(f.repository.availableYears()), (std::vector<int>{2028, 2026, 2023, 2022, 2021, 2019}));
}

void TestCashFlowRepository::deletingAFundOrLiabilitySetsUpdatedAt()
{
    CashFlowFixture f;
    await(f.repository.addFund(QStringLiteral("Bank"), 500, f.actor));
    await(f.repository.addLiability(QStringLiteral("Loans"), QStringLiteral("Car"), 700, f.actor));
    // Marks both rows as synced with an old update stamp, so the assertions below show the delete
    // changed all three fields.
    f.temp.run([](SqlConnection& c) {
        c.execute("UPDATE fund_accounts SET updated_at = 1, sync_status = 'synced'");
        c.execute("UPDATE liabilities SET updated_at = 1, sync_status = 'synced'");
    });
    const CashFlowReport before = await(f.repository.report(2026));
    // A second repository on the same database whose clock runs two days later, so the delete's
    // stamps differ from the insert time.
    const CashFlowRepository later(f.temp.db(), [] { return kNow.addDays(2); });
    await(later.deleteFund(before.funds.front(), f.actor));
    await(later.deleteLiability(before.liabilities.front(), f.actor));
    const FundAccount fund = test::allRows<FundAccount>(f.temp).front();
    const Liability liability = test::allRows<Liability>(f.temp).front();
    for (const auto& [deleted, updated, status] :
         {std::tuple(fund.deletedAt, fund.updatedAt, fund.syncStatus),
          std::tuple(liability.deletedAt, liability.updatedAt, liability.syncStatus)}) {
        QCOMPARE(deleted, std::optional<QDateTime>(kNow.addDays(2)));
        QCOMPARE(updated, kNow.addDays(2));
        QCOMPARE(status, QStringLiteral("pending"));
    }
    const CashFlowReport after = await(f.repository.report(2026));
    QVERIFY(after.funds.empty());
    QVERIFY(after.liabilities.empty());
    QCOMPARE(after.fundsCents, qint64(0));
    // Deleting an id that has no row throws DatabaseError.
    QVERIFY_THROWS_EXCEPTION(DatabaseError, await(later.deleteFund(FundAccount{.id = 999}, f.actor)));
}

void TestCashFlowRepository::databaseSumsMatchTheWholeTableReading()
{
    CashFlowFixture f;
    // A fixed seed, so every run builds the same tables.
    QRandomGenerator random(20260310);
    // The title Fuel appears twice and the last category is deleted, so both merging and the
    // fallback to no category come into play.
    const QStringList titles{"Fuel", "Rent", "Fuel", "Salaries", "Light"};
    for (int i = 0; i < titles.size(); ++i)
        f.category(QStringLiteral("c%1").arg(i), titles[i], i == 4);
    std::vector<RowMap> contacts, invoices, payments, pos;
    // Names repeat every 5 contacts, so distinct contacts share a name and must still be separate
    // client rows.
    for (int i = 0; i < 8; ++i)
        contacts.push_back(test::crmContact(QStringLiteral("k%1").arg(i), QStringLiteral("Client %1").arg(i % 5)));
    // Spreads dates over 500 days, so rows land across all three years compared below.
    const auto someDay = [&random] {
        const QDateTime start(QDate(2025, 11, 1), QTime(0, 0));
        return start.addSecs(qint64(random.bounded(500 * 86400)));
    };
    for (int i = 0; i < 60; ++i) {
        // Contacts k8 and k9 have no contact row, so they show up as unknown clients.
        const QString contact = QStringLiteral("k%1").arg(random.bounded(10));
        RowMap invoice = test::crmInvoice(QStringLiteral("i%1").arg(i), contact, someDay(), random.bounded(100000));
        if (i % 7 == 0)
            invoice = test::deletedAt(invoice, kNow);
        invoices.push_back(invoice);
        RowMap payment = test::crmPayment(QStringLiteral("p%1").arg(i), contact, someDay(), random.bounded(90000),
                                          QStringLiteral("i%1").arg(random.bounded(60)));
        if (i % 5 == 0)
            payment = test::deletedAt(payment, kNow);
        payments.push_back(payment);
        pos.push_back(test::crmPoDocument(QStringLiteral("po%1").arg(i), QStringLiteral("PO-%1").arg(i), std::nullopt,
                                          random.bounded(3) - 1));
        // Values 5 and 6 leave the expense without a category, and values 0 to 4 name one.
        const int category = random.bounded(7);
        // Amounts run from -1000 up to 48999, so negative expenses are summed as well.
        f.expense(someDay(), random.bounded(50000) - 1000,
                  category < 5 ? std::optional<QString>(QStringLiteral("c%1").arg(category)) : std::nullopt,
                  i % 9 == 0);
    }
    test::pullRows(f.temp, "crm_contacts", contacts);
    test::pullRows(f.temp, "crm_invoices", invoices);
    test::pullRows(f.temp, "crm_payments", payments);
    test::pullRows(f.temp, "crm_po_documents", pos);

    // Both bordering years are checked as well as the main one.
    for (const int year : {2025, 2026, 2027}) {
        const CashFlowReport expected = referenceReport(f.temp, year);
        const CashFlowReport actual = await(f.repository.report(year));
        QCOMPARE(actual.salesCents, expected.salesCents);
        QCOMPARE(actual.expensesCents, expected.expensesCents);
        QCOMPARE(actual.salesByMonth, expected.salesByMonth);
        QCOMPARE(actual.expensesByMonth, expected.expensesByMonth);
        const auto byTitle = [](const CategoryRow& row) { return row.title; };
        QCOMPARE(sortedBy(actual.categoryRows, byTitle), sortedBy(expected.categoryRows, byTitle));
        // The report's own order is by category total, largest first, whatever the ties.
        QVERIFY(std::is_sorted(actual.categoryRows.begin(), actual.categoryRows.end(),
                               [](const auto& a, const auto& b) { return a.total() > b.total(); }));
        const auto byClient = [](const ClientRow& row) {
            return std::tuple(row.name, row.invoiceCount, row.invoicedCents, row.paidCents);
        };
        // All four fields form the key, because names alone repeat across contacts.
        QCOMPARE(sortedBy(actual.clientRows, byClient), sortedBy(expected.clientRows, byClient));
        QVERIFY(std::is_sorted(actual.clientRows.begin(), actual.clientRows.end(),
                               [](const auto& a, const auto& b) { return a.invoicedCents > b.invoicedCents; }));
        QCOMPARE(actual.payables, expected.payables);
        QCOMPARE(actual.payablesCents, expected.payablesCents);
    }
    // Makes sure the random data really produced sales, so the comparisons above were not all of
    // empty reports.
    QVERIFY(referenceReport(f.temp, 2026).salesCents > 0);
}

QTEST_GUILESS_MAIN(TestCashFlowRepository)
#include "tst_cash_flow_repository.moc"
