#include "data/repositories/dashboard_repository.h"

#include "core/finance/cents_sum.h"
#include "core/finance/date_window.h"
#include "data/database/app_database.h"

#include <QSet>

namespace virav {
namespace {

qint64 dashboardCount(SqlConnection& c, const QString& sql, const SqlParams& params = {})
{
    const auto row = c.selectFirst(sql, params);
    return row ? row->integer(u"n").value_or(0) : 0;
}

// Outstanding amounts of the counted invoices (not cancelled, owing at least a centavo after every
// live payment against them, whatever its date) by whole days past due, and the contacts owing on
// at least one invoice a day or more overdue.
void addDashboardInvoiceFigures(SqlConnection& c, const QDateTime& now, DashboardData& data)
{
    // The live payments are summed per invoice in one pass over the payments' invoice index, read
    // in its order, and joined to the live invoices: cheaper than a search of that index for every
    // invoice. The owing invoices come back with their whole days past due (SQLite's integer
    // division truncates toward zero, as the aging rule does for both signs).
    QSet<QString> overdue;
    c.scanRows(QStringLiteral("SELECT contact_uuid, days, owed FROM (SELECT i.contact_uuid, "
                              "(? - COALESCE(i.due_date, i.invoice_date)) / 86400 AS days, "
                              "i.total_cents - COALESCE(p.paid, 0) AS owed FROM crm_invoices i "
                              "LEFT JOIN (SELECT invoice_uuid, SUM(amount_cents) AS paid FROM crm_payments "
                              "WHERE invoice_uuid IS NOT NULL AND deleted_at IS NULL GROUP BY invoice_uuid) p "
                              "ON p.invoice_uuid = i.uuid "
                              "WHERE i.deleted_at IS NULL AND i.status <> 'cancelled') WHERE owed >= 1"),
               {qint64(now.toSecsSinceEpoch())}, [&](const RowView& row) {
                   const qint64 days = row.integer(1);
                   const qint64 owed = row.integer(2);
                   data.aging.add(days, owed);
                   data.outstandingCents = addCents(data.outstandingCents, owed);
                   if (days >= 1) {
                       const QByteArrayView contact = row.utf8(0);
                       overdue.insert(QString::fromUtf8(contact.data(), contact.size()));
                   }
               });
    data.overdueContacts = overdue.size();
}

// The six trend months, oldest first; the last is the current month.
void addDashboardPaymentMonths(SqlConnection& c, const QDateTime& now, DashboardData& data)
{
    QStringList rows;
    SqlParams params;
    for (int back = DashboardRepository::kTrendMonths - 1; back >= 0; --back) {
        const DateWindow window = DateWindow::monthShifted(now.date(), -back);
        rows << QStringLiteral("(%1, ?, ?)").arg(data.trend.size());
        params.push_back(window.startSecs());
        params.push_back(window.endSecs());
        data.trend.push_back({window.start.date().month(), 0});
    }
    c.scanRows(QStringLiteral("WITH months(m, lo, hi) AS (VALUES %1) SELECT months.m, SUM(p.amount_cents) FROM months "
                              "JOIN crm_payments p ON p.payment_date BETWEEN months.lo AND months.hi "
                              "WHERE p.deleted_at IS NULL GROUP BY months.m")
                   .arg(rows.join(u',')),
               params, [&data](const RowView& row) { data.trend[size_t(row.integer(0))].cents = row.integer(1); });
    data.collectedMonthCents = data.trend.back().cents;
}

}  // namespace

DashboardRepository::DashboardRepository(AppDatabase& database, platform::Clock clock)
    : database_(database),
      clock_(std::move(clock))
{}

const QStringList& DashboardRepository::readTables()
{
    static const QStringList tables{QStringLiteral("crm_contacts"), QStringLiteral("crm_invoices"),
                                    QStringLiteral("crm_payments"), QStringLiteral("leads"),
                                    QStringLiteral("crm_tasks"),    QStringLiteral("operational_expenses")};
    return tables;
}

QFuture<DashboardData> DashboardRepository::load() const
{
    return database_.run([now = clock_()](SqlConnection& c) { return load(c, now); });
}

DashboardData DashboardRepository::load(SqlConnection& c, const QDateTime& now)
{
    DashboardData data;
    // The stages in the order each is first met among the contacts (by row number).
    c.forEachRow(
        QStringLiteral("SELECT stage, COUNT(*) AS n, MIN(id) AS first FROM crm_contacts "
                       "WHERE deleted_at IS NULL GROUP BY stage ORDER BY first"),
        {}, [&data](const ResultRow& row) {
            data.stageCounts.push_back({row.text(u"stage").value_or(QString()), row.integer(u"n").value_or(0)});
            data.totalContacts += row.integer(u"n").value_or(0);
        });
    addDashboardInvoiceFigures(c, now, data);
    addDashboardPaymentMonths(c, now, data);
    data.unreadLeads =
        dashboardCount(c, QStringLiteral("SELECT COUNT(*) AS n FROM leads WHERE deleted_at IS NULL AND is_read = 0"));
    data.openTasks = dashboardCount(
        c, QStringLiteral("SELECT COUNT(*) AS n FROM crm_tasks WHERE deleted_at IS NULL AND completed_at IS NULL"));
    const DateWindow month = DateWindow::month(now.date());
    data.expensesMonthCents = dashboardCount(c,
                                             QStringLiteral("SELECT COALESCE(SUM(amount_cents), 0) AS n FROM "
                                                            "operational_expenses WHERE deleted_at IS NULL "
                                                            "AND expense_date BETWEEN ? AND ?"),
                                             {month.startSecs(), month.endSecs()});
    return data;
}

}  // namespace virav
