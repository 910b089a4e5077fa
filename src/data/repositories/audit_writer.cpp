#include "data/repositories/audit_writer.h"

#include "core/platform/uuid.h"
#include "data/database/sql_connection.h"
#include "tables/app_tables.h"
#include "tables/audit_logs_table.h"

namespace virav {
namespace {

// The name the user's row holds now: a session keeps the name it signed in with, and a caller
// could pass any text at all.
std::optional<QString> storedUserName(SqlConnection& connection, const std::optional<QString>& uuid)
{
    if (!uuid)
        return std::nullopt;
    const auto row = connection.selectFirst(QStringLiteral("SELECT name FROM users WHERE uuid = ? LIMIT 1"), {*uuid});
    return row ? row->text(u"name") : std::nullopt;
}

}  // namespace

void AuditWriter::write(SqlConnection& connection, const AuditEntry& entry)
{
    auto row = AuditLogsCompanion::insert(platform::newUuid(), entry.action);
    row.userUuid = entry.actor.uuid;
    row.userName = storedUserName(connection, entry.actor.uuid);
    row.entity = std::optional<QString>(entry.entity);
    row.entityUuid = entry.entityUuid;
    row.details = entry.details;
    connection.insert(row);
}

}  // namespace virav
