#include "data/repositories/actor_permissions.h"

#include "core/access/app_role.h"
#include "core/collections/collections_capabilities.h"
#include "core/team/team_access.h"
#include "data/database/sql_connection.h"
#include "tables/users_table.h"

namespace virav {
namespace {

// The actor's account as stored now, deleted or not; none when the actor names nobody or a uuid
// that no row has.
std::optional<User> storedActor(SqlConnection& connection, const Actor& actor)
{
    if (!actor.uuid)
        return std::nullopt;
    return connection.selectRow<User>(QStringLiteral("SELECT * FROM users WHERE uuid = ? LIMIT 1"), {*actor.uuid});
}

// Refuses an actor who names an account that may no longer act, saying so in the user's words.
// A session outlives changes to its own account (a super administrator can clear their own Active
// flag and stay signed in), so the session's copy of the user decides nothing.
void refuseGoneAccount(const Actor& actor, const std::optional<User>& stored, const QString& operation)
{
    if (!actor.uuid)
        return;
    if (!stored || stored->deletedAt) {
        throw PermissionDeniedError(QStringLiteral("%1 was refused: your account no longer exists.").arg(operation),
                                    Refusal::AccountGone, actor.uuid);
    }
    if (!stored->isActive) {
        throw PermissionDeniedError(QStringLiteral("%1 was refused: your account has been deactivated.").arg(operation),
                                    Refusal::AccountDeactivated, actor.uuid);
    }
}

// The actor's live, active account; throws for one that may no longer act, and with the right's
// own message when nobody acts.
User liveActor(SqlConnection& connection, const Actor& actor, const QString& operation, const QString& rightMessage)
{
    if (!actor.uuid)
        throw PermissionDeniedError(rightMessage, Refusal::NoUser);
    const std::optional<User> stored = storedActor(connection, actor);
    refuseGoneAccount(actor, stored, operation);
    return *stored;
}

void requireRole(SqlConnection& connection, const Actor& actor, const QString& operation, const QString& rightMessage,
                 bool (*allowed)(const User&))
{
    const User user = liveActor(connection, actor, operation, rightMessage);
    if (!allowed(user))
        throw PermissionDeniedError(rightMessage);
}

}  // namespace

void ActorPermissions::requireLiveActor(SqlConnection& connection, const Actor& actor, const QString& operation)
{
    if (actor.uuid)
        refuseGoneAccount(actor, storedActor(connection, actor), operation);
}

void ActorPermissions::requireAdministrator(SqlConnection& connection, const Actor& actor, const QString& operation)
{
    requireRole(connection, actor, operation,
                QStringLiteral("%1 needs the super administrator or an administrator.").arg(operation),
                [](const User& user) {
                    const AppRole role = app_role::fromValue(user.role);
                    return role == AppRole::SuperAdmin || role == AppRole::Admin;
                });
}

void ActorPermissions::requireAssigner(SqlConnection& connection, const Actor& actor, const QString& operation)
{
    requireRole(connection, actor, operation,
                QStringLiteral("%1 needs a user who may assign accounts (an administrator, supervisor or manager).")
                    .arg(operation),
                [](const User& user) { return CollectionsCapabilities::canAssign(user); });
}

void ActorPermissions::requireSuperAdmin(SqlConnection& connection, const Actor& actor, const QString& operation)
{
    requireRole(connection, actor, operation, QStringLiteral("%1 needs a super administrator.").arg(operation),
                [](const User& user) { return app_role::fromValue(user.role) == AppRole::SuperAdmin; });
}

void ActorPermissions::requireTeamManager(SqlConnection& connection, const Actor& actor, const QString& operation)
{
    requireRole(connection, actor, operation,
                QStringLiteral("%1 needs a manager (a super administrator, administrator, supervisor or manager).")
                    .arg(operation),
                [](const User& user) { return team_access::isManager(user.role); });
}

void ActorPermissions::requireSelf(SqlConnection& connection, const Actor& actor, const QString& userUuid,
                                   const QString& operation)
{
    const QString rightMessage = QStringLiteral("%1 is only for the signed-in user themself.").arg(operation);
    const User user = liveActor(connection, actor, operation, rightMessage);
    if (user.uuid != userUuid)
        throw PermissionDeniedError(rightMessage);
}

void ActorPermissions::requireSelfOrTeamManager(SqlConnection& connection, const Actor& actor, const QString& userUuid,
                                                const QString& operation)
{
    const QString rightMessage =
        QStringLiteral("%1 for someone else needs a manager (a super administrator, administrator, supervisor or "
                       "manager).")
            .arg(operation);
    const User user = liveActor(connection, actor, operation, rightMessage);
    if (user.uuid != userUuid && !team_access::isManager(user.role))
        throw PermissionDeniedError(rightMessage);
}

}  // namespace virav
