#include "data/database/schema_migrator.h"

#include "data/database/account_balances.h"
#include "data/database/account_search_index.h"
#include "data/database/activity_day_figures.h"
#include "data/database/paused_indexes.h"
#include "data/database/performance_indexes.h"
#include "data/database/removed_rows.h"
#include "data/database/sql_connection.h"
#include "tables/app_tables.h"
#include "tables/table_info.h"

#include <functional>
#include <stdexcept>
#include <vector>

namespace virav {
namespace {

// One piece of work of a step, with the columns it adds to a table that existed before, so that
// what each version's files hold can be told from the steps alone.
struct Action {
    Action(void (*work)(SqlConnection&)) : run(work) {}  // NOLINT(google-explicit-constructor)
    explicit Action(std::function<void(SqlConnection&)> work, const char* table = nullptr,
                    std::vector<const char*> columns = {})
        : run(std::move(work)),
          addsTo(table),
          addedColumns(std::move(columns))
    {}

    std::function<void(SqlConnection&)> run;
    const char* addsTo;
    std::vector<const char*> addedColumns;
};

// Set for as long as it lives, when there is a flag and work to flag.
class UpgradingFlag {
public:
    UpgradingFlag(std::atomic<bool>* flag, bool set) : flag_(set ? flag : nullptr)
    {
        if (flag_)
            flag_->store(true);
    }
    ~UpgradingFlag()
    {
        if (flag_)
            flag_->store(false);
    }
    UpgradingFlag(const UpgradingFlag&) = delete;
    UpgradingFlag& operator=(const UpgradingFlag&) = delete;

private:
    std::atomic<bool>* flag_;
};

struct UpgradeStep {
    int version;
    std::vector<Action> actions;
};

const TableDef& tableNamed(const char* name)
{
    for (const TableDef* table : allTableDefinitions()) {
        if (table->sqlName == QLatin1String(name))
            return *table;
    }
    throw std::logic_error(std::string("upgrade names an unknown table: ") + name);
}

bool errorContains(const DatabaseError& error, const char* text)
{
    return error.message().toLower().contains(QLatin1String(text));
}

Action create(const char* table)
{
    return Action(
        [table](SqlConnection& connection) { SchemaMigrator::createTableIfMissing(connection, tableNamed(table)); });
}

Action add(const char* table, std::vector<const char*> columns)
{
    auto work = [table, columns](SqlConnection& connection) {
        const TableDef& def = tableNamed(table);
        for (const char* name : columns) {
            const ColumnDef* column = def.column(QString::fromLatin1(name));
            if (!column)
                throw std::logic_error(std::string("upgrade names an unknown column: ") + table + "." + name);
            SchemaMigrator::addCol(connection, def, *column);
        }
    };
    return Action(std::move(work), table, std::move(columns));
}

// Older files got the dialer token as a plain column with a unique index of its own.
void addDialerToken(SqlConnection& connection)
{
    try {
        connection.execute(QStringLiteral("ALTER TABLE collection_accounts ADD COLUMN token TEXT;"));
    } catch (const DatabaseError& error) {
        if (!errorContains(error, "duplicate column"))
            throw;
    }
    connection.execute(
        QStringLiteral("CREATE UNIQUE INDEX IF NOT EXISTS collection_accounts_token ON collection_accounts (token);"));
}

// Makes one client per distinct account client text and links the accounts to it. Each name
// keeps the uuid of its place in the list, and a client that has it already is taken as it is, so
// that a file an older build left half done (clients made, accounts not yet linked) comes out as
// one uninterrupted run would have left it.
void backfillClients(SqlConnection& connection)
{
    const auto names = connection.select(QStringLiteral(
        "SELECT DISTINCT client FROM collection_accounts WHERE client IS NOT NULL AND TRIM(client) <> ''"));
    int next = 0;
    for (const ResultRow& row : names) {
        const QString name = row.text(u"client").value_or(QString()).trimmed();
        if (name.isEmpty())
            continue;
        const QString uuid = QStringLiteral("client-migrated-%1").arg(next);
        // Looked up first: an insert that meets the uuid would still use up an id of the sequence.
        if (!connection.selectFirst(QStringLiteral("SELECT 1 FROM clients WHERE uuid = ?"), {uuid}))
            connection.execute(QStringLiteral("INSERT INTO clients (uuid, name) VALUES (?, ?)"), {uuid, name});
        connection.execute(
            QStringLiteral("UPDATE collection_accounts SET client_id = "
                           "(SELECT id FROM clients WHERE name = ? ORDER BY id LIMIT 1) WHERE client = ?"),
            {name, name});
        ++next;
    }
}

// The seeded roles carry the same fixed uuids on every PC; older files get them here.
void fixSeededRoleUuids(SqlConnection& connection)
{
    const std::pair<const char*, const char*> seeded[] = {
        {"Collector", "role-seed-collector"},
        {"Finance Staff", "role-seed-finance-staff"},
    };
    const bool inTransaction = connection.inTransaction();
    for (const auto& [name, uuid] : seeded) {
        try {
            connection.execute(
                QStringLiteral(
                    "UPDATE users SET role_uuid = ? WHERE role_uuid IN (SELECT uuid FROM roles WHERE name = ?)"),
                {QString::fromLatin1(uuid), QString::fromLatin1(name)});
            connection.execute(QStringLiteral("UPDATE OR IGNORE roles SET uuid = ? WHERE name = ? AND uuid <> ?"),
                               {QString::fromLatin1(uuid), QString::fromLatin1(name), QString::fromLatin1(uuid)});
        } catch (const DatabaseError&) {
            // A failing pair leaves that role as it was; the other pair and the upgrade go on,
            // unless SQLite rolled the whole upgrade back with it.
            if (inTransaction && !connection.inTransaction())
                throw;
        }
    }
}

const std::vector<UpgradeStep>& upgradeSteps()
{
    static const std::vector<UpgradeStep> steps{
        {2, {create("leads")}},
        {3, {create("media_folders"), create("media_files")}},
        {4, {create("expense_categories"), create("operational_expenses")}},
        {5, {create("crm_contacts"), create("crm_activities"), create("crm_tasks")}},
        {6, {create("crm_invoices"), create("crm_invoice_items"), create("crm_payments")}},
        {7,
         {create("crm_estimates"), create("crm_estimate_items"), create("crm_contracts"), create("crm_projects"),
          create("crm_po_documents"), create("crm_po_document_items"), create("crm_po_document_payments")}},
        {8, {create("fund_accounts"), create("liabilities")}},
        {9, {create("collection_accounts"), create("message_templates")}},
        {10,
         {add("collection_accounts",
              {"collector",   "last_action",    "last_action_date", "last_result",  "allocation_date", "curr_due_cents",
               "due30_cents", "due60_cents",    "due90_cents",      "due120_cents", "due150_cents",    "due180_cents",
               "gender",      "marital_status", "date_of_birth",    "tin",          "spouse_name",     "company",
               "home_number", "office_number",  "other_number",     "area",         "business_unit",   "raw_data"})}},
        {11, {create("roles"), add("users", {"role_uuid"})}},
        {12,
         {create("collection_activities"),
          add("collection_accounts", {"assigned_name", "last_contact_at", "last_disposition", "next_follow_up",
                                      "ptp_amount_cents", "ptp_date"})}},
        {13, {create("collection_payments")}},
        {14,
         {add("collection_accounts", {"attempts", "last_attempt_at", "do_not_contact", "consent_call", "consent_sms"}),
          add("collection_activities", {"connected", "disposition_group", "attempt_no", "recording_ref"})}},
        {15, {add("collection_accounts", {"endorsed_team", "endorsed_at"})}},
        {16, {add("collection_activities", {"direction", "response_type"}), create("payment_arrangements")}},
        {17, {create("field_visits"), create("skiptrace_logs")}},
        {18, {Action(addDialerToken, "collection_accounts", {"token"})}},
        {19,
         {add("collection_accounts", {"campaign", "level", "plus_ob_cents", "discount_amount_cents", "field_date",
                                      "status_field", "status_date"})}},
        {20, {add("collection_accounts", {"crm_contact_uuid"}), add("crm_contacts", {"collection_account_uuid"})}},
        {21, {create("clients"), add("collection_accounts", {"client_id"}), backfillClients}},
        {22, {add("message_templates", {"client_id"})}},
        {23, {create("time_cards"), create("leave_requests")}},
        {24, {create("client_assignments")}},
        {25, {add("users", {"job_title", "email", "phone"})}},
        {26, {create("client_field_configs")}},
        {27, {create("client_column_maps")}},
        {28, {create("sync_state")}},
        {29, {fixSeededRoleUuids}},
        {30, {create("collection_activity_days"), ActivityDayFigures::rebuild, ActivityDayFigures::createTriggers}},
        {31, {AccountSearchIndex::create, AccountSearchIndex::rebuild}},
        {32,
         {add("collection_accounts", {"balance_before_payments_cents"}), AccountBalances::recordAllMissing,
          RemovedRows::blankAllRemoved}},
        {33, {add("collection_accounts", {"field_stamps"}), add("users", {"field_stamps"})}},
    };
    return steps;
}

}  // namespace

void SchemaMigrator::open(SqlConnection& connection) const
{
    const bool upgrade = connection.userVersion() != kSchemaVersion;
    UpgradingFlag flag(upgrading_, upgrade || performanceIndexesMissing(connection));
    if (upgrade)
        createOrUpgrade(connection);
    // Outside the transaction, where SQLite would ignore it.
    beforeOpen(connection);
    // A process killed between two pages of a pull left indexes paused: made anew before anything
    // reads, and before the performance indexes below would make some of them without the others.
    PausedIndexes::restore(connection);
    ActivityDayFigures::replaceOutdatedTriggers(connection);
    // Not part of any schema version: the worklist queries need them on every file, new or old.
    createPerformanceIndexes(connection);
}

void SchemaMigrator::createOrUpgrade(SqlConnection& connection) const
{
    // One transaction from the first step to the version: an opening that fails, or a process
    // killed part-way, leaves the file exactly as it was, and the next opening starts over from
    // the same version. The version is read again inside it, in case another process upgraded the
    // file meanwhile.
    Transaction transaction(connection);
    const int stored = connection.userVersion();
    if (stored == kSchemaVersion)
        return;
    if (stored == 0)
        onCreate(connection);
    else
        onUpgrade(connection, stored, kSchemaVersion);
    connection.setUserVersion(kSchemaVersion);
    transaction.commit();
}

void SchemaMigrator::onCreate(SqlConnection& connection) const
{
    for (const TableInfo* table : tables_.allSchemaEntities())
        connection.execute(table->definition().createTableSql());
    ActivityDayFigures::createTriggers(connection);
    AccountSearchIndex::create(connection);
}

void SchemaMigrator::onUpgrade(SqlConnection& connection, int from, int to) const
{
    for (const UpgradeStep& step : upgradeSteps()) {
        if (from < step.version && step.version <= to) {
            for (const Action& action : step.actions)
                action.run(connection);
        }
    }
}

std::vector<SchemaMigrator::AddedColumn> SchemaMigrator::addedColumns()
{
    std::vector<AddedColumn> added;
    for (const UpgradeStep& step : upgradeSteps()) {
        for (const Action& action : step.actions) {
            for (const char* column : action.addedColumns)
                added.push_back({step.version, QString::fromLatin1(action.addsTo), QString::fromLatin1(column)});
        }
    }
    return added;
}

void SchemaMigrator::beforeOpen(SqlConnection& connection) const
{
    connection.execute(QStringLiteral("PRAGMA foreign_keys = ON"));
}

void SchemaMigrator::addCol(SqlConnection& connection, const TableDef& table, const ColumnDef& column)
{
    try {
        connection.execute(table.addColumnSql(column));
    } catch (const DatabaseError& error) {
        if (!errorContains(error, "duplicate column") && !errorContains(error, "no such table"))
            throw;
    }
}

void SchemaMigrator::createTableIfMissing(SqlConnection& connection, const TableDef& table)
{
    try {
        connection.execute(table.createTableSql());
    } catch (const DatabaseError& error) {
        if (!errorContains(error, "already exists"))
            throw;
    }
}

}  // namespace virav
