#include "data/repositories/audit_writer.h"

#include "core/platform/uuid.h"
#include "data/database/sql_connection.h"
#include "data/repositories/stored_actor.h"
#include "tables/app_tables.h"
#include "tables/audit_logs_table.h"

namespace virav {

void AuditWriter::write(SqlConnection& connection, const AuditEntry& entry)
{
    auto row = AuditLogsCompanion::insert(platform::newUuid(), entry.action);
    // The uuid stays as given even when no row has it: the trail keeps who it was that tried.
    row.userUuid = entry.actor.uuid;
    row.userName = StoredActor::recorded(connection, entry.actor).name;
    row.entity = std::optional<QString>(entry.entity);
    row.entityUuid = entry.entityUuid;
    row.details = entry.details;
    connection.insert(row);
}

}  // namespace virav
