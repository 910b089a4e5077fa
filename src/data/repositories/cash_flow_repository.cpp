/*
 * Builds a year's cash-flow report and keeps its hand-entered fund accounts and liabilities. The
 * report is put together on one connection inside a single database_.run call. Sales and expenses
 * are summed by local month through one shared months table, clients are ranked by what they were
 * invoiced, open payables and live hand-kept rows are totalled, and records whose amount or date
 * is not an integer are listed rather than summed. Each write first checks the CashFlow section
 * permission, then writes the row and its audit entry in one transaction. The injected clock
 * stamps writes and picks the default year.
 */
#include "data/repositories/cash_flow_repository.h"

#include "core/finance/cents_sum.h"
#include "core/finance/date_window.h"
#include "core/platform/uuid.h"
#include "data/database/app_database.h"
#include "data/repositories/actor_permissions.h"
#include "data/repositories/audit_writer.h"

#include <QHash>

#include <algorithm>
#include <limits>

namespace virav {
namespace {

// Written as the sync status of every row these deletions touch.
const QString kCashFlowPending = QStringLiteral("pending");
// Entity names under which the audit entries of these writes are filed.
const QString kFundEntity = QStringLiteral("fund_account");
const QString kLiabilityEntity = QStringLiteral("liability");

// Each write calls this first, before its transaction is opened.
void requireCashFlow(SqlConnection& c, const Actor& actor, const QString& operation)
{
    ActorPermissions::requireSection(c, actor, Section::CashFlow, operation);
}

// The twelve months of a year as a table of (m, lo, hi), m from 0, bounds in Unix seconds, both
// included: joined on a date column it sorts each record into its local month through the date's
// index.
struct CashFlowYearMonths {
    // "WITH months(m, lo, hi) AS (VALUES (0, ?, ?),…,(11, ?, ?)) ", to be put in front of a SELECT
    // that joins months.
    QString cte;
    // Twenty-four values in placeholder order: the start and end of month 0, then month 1, and so
    // on. The CTE comes first in the SQL text, so a query's own values must be appended after
    // these.
    SqlParams params;

    // Each month's bounds come from DateWindow::month, so they follow the local month rather than
    // fixed 30-day steps.
    explicit CashFlowYearMonths(int year)
    {
        QStringList rows;
        for (int month = 0; month < 12; ++month) {
            const DateWindow window = DateWindow::month(QDate(year, month + 1, 1));
            rows << QStringLiteral("(%1, ?, ?)").arg(month);
            params.push_back(window.startSecs());
            params.push_back(window.endSecs());
        }
        cte = QStringLiteral("WITH months(m, lo, hi) AS (VALUES %1) ").arg(rows.join(u','));
    }
};

// Sales are live payments with an integer amount and an integer date. Records failing the typeof
// checks are left out here and reported by cashFlowUnreadableRecords instead.
MonthSums cashFlowPaymentsByMonth(SqlConnection& c, const CashFlowYearMonths& months)
{
    // Zero-initialised, so a month with no payments produces no row and stays 0; m is always 0 to
    // 11.
    MonthSums sums{};
    c.scanRows(months.cte + QStringLiteral("SELECT months.m, SUM(p.amount_cents) FROM months "
                                           "JOIN crm_payments p ON p.payment_date BETWEEN months.lo AND months.hi "
                                           "WHERE p.deleted_at IS NULL AND typeof(p.amount_cents) = 'integer' "
                                           "AND typeof(p.payment_date) = 'integer' GROUP BY months.m"),
               months.params, [&sums](const RowView& row) { sums[size_t(row.integer(0))] = row.integer(1); });
    return sums;
}

// Expenses summed per month and per category title; one CategoryRow is made per title, in
// first-seen order, before ranking.
void addCashFlowExpenses(SqlConnection& c, const CashFlowYearMonths& months, CashFlowReport& report)
{
    std::vector<CategoryRow> rows;
    QHash<QString, size_t> rowOf;
    // The LEFT JOIN only matches live categories, so an expense whose category is deleted or
    // missing gets the kNoCategory title through COALESCE.
    const QString sql =
        months.cte +
        QStringLiteral("SELECT months.m AS m, COALESCE(c.title, ?) AS title, SUM(e.amount_cents) AS cents FROM months "
                       "JOIN operational_expenses e ON e.expense_date BETWEEN months.lo AND months.hi "
                       "LEFT JOIN expense_categories c ON c.uuid = e.category_uuid AND c.deleted_at IS NULL "
                       "WHERE e.deleted_at IS NULL AND typeof(e.amount_cents) = 'integer' "
                       "AND typeof(e.expense_date) = 'integer' GROUP BY 1, 2");
    SqlParams params = months.params;
    // The COALESCE placeholder comes after the CTE's twenty-four, so kNoCategory is appended last.
    params.push_back(CashFlowRepository::kNoCategory);
    c.forEachRow(sql, params, [&](const ResultRow& row) {
        const size_t month = size_t(row.integer(u"m").value_or(0));
        const QString title = row.text(u"title").value_or(CashFlowRepository::kNoCategory);
        const qint64 cents = row.integer(u"cents").value_or(0);
        // rowOf maps a title to its index in rows, so each title gets one row however many months
        // it has.
        auto found = rowOf.constFind(title);
        if (found == rowOf.cend()) {
            found = rowOf.insert(title, rows.size());
            rows.push_back({title, {}});
        }
        MonthSums& sums = rows[*found].months;
        sums[month] = addCents(sums[month], cents);
        // The same cents also go into the report's monthly totals, so expensesByMonth always
        // equals the sum over all category rows.
        report.expensesByMonth[month] = addCents(report.expensesByMonth[month], cents);
    });
    // Each category is paired with its year total to rank it; the row itself is moved, not copied.
    std::vector<std::pair<qint64, CategoryRow>> ranked;
    for (CategoryRow& row : rows) {
        qint64 total = 0;
        for (const qint64 cents : row.months)
            total = addCents(total, cents);
        ranked.emplace_back(total, std::move(row));
    }
    // Largest total first; equal totals by title, so the order is the same every time.
    std::sort(ranked.begin(), ranked.end(), [](const auto& a, const auto& b) {
        // Example: Fuel 500 and Rent 500 both rank above Post 200, and Fuel comes before Rent.
        return a.first != b.first ? a.first > b.first : a.second.title < b.second.title;
    });
    for (auto& entry : ranked)
        report.categoryRows.push_back(std::move(entry.second));
}

// One ClientRow per contact invoiced within the year. A contact that is deleted or missing gets
// kUnknownClient as its name. Paid cents start at 0 and come from a second query.
void addCashFlowClients(SqlConnection& c, const DateWindow& year, CashFlowReport& report)
{
    QHash<QString, size_t> rowOf;
    std::vector<std::pair<QString, ClientRow>> rows;
    c.forEachRow(
        QStringLiteral("SELECT i.contact_uuid AS contact, COUNT(*) AS invoices, SUM(i.total_cents) AS invoiced, "
                       "(SELECT name FROM crm_contacts k WHERE k.uuid = i.contact_uuid AND k.deleted_at IS NULL) "
                       "AS name FROM crm_invoices i WHERE i.deleted_at IS NULL "
                       "AND i.invoice_date BETWEEN ? AND ? AND typeof(i.total_cents) = 'integer' "
                       "AND typeof(i.invoice_date) = 'integer' GROUP BY i.contact_uuid"),
        {year.startSecs(), year.endSecs()}, [&](const ResultRow& row) {
            const QString contact = row.text(u"contact").value_or(QString());
            // Records where each contact's row sits, so the payment query below can find it.
            rowOf.insert(contact, rows.size());
            rows.emplace_back(contact,
                              ClientRow{row.text(u"name").value_or(CashFlowRepository::kUnknownClient),
                                        row.integer(u"invoices").value_or(0), row.integer(u"invoiced").value_or(0), 0});
        });
    // No invoices means no rows to fill, so the payment query is skipped.
    if (rows.empty())
        return;
    c.forEachRow(QStringLiteral("SELECT contact_uuid AS contact, SUM(amount_cents) AS paid FROM crm_payments "
                                "WHERE deleted_at IS NULL AND payment_date BETWEEN ? AND ? "
                                "AND typeof(amount_cents) = 'integer' AND typeof(payment_date) = 'integer' "
                                "GROUP BY contact_uuid"),
                 {year.startSecs(), year.endSecs()}, [&](const ResultRow& row) {
                     // Payments from a contact that had no invoice in the year match no row and
                     // are dropped.
                     const auto found = rowOf.constFind(row.text(u"contact").value_or(QString()));
                     if (found != rowOf.cend())
                         rows[*found].second.paidCents = row.integer(u"paid").value_or(0);
                 });
    // Largest invoiced first; equal totals by name, then by contact, so the order is stable.
    std::sort(rows.begin(), rows.end(), [](const auto& a, const auto& b) {
        // Example: two rows invoiced 900 each, named Ada and Bea, come out as Ada then Bea; equal
        // names fall back to the contact uuid.
        if (a.second.invoicedCents != b.second.invoicedCents)
            return a.second.invoicedCents > b.second.invoicedCents;
        if (a.second.name != b.second.name)
            return a.second.name < b.second.name;
        return a.first < b.first;
    });
    for (auto& entry : rows)
        report.clientRows.push_back(std::move(entry.second));
}

// Every live purchase order still owing at least one cent, whatever its year, in id order. Their
// sum goes to payablesCents.
void addCashFlowPayables(SqlConnection& c, CashFlowReport& report)
{
    c.forEachRow(QStringLiteral("SELECT po_number, supplier_name, balance_cents FROM crm_po_documents "
                                "WHERE deleted_at IS NULL AND typeof(balance_cents) = 'integer' AND balance_cents >= 1 "
                                "ORDER BY id"),
                 {}, [&report](const ResultRow& row) {
                     PayableRow payable{row.text(u"po_number").value_or(QString()), row.text(u"supplier_name"),
                                        row.integer(u"balance_cents").value_or(0)};
                     report.payablesCents = addCents(report.payablesCents, payable.balanceCents);
                     report.payables.push_back(std::move(payable));
                 });
}

// Reads all live rows of a hand-kept table with an integer amount, in sort_order then id order,
// and adds their amounts to the caller's sum. The table name is put straight into the SQL.
template <class Row>
std::vector<Row> readableHandKeptRows(SqlConnection& c, const QString& table, qint64& sum)
{
    auto rows = c.selectRows<Row>(QStringLiteral("SELECT * FROM %1 WHERE deleted_at IS NULL "
                                                 "AND typeof(amount_cents) = 'integer' ORDER BY sort_order, id")
                                      .arg(table));
    for (const Row& row : rows)
        sum = addCents(sum, row.amountCents);
    return rows;
}

// Live records of the year (or of no readable date) whose amount or date is no number.
std::vector<UnreadableAmount> cashFlowUnreadableRecords(SqlConnection& c, const DateWindow& year)
{
    // A null date column means the table is not limited to the year: every live record whose
    // amount is not an integer is listed.
    struct Source {
        const char* table;
        const char* date;
        const char* amount;
    };
    // Searched in this order, so the result is grouped by table and ordered by id within each
    // table.
    static const Source kSources[] = {
        {"crm_payments", "payment_date", "amount_cents"}, {"operational_expenses", "expense_date", "amount_cents"},
        {"crm_invoices", "invoice_date", "total_cents"},  {"crm_po_documents", nullptr, "balance_cents"},
        {"fund_accounts", nullptr, "amount_cents"},       {"liabilities", nullptr, "amount_cents"},
    };
    std::vector<UnreadableAmount> found;
    for (const Source& source : kSources) {
        const QString table = QString::fromLatin1(source.table);
        const QString amount = QString::fromLatin1(source.amount);
        // The query for dateless sources; the one below replaces it when the source has a date.
        QString sql = QStringLiteral("SELECT uuid FROM %1 WHERE deleted_at IS NULL AND typeof(%2) <> 'integer' "
                                     "ORDER BY id")
                          .arg(table, amount);
        // Empty for dateless sources, whose query has no placeholders.
        SqlParams params;
        if (source.date) {
            // Two searches of the date's index, so that only the year's records are read: a text
            // date sorts after every number, so "date >= ''" finds them all; a real one sorts among
            // the numbers and is checked with the year's records. No record is in both. (One WHERE
            // with the two joined by OR reads the whole table.)
            sql = QStringLiteral("SELECT uuid FROM (SELECT id, uuid FROM %1 WHERE deleted_at IS NULL "
                                 "AND %2 BETWEEN ? AND ? AND (typeof(%3) <> 'integer' OR typeof(%2) <> 'integer') "
                                 "UNION ALL SELECT id, uuid FROM %1 WHERE deleted_at IS NULL AND %2 >= '') "
                                 "ORDER BY id")
                      .arg(table, QString::fromLatin1(source.date), amount);
            params = {year.startSecs(), year.endSecs()};
        }
        c.forEachRow(sql, params, [&](const ResultRow& row) {
            // Each entry names the table and the record's uuid, which is empty when the uuid is
            // NULL.
            found.push_back({table, row.text(u"uuid").value_or(QString())});
        });
    }
    return found;
}

// Years from `from` on that hold a record of the table's date column, one index probe per year.
void collectCashFlowYears(SqlConnection& c, const QString& table, const QString& column, QSet<int>& years)
{
    // The "<= ?" upper bound, bound to the largest qint64, keeps text dates out, since those sort
    // after every number.
    const QString sql = QStringLiteral("SELECT MIN(%2) AS first FROM %1 WHERE %2 > ? AND %2 <= ?").arg(table, column);
    // Starting below every stamp, so the first probe finds the earliest date.
    qint64 after = std::numeric_limits<qint64>::min();
    // Example: dates in three different years take three probes, plus a final probe that finds
    // nothing and ends the loop.
    for (;;) {
        const auto row = c.selectFirst(sql, {after, std::numeric_limits<qint64>::max()});
        const auto first = row ? row->integer(u"first") : std::nullopt;
        if (!first)
            return;
        // The year is the stamp's local year, matching how DateWindow::year bounds it.
        const QDateTime when = QDateTime::fromSecsSinceEpoch(*first);
        if (!when.isValid())
            return;
        const int year = when.date().year();
        years.insert(year);
        const qint64 yearEnd = DateWindow::year(year).endSecs();
        // Stops if the year's end does not move past the last bound, so the loop always advances.
        if (yearEnd <= after)
            return;
        // The next probe starts after this year's last second and so lands in a later year.
        after = yearEnd;
    }
}

}  // namespace

// The clock supplies the stamps of every write and the current year in availableYears.
CashFlowRepository::CashFlowRepository(AppDatabase& database, platform::Clock clock)
    : database_(database),
      clock_(std::move(clock))
{}

const QStringList& CashFlowRepository::readTables()
{
    // crm_contacts and expense_categories are listed as well, because they supply names shown in
    // the report.
    static const QStringList tables{QStringLiteral("crm_payments"),       QStringLiteral("operational_expenses"),
                                    QStringLiteral("expense_categories"), QStringLiteral("crm_invoices"),
                                    QStringLiteral("crm_contacts"),       QStringLiteral("crm_po_documents"),
                                    QStringLiteral("fund_accounts"),      QStringLiteral("liabilities")};
    return tables;
}

QFuture<CashFlowReport> CashFlowRepository::report(int year) const
{
    return database_.run([year](SqlConnection& c) {
        CashFlowReport report;
        // The months table serves the monthly sums; the year window serves clients and unreadable
        // records.
        const CashFlowYearMonths months(year);
        const DateWindow window = DateWindow::year(year);
        report.salesByMonth = cashFlowPaymentsByMonth(c, months);
        for (const qint64 cents : report.salesByMonth)
            report.salesCents = addCents(report.salesCents, cents);
        // Must run before the loop below, which totals the expensesByMonth this call fills.
        addCashFlowExpenses(c, months, report);
        for (const qint64 cents : report.expensesByMonth)
            report.expensesCents = addCents(report.expensesCents, cents);
        addCashFlowClients(c, window, report);
        addCashFlowPayables(c, report);
        report.funds = readableHandKeptRows<FundAccount>(c, QStringLiteral("fund_accounts"), report.fundsCents);
        report.liabilities = readableHandKeptRows<Liability>(c, QStringLiteral("liabilities"), report.liabilitiesCents);
        // Covers the same tables whose unreadable rows the sums above skipped by their typeof
        // checks.
        report.unreadable = cashFlowUnreadableRecords(c, window);
        return report;
    });
}

QFuture<std::vector<int>> CashFlowRepository::availableYears() const
{
    // The current year is read from the clock before the job is queued, and it is always offered
    // even when it has no records.
    return database_.run([currentYear = defaultYear(clock_())](SqlConnection& c) {
        QSet<int> years{currentYear};
        collectCashFlowYears(c, QStringLiteral("crm_payments"), QStringLiteral("payment_date"), years);
        collectCashFlowYears(c, QStringLiteral("operational_expenses"), QStringLiteral("expense_date"), years);
        std::vector<int> list(years.begin(), years.end());
        // Newest year first; the QSet has already merged years found in both tables.
        std::sort(list.begin(), list.end(), std::greater<>());
        return list;
    });
}

QFuture<void> CashFlowRepository::addFund(const QString& location, qint64 amountCents, const Actor& actor) const
{
    // Stamped by the repository's clock, as its deletions are, so a line's times never run backwards.
    return database_.run([location, amountCents, actor, now = clock_()](SqlConnection& c) {
        requireCashFlow(c, actor, QStringLiteral("Adding a fund account"));
        Transaction transaction(c);
        // The new uuid is also the entity id of the audit entry, which ties the two together.
        const QString uuid = platform::newUuid();
        auto row = FundAccountsCompanion::insert(uuid, location);
        row.createdAt = now;
        row.updatedAt = now;
        row.amountCents = amountCents;
        // The comment column is set explicitly to no value.
        row.comment = std::optional<QString>();
        c.insert(row);
        // Written inside the same transaction as the row, so neither is committed without the
        // other.
        AuditWriter::write(c, {QStringLiteral("create"), kFundEntity, uuid,
                               QStringLiteral("Added fund account %1.").arg(AuditWriter::quoted(location)), actor});
        transaction.commit();
    });
}

QFuture<void> CashFlowRepository::addLiability(const QString& groupName, const QString& label, qint64 amountCents,
                                               const Actor& actor) const
{
    return database_.run([groupName, label, amountCents, actor, now = clock_()](SqlConnection& c) {
        requireCashFlow(c, actor, QStringLiteral("Adding a liability"));
        Transaction transaction(c);
        const QString uuid = platform::newUuid();
        auto row = LiabilitiesCompanion::insert(uuid, groupName, label);
        row.createdAt = now;
        row.updatedAt = now;
        row.amountCents = amountCents;
        row.notes = std::optional<QString>();
        // Notes and period year are set explicitly to no value.
        row.periodYear = std::optional<qint64>();
        c.insert(row);
        AuditWriter::write(c, {QStringLiteral("create"), kLiabilityEntity, uuid,
                               QStringLiteral("Added liability %1 under %2.")
                                   .arg(AuditWriter::quoted(label), AuditWriter::quoted(groupName)),
                               actor});
        transaction.commit();
    });
}

QFuture<void> CashFlowRepository::deleteFund(const FundAccount& fund, const Actor& actor) const
{
    return database_.run([fund, actor, now = clock_()](SqlConnection& c) {
        requireCashFlow(c, actor, QStringLiteral("Deleting a fund account"));
        Transaction transaction(c);
        // Only deletedAt, updatedAt and syncStatus are set; the row stays in the table, so its
        // deletion is a stamp.
        FundAccountsCompanion row;
        row.deletedAt = std::optional<QDateTime>(now);
        row.updatedAt = now;
        row.syncStatus = kCashFlowPending;
        // Anything other than one row changed throws before commit, so no audit entry is written
        // for a missing fund.
        if (c.update(row, QStringLiteral("id = ?"), {fund.id}) != 1)
            throw DatabaseError(QStringLiteral("The fund account no longer exists."));
        AuditWriter::write(c,
                           {QStringLiteral("delete"), kFundEntity, fund.uuid,
                            QStringLiteral("Deleted fund account %1.").arg(AuditWriter::quoted(fund.location)), actor});
        transaction.commit();
    });
}

QFuture<void> CashFlowRepository::deleteLiability(const Liability& liability, const Actor& actor) const
{
    // Follows the same steps as deleteFund, applied to the liabilities table.
    return database_.run([liability, actor, now = clock_()](SqlConnection& c) {
        requireCashFlow(c, actor, QStringLiteral("Deleting a liability"));
        Transaction transaction(c);
        LiabilitiesCompanion row;
        row.deletedAt = std::optional<QDateTime>(now);
        row.updatedAt = now;
        row.syncStatus = kCashFlowPending;
        // Throws before the audit entry and commit when the id matches no row.
        if (c.update(row, QStringLiteral("id = ?"), {liability.id}) != 1)
            throw DatabaseError(QStringLiteral("The liability no longer exists."));
        AuditWriter::write(c,
                           {QStringLiteral("delete"), kLiabilityEntity, liability.uuid,
                            QStringLiteral("Deleted liability %1.").arg(AuditWriter::quoted(liability.label)), actor});
        transaction.commit();
    });
}

}  // namespace virav
