#include "data/database/performance_indexes.h"

#include "data/database/sql_connection.h"
#include "tables/database_error.h"

namespace virav {

// What each index is for, measured with bench/bench_collections_workspace at 200,000 accounts and
// 2,000,000 activities. The account filters never search an index (see account_filter.cpp), so
// the two worklist indexes carry every filtered column: whatever the filter, a count, a DPD summary
// or a page reads one of them from end to end at worst and never the wide table rows. An agent's
// scope is the exception: it searches the index of each user's accounts.
const QStringList& performanceIndexStatements()
{
    static const QStringList statements{
        // Pages in balance order (the default sort) walk this index and stop after a page; other
        // sorts choose their page's ids from it; filtered counts read it instead of the table.
        QStringLiteral("CREATE INDEX IF NOT EXISTS idx_collection_accounts_worklist ON collection_accounts ("
                       "outstanding_cents, deleted_at, dpd_bucket, status, client_id, assigned_to, campaign, "
                       "endorsed_team, next_follow_up, do_not_contact, allocation_date, address, customer_name, "
                       "account_no, card_no, mobile, phone, aging_days, payment_due_date, attempts, last_attempt_at)"),
        // An agent sees only the accounts assigned to them, a small share of the portfolio: their
        // page, count and DPD cards, and their clients, start from here instead of reading a
        // worklist index of every account. It holds what the unfiltered ones read, so those never
        // fetch a row, and a page in balance order walks it and stops after a page; a filter
        // reads the rows of the agent's accounts only.
        QStringLiteral("CREATE INDEX IF NOT EXISTS idx_collection_accounts_agent ON collection_accounts ("
                       "assigned_to, deleted_at, outstanding_cents, dpd_bucket, client_id)"),
        // The DPD cards under any filter, grouped in index order instead of sorting the accounts.
        QStringLiteral("CREATE INDEX IF NOT EXISTS idx_collection_accounts_buckets ON collection_accounts ("
                       "dpd_bucket, deleted_at, outstanding_cents, status, client_id, assigned_to, campaign, "
                       "endorsed_team, next_follow_up, do_not_contact, allocation_date, address, customer_name, "
                       "account_no, card_no, mobile, phone)"),
        // The DPD cards of the unfiltered workspace and of the dashboard, from a tenth of the bytes.
        QStringLiteral("CREATE INDEX IF NOT EXISTS idx_collection_accounts_dpd "
                       "ON collection_accounts (dpd_bucket, deleted_at, outstanding_cents)"),
        // Counts per team and per status, and the unfiltered match count.
        QStringLiteral("CREATE INDEX IF NOT EXISTS idx_collection_accounts_team "
                       "ON collection_accounts (endorsed_team, deleted_at)"),
        QStringLiteral("CREATE INDEX IF NOT EXISTS idx_collection_accounts_status "
                       "ON collection_accounts (status, deleted_at)"),
        // Counts per client, and the campaigns of one client in order.
        QStringLiteral("CREATE INDEX IF NOT EXISTS idx_collection_accounts_client "
                       "ON collection_accounts (client_id, campaign, deleted_at)"),
        // The campaigns of every client in order.
        QStringLiteral("CREATE INDEX IF NOT EXISTS idx_collection_accounts_campaign "
                       "ON collection_accounts (campaign, deleted_at)"),
        // A blast's recipients counted under its filters and its consent choice from the index
        // alone: the worklist indexes hold neither the SMS consent nor the e-mail address.
        QStringLiteral("CREATE INDEX IF NOT EXISTS idx_collection_accounts_blast ON collection_accounts ("
                       "do_not_contact, deleted_at, consent_sms, client_id, assigned_to, dpd_bucket, campaign, "
                       "mobile, email)"),
        // A page of the whole portfolio under the other sorts walks one of these and stops after a
        // page; a filtered page keeps choosing its ids from the worklist index (account_filter.cpp).
        // They carry deleted_at rather than leaving deleted accounts out: without statistics SQLite
        // takes a partial index for half the table, so one whose condition every workspace filter
        // implies won filtered counts and pages, then fetched each account's row through it.
        QStringLiteral("CREATE INDEX IF NOT EXISTS idx_collection_accounts_sort_aging "
                       "ON collection_accounts (aging_days DESC, id DESC, deleted_at)"),
        QStringLiteral("CREATE INDEX IF NOT EXISTS idx_collection_accounts_sort_due "
                       "ON collection_accounts (payment_due_date, id DESC, deleted_at)"),
        QStringLiteral("CREATE INDEX IF NOT EXISTS idx_collection_accounts_sort_alloc "
                       "ON collection_accounts (allocation_date, id DESC, deleted_at)"),
        QStringLiteral("CREATE INDEX IF NOT EXISTS idx_collection_accounts_sort_alloc_desc "
                       "ON collection_accounts (allocation_date DESC, id DESC, deleted_at)"),
        QStringLiteral("CREATE INDEX IF NOT EXISTS idx_collection_accounts_sort_follow_up "
                       "ON collection_accounts (next_follow_up, id DESC, deleted_at)"),
        QStringLiteral("CREATE INDEX IF NOT EXISTS idx_collection_accounts_sort_attempts "
                       "ON collection_accounts (attempts, id DESC, deleted_at)"),
        QStringLiteral("CREATE INDEX IF NOT EXISTS idx_collection_accounts_sort_last_attempt "
                       "ON collection_accounts (last_attempt_at, id DESC, deleted_at)"),
        // The due count.
        QStringLiteral("CREATE INDEX IF NOT EXISTS idx_collection_accounts_follow_up "
                       "ON collection_accounts (next_follow_up, deleted_at)"),
        // Today's contact figures and the reports of a date range read only that range's
        // activities, from the index alone.
        QStringLiteral("CREATE INDEX IF NOT EXISTS idx_collection_activities_range ON collection_activities ("
                       "occurred_at, type, deleted_at, connected, disposition_group, ptp_kept, agent_uuid)"),
        // The customer names of the call log and its export: a look-up per activity reads this
        // small index instead of a page of the wide account rows.
        QStringLiteral("CREATE INDEX IF NOT EXISTS idx_collection_accounts_uuid_name "
                       "ON collection_accounts (uuid, customer_name)"),
        // The history of one account.
        QStringLiteral("CREATE INDEX IF NOT EXISTS idx_collection_activities_account "
                       "ON collection_activities (account_uuid, occurred_at)"),
        QStringLiteral(
            "CREATE INDEX IF NOT EXISTS idx_field_visits_account ON field_visits (account_uuid, created_at)"),
        QStringLiteral(
            "CREATE INDEX IF NOT EXISTS idx_skiptrace_logs_account ON skiptrace_logs (account_uuid, created_at)"),
        QStringLiteral("CREATE INDEX IF NOT EXISTS idx_payment_arrangements_account "
                       "ON payment_arrangements (account_uuid, created_at)"),
        // What an account's live payments add up to, which its outstanding balance follows.
        QStringLiteral("CREATE INDEX IF NOT EXISTS idx_collection_payments_account "
                       "ON collection_payments (account_uuid, deleted_at, amount_cents)"),
        // The rows a synchronisation pushes, without reading the whole table when few or none are
        // pending; a row leaves its index when it is marked synced.
        QStringLiteral("CREATE INDEX IF NOT EXISTS idx_users_pending ON users (id) WHERE sync_status = 'pending'"),
        QStringLiteral("CREATE INDEX IF NOT EXISTS idx_roles_pending ON roles (id) WHERE sync_status = 'pending'"),
        QStringLiteral("CREATE INDEX IF NOT EXISTS idx_collection_accounts_pending "
                       "ON collection_accounts (id) WHERE sync_status = 'pending'"),
        QStringLiteral("CREATE INDEX IF NOT EXISTS idx_collection_activities_pending "
                       "ON collection_activities (id) WHERE sync_status = 'pending'"),
        QStringLiteral("CREATE INDEX IF NOT EXISTS idx_collection_payments_pending "
                       "ON collection_payments (id) WHERE sync_status = 'pending'"),
        QStringLiteral(
            "CREATE INDEX IF NOT EXISTS idx_field_visits_pending ON field_visits (id) WHERE sync_status = 'pending'"),
        QStringLiteral("CREATE INDEX IF NOT EXISTS idx_payment_arrangements_pending "
                       "ON payment_arrangements (id) WHERE sync_status = 'pending'"),
        QStringLiteral("CREATE INDEX IF NOT EXISTS idx_message_templates_pending "
                       "ON message_templates (id) WHERE sync_status = 'pending'"),
        // The back office over years of records: an expenses month and its search, the cash-flow
        // months and clients of a year, the dashboard's paid-per-invoice and trend months, and the
        // calendar's three months, each read from a date range (or an invoice) instead of the table.
        // The expenses' index also carries what a search and a total read, so a keystroke over
        // years of expenses tests the texts in the index and reads only the rows that match.
        QStringLiteral("CREATE INDEX IF NOT EXISTS idx_operational_expenses_date_search "
                       "ON operational_expenses (expense_date, deleted_at, category_uuid, amount_cents, title, "
                       "description)"),
        QStringLiteral("CREATE INDEX IF NOT EXISTS idx_crm_payments_date "
                       "ON crm_payments (payment_date, deleted_at, amount_cents, contact_uuid)"),
        QStringLiteral("CREATE INDEX IF NOT EXISTS idx_crm_payments_invoice "
                       "ON crm_payments (invoice_uuid, deleted_at, amount_cents)"),
        QStringLiteral("CREATE INDEX IF NOT EXISTS idx_crm_invoices_date ON crm_invoices (invoice_date, deleted_at)"),
        // The calendar's follow-ups and promises carry what their events show, so a month with
        // tens of thousands of them never reads the wide account rows. Only accounts with a date
        // are in them: the calendar asks for a date range, which names none of the others, and a
        // masterlist import, whose accounts have neither date, adds nothing to them (an entry per
        // new account, placed by its random uuid, was a good part of an import's time).
        QStringLiteral("CREATE INDEX IF NOT EXISTS idx_collection_accounts_ptp_dated "
                       "ON collection_accounts (ptp_date, deleted_at, uuid, customer_name, ptp_amount_cents) "
                       "WHERE ptp_date IS NOT NULL"),
        QStringLiteral("CREATE INDEX IF NOT EXISTS idx_collection_accounts_follow_up_dated "
                       "ON collection_accounts (next_follow_up, deleted_at, uuid, customer_name) "
                       "WHERE next_follow_up IS NOT NULL"),
        // The same for one user's accounts, which an agent's calendar reads: a search from the
        // assignee reads that agent's dated accounts in the span, not the whole office's. Only
        // assigned accounts are in them, so a read that names no assignee (the due filter of the
        // whole portfolio) never takes them for the date's own index.
        QStringLiteral("CREATE INDEX IF NOT EXISTS idx_collection_accounts_ptp_assignee "
                       "ON collection_accounts (assigned_to, ptp_date, deleted_at, uuid, customer_name, "
                       "ptp_amount_cents) WHERE ptp_date IS NOT NULL AND assigned_to IS NOT NULL"),
        QStringLiteral("CREATE INDEX IF NOT EXISTS idx_collection_accounts_follow_up_assignee "
                       "ON collection_accounts (assigned_to, next_follow_up, deleted_at, uuid, customer_name) "
                       "WHERE next_follow_up IS NOT NULL AND assigned_to IS NOT NULL"),
        QStringLiteral("CREATE INDEX IF NOT EXISTS idx_field_visits_scheduled "
                       "ON field_visits (scheduled_date, deleted_at)"),
        QStringLiteral("CREATE INDEX IF NOT EXISTS idx_payment_arrangements_due "
                       "ON payment_arrangements (first_due_date, deleted_at)"),
    };
    return statements;
}

// Indexes of earlier builds that a wider one replaced: dropped at the opening that creates the
// replacement, so a file never keeps both.
const QStringList& retiredIndexNames()
{
    static const QStringList names{
        QStringLiteral("idx_collection_activities_occurred"), QStringLiteral("idx_operational_expenses_date"),
        QStringLiteral("idx_collection_accounts_ptp"), QStringLiteral("idx_collection_accounts_follow_up_events")};
    return names;
}

bool performanceIndexesMissing(SqlConnection& connection)
{
    static const QString marker = QStringLiteral("IF NOT EXISTS ");
    QStringList names;
    for (const QString& statement : performanceIndexStatements()) {
        const qsizetype start = statement.indexOf(marker) + marker.size();
        names << statement.mid(start, statement.indexOf(QLatin1Char(' '), start) - start);
    }
    QStringList marks(names.size(), QStringLiteral("?"));
    SqlParams params(names.cbegin(), names.cend());
    const auto row = connection.selectFirst(
        QStringLiteral("SELECT COUNT(*) AS n FROM sqlite_master WHERE type = 'index' AND name IN (%1)")
            .arg(marks.join(QStringLiteral(", "))),
        params);
    return !row || row->integer(u"n").value_or(0) < names.size();
}

void createPerformanceIndexes(SqlConnection& connection)
{
    for (const QString& name : retiredIndexNames())
        connection.execute(QStringLiteral("DROP INDEX IF EXISTS ") + name);
    for (const QString& statement : performanceIndexStatements()) {
        try {
            connection.execute(statement);
        } catch (const DatabaseError& error) {
            // Only speed depends on them: a file of a newer build whose tables differ still opens.
            if (!error.message().startsWith(QLatin1String("no such")))
                throw;
        }
    }
}

}  // namespace virav
