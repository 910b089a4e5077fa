#include "data/repositories/actor_permissions.h"

#include "core/collections/collections_capabilities.h"
#include "data/database/sql_connection.h"
#include "tables/users_table.h"

namespace virav {

void ActorPermissions::requireAssigner(SqlConnection& connection, const Actor& actor, const QString& operation)
{
    const std::optional<User> user =
        actor.uuid
            ? connection.selectRow<User>(
                  QStringLiteral("SELECT * FROM users WHERE uuid = ? AND deleted_at IS NULL LIMIT 1"), {*actor.uuid})
            : std::nullopt;
    if (!CollectionsCapabilities::canAssign(user)) {
        throw PermissionDeniedError(
            QStringLiteral("%1 needs a user who may assign accounts (an administrator, supervisor or manager).")
                .arg(operation));
    }
}

}  // namespace virav
