#include "data/repositories/audit_writer.h"

#include "core/platform/uuid.h"
#include "data/database/sql_connection.h"
#include "tables/app_tables.h"
#include "tables/audit_logs_table.h"

namespace virav {

void AuditWriter::write(SqlConnection& connection, const AuditEntry& entry)
{
    auto row = AuditLogsCompanion::insert(platform::newUuid(), entry.action);
    row.userUuid = entry.actor.uuid;
    row.userName = entry.actor.name;
    row.entity = std::optional<QString>(entry.entity);
    row.entityUuid = entry.entityUuid;
    row.details = entry.details;
    connection.insert(row);
}

}  // namespace virav
