#include "data/repositories/actor_permissions.h"

#include "core/access/app_role.h"
#include "core/collections/collections_capabilities.h"
#include "core/team/team_access.h"
#include "data/database/sql_connection.h"
#include "tables/users_table.h"

namespace virav {
namespace {

// The actor's account as stored now, when it may still act: not deleted and not deactivated. A
// session outlives changes to its own account (a super administrator can clear their own Active
// flag and stay signed in), so the session's copy of the user decides nothing.
std::optional<User> permissionsStoredActor(SqlConnection& connection, const Actor& actor)
{
    if (!actor.uuid)
        return std::nullopt;
    return connection.selectRow<User>(
        QStringLiteral("SELECT * FROM users WHERE uuid = ? AND deleted_at IS NULL AND is_active = 1 LIMIT 1"),
        {*actor.uuid});
}

}  // namespace

void ActorPermissions::requireAdministrator(SqlConnection& connection, const Actor& actor, const QString& operation)
{
    const std::optional<User> user = permissionsStoredActor(connection, actor);
    const bool allowed = user && (app_role::fromValue(user->role) == AppRole::SuperAdmin ||
                                  app_role::fromValue(user->role) == AppRole::Admin);
    if (!allowed) {
        throw PermissionDeniedError(
            QStringLiteral("%1 needs the super administrator or an administrator.").arg(operation));
    }
}

void ActorPermissions::requireAssigner(SqlConnection& connection, const Actor& actor, const QString& operation)
{
    const std::optional<User> user = permissionsStoredActor(connection, actor);
    if (!CollectionsCapabilities::canAssign(user)) {
        throw PermissionDeniedError(
            QStringLiteral("%1 needs a user who may assign accounts (an administrator, supervisor or manager).")
                .arg(operation));
    }
}

void ActorPermissions::requireSuperAdmin(SqlConnection& connection, const Actor& actor, const QString& operation)
{
    const std::optional<User> user = permissionsStoredActor(connection, actor);
    if (!user || app_role::fromValue(user->role) != AppRole::SuperAdmin)
        throw PermissionDeniedError(QStringLiteral("%1 needs a super administrator.").arg(operation));
}

void ActorPermissions::requireTeamManager(SqlConnection& connection, const Actor& actor, const QString& operation)
{
    const std::optional<User> user = permissionsStoredActor(connection, actor);
    if (!user || !team_access::isManager(user->role)) {
        throw PermissionDeniedError(
            QStringLiteral("%1 needs a manager (a super administrator, administrator, supervisor or manager).")
                .arg(operation));
    }
}

void ActorPermissions::requireSelf(SqlConnection& connection, const Actor& actor, const QString& userUuid,
                                   const QString& operation)
{
    if (!actor.uuid || *actor.uuid != userUuid || !permissionsStoredActor(connection, actor))
        throw PermissionDeniedError(QStringLiteral("%1 is only for the signed-in user themself.").arg(operation));
}

void ActorPermissions::requireSelfOrTeamManager(SqlConnection& connection, const Actor& actor, const QString& userUuid,
                                                const QString& operation)
{
    const std::optional<User> user = permissionsStoredActor(connection, actor);
    if (user && (user->uuid == userUuid || team_access::isManager(user->role)))
        return;
    throw PermissionDeniedError(
        QStringLiteral("%1 for someone else needs a manager (a super administrator, administrator, supervisor or "
                       "manager).")
            .arg(operation));
}

}  // namespace virav
