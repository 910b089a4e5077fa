#include "support/old_database_file.h"

#include "data/database/schema_migrator.h"
#include "data/database/sql_connection.h"
#include "tables/app_settings_table.h"
#include "tables/app_tables.h"
#include "tables/audit_logs_table.h"
#include "tables/users_table.h"

#include <algorithm>

namespace virav::test {
namespace {

const AppTables& tables()
{
    static const AppTables instance(nullptr);
    return instance;
}

// The users table as the first schema version had it: without the columns that later steps add.
TableDef legacyUsers()
{
    TableDef def = UsersTable::definition();
    std::erase_if(def.columns, [](const ColumnDef& column) {
        return column.sqlName == u"role_uuid" || column.sqlName == u"job_title" || column.sqlName == u"email" ||
               column.sqlName == u"phone";
    });
    return def;
}

}  // namespace

void makeOldDatabaseFile(const QString& path, int version)
{
    SqlConnection raw(path);
    raw.execute(legacyUsers().createTableSql());
    raw.execute(AuditLogsTable::definition().createTableSql());
    raw.execute(AppSettingsTable::definition().createTableSql());
    if (version > 1)
        SchemaMigrator(tables()).onUpgrade(raw, 1, version);
    if (version >= 9 && version < 21)
        raw.execute(QStringLiteral("ALTER TABLE collection_accounts DROP COLUMN client_id"));
    if (version < 22 && version >= 9)
        raw.execute(QStringLiteral("ALTER TABLE message_templates DROP COLUMN client_id"));
    if (version < 32 && version >= 9)
        raw.execute(QStringLiteral("ALTER TABLE collection_accounts DROP COLUMN balance_before_payments_cents"));
    raw.setUserVersion(version);
}

}  // namespace virav::test
