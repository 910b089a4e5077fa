/*
 * Looks up the actor's users row by uuid and reduces it to the uuid and name a record shows, so
 * the name never comes from the caller.
 */
#include "data/repositories/stored_actor.h"

#include "data/database/sql_connection.h"

namespace virav {

std::optional<User> StoredActor::row(SqlConnection& connection, const Actor& actor)
{
    if (!actor.uuid)
        return std::nullopt;
    return connection.selectRow<User>(QStringLiteral("SELECT * FROM users WHERE uuid = ? LIMIT 1"), {*actor.uuid});
}

RecordedUser StoredActor::recorded(SqlConnection& connection, const Actor& actor)
{
    const std::optional<User> user = row(connection, actor);
    if (!user)
        return {};
    return {user->uuid, user->name};
}

}  // namespace virav
