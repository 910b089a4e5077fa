/*
 * Guards each operation by the acting user as stored now. Every require method first goes through
 * liveActor, which refuses a missing actor with NoUser and a deleted, absent or deactivated
 * account with ActorRevokedError. Only after that does it test a section, a right, the super
 * administrator role or the user's identity. Section and right tests combine the built-in role
 * with the custom role's sections, which are reread from the roles table on each call. Each
 * require method builds its refusal message before loading the user, because the same text also
 * serves an actor who names nobody.
 */
#include "data/repositories/actor_permissions.h"

#include "core/access/app_role.h"
#include "data/database/sql_connection.h"
#include "data/repositories/roles_repository.h"
#include "data/repositories/stored_actor.h"
#include "tables/roles_table.h"
#include "tables/users_table.h"

namespace virav {
namespace {

// Refuses an actor who names an account that may no longer act, saying so in the user's words.
// A session outlives changes to its own account (a super administrator can clear their own Active
// flag and stay signed in), so the session's copy of the user decides nothing.
void refuseGoneAccount(const QString& actorUuid, const std::optional<User>& stored, const QString& operation)
{
    // A missing row and a deleted row both count as AccountGone. Because the deleted test comes
    // first, a row that is both deleted and inactive is reported as gone, not as deactivated.
    if (!stored || stored->deletedAt) {
        throw ActorRevokedError(QStringLiteral("%1 was refused: your account no longer exists.").arg(operation),
                                Refusal::AccountGone, actorUuid);
    }
    if (!stored->isActive) {
        throw ActorRevokedError(QStringLiteral("%1 was refused: your account has been deactivated.").arg(operation),
                                Refusal::AccountDeactivated, actorUuid);
    }
}

// The actor's live, active account; throws for one that may no longer act, and with the right's
// own message when nobody acts.
User liveActor(SqlConnection& connection, const Actor& actor, const QString& operation, const QString& rightMessage)
{
    // This runs before any read: with no uuid nothing can be looked up, so the caller's own right
    // message explains the refusal instead of a revocation.
    if (!actor.uuid)
        throw PermissionDeniedError(rightMessage, Refusal::NoUser);
    const std::optional<User> stored = StoredActor::row(connection, actor);
    refuseGoneAccount(*actor.uuid, stored, operation);
    // stored holds a value here, because refuseGoneAccount throws for an empty optional.
    return *stored;
}

// The section keys of the user's custom role as stored now; none when it names no role, or one
// deleted, inactive or unreadable, which leaves the built-in role's sections.
std::optional<QSet<QString>> customSections(SqlConnection& connection, const User& user)
{
    // With no custom role, nullopt lets the built-in role's sections decide.
    if (!user.roleUuid)
        return std::nullopt;
    // The query skips a deleted role row, so a deleted role also falls back to the built-in role;
    // the role's active flag is left to grantedSections.
    const std::optional<Role> role = connection.selectRow<Role>(
        QStringLiteral("SELECT * FROM roles WHERE uuid = ? AND deleted_at IS NULL LIMIT 1"), {*user.roleUuid});
    if (!role)
        return std::nullopt;
    return RolesRepository::grantedSections(role->permissions, role->isActive);
}

}  // namespace

User ActorPermissions::requireLiveActor(SqlConnection& connection, const Actor& actor, const QString& operation)
{
    return liveActor(connection, actor, operation, QStringLiteral("%1 needs a signed-in user.").arg(operation));
}

bool ActorPermissions::reaches(SqlConnection& connection, const User& user, Section section)
{
    // Each call reads the role afresh, so a loop over several sections costs one roles look-up per
    // section tried.
    return app_section::reaches(app_section::entry(section), app_role::fromValue(user.role),
                                customSections(connection, user));
}

User ActorPermissions::requireSection(SqlConnection& connection, const Actor& actor, Section section,
                                      const QString& operation)
{
    return requireAnySection(connection, actor, {section}, operation);
}

User ActorPermissions::requireAnySection(SqlConnection& connection, const Actor& actor,
                                         std::initializer_list<Section> sections, const QString& operation)
{
    // The labels are joined with " or " for the message; two sections labelled A and B give
    // "Recording a payment needs access to A or B."
    QStringList labels;
    for (const Section section : sections)
        labels << app_section::entry(section).label;
    const QString rightMessage =
        QStringLiteral("%1 needs access to %2.").arg(operation, labels.join(QStringLiteral(" or ")));
    // The user is loaded and vetted before any section is tested, so a revoked account gets
    // ActorRevokedError whatever sections it would reach.
    const User user = liveActor(connection, actor, operation, rightMessage);
    // This stops at the first section the user reaches, in the order the caller listed them.
    for (const Section section : sections) {
        if (reaches(connection, user, section))
            return user;
    }
    // The account itself is live here, so the refusal keeps the default NotPermitted reason and
    // carries no actor uuid.
    throw PermissionDeniedError(rightMessage);
}

bool ActorPermissions::isAdministrator(const User& user)
{
    // Only the built-in role value is read; no custom role and no database look-up take part.
    const AppRole role = app_role::fromValue(user.role);
    return role == AppRole::SuperAdmin || role == AppRole::Admin;
}

User ActorPermissions::requireRight(SqlConnection& connection, const Actor& actor, AccessRight right,
                                    const QString& operation)
{
    const access_right::RightRule& rule = access_right::rule(right);
    // The message names who holds the right and the label of the right's section, both taken from
    // the right's rule.
    const QString rightMessage = QStringLiteral("%1 needs %2 with access to %3.")
                                     .arg(operation, rule.holders, app_section::entry(rule.section).label);
    const User user = liveActor(connection, actor, operation, rightMessage);
    if (!holds(connection, user, right))
        throw PermissionDeniedError(rightMessage);
    return user;
}

bool ActorPermissions::holds(SqlConnection& connection, const User& user, AccessRight right)
{
    return access_right::holds(right, app_role::fromValue(user.role), customSections(connection, user));
}

void ActorPermissions::requireSuperAdmin(SqlConnection& connection, const Actor& actor, const QString& operation)
{
    const QString rightMessage = QStringLiteral("%1 needs a super administrator.").arg(operation);
    const User user = liveActor(connection, actor, operation, rightMessage);
    // Only the built-in role decides this; customSections is never consulted.
    if (app_role::fromValue(user.role) != AppRole::SuperAdmin)
        throw PermissionDeniedError(rightMessage);
}

void ActorPermissions::requireSelf(SqlConnection& connection, const Actor& actor, const QString& userUuid,
                                   const QString& operation)
{
    const QString rightMessage = QStringLiteral("%1 is only for the signed-in user themself.").arg(operation);
    const User user = liveActor(connection, actor, operation, rightMessage);
    // The comparison uses the stored row's uuid, which liveActor has just vetted, against the uuid
    // the operation targets.
    if (user.uuid != userUuid)
        throw PermissionDeniedError(rightMessage);
}

void ActorPermissions::requireSelfOrRight(SqlConnection& connection, const Actor& actor, const QString& userUuid,
                                          AccessRight right, const QString& operation)
{
    const access_right::RightRule& rule = access_right::rule(right);
    const QString rightMessage = QStringLiteral("%1 for someone else needs %2 with access to %3.")
                                     .arg(operation, rule.holders, app_section::entry(rule.section).label);
    const User user = liveActor(connection, actor, operation, rightMessage);
    // The self test comes first, so holds and its role read run only when the actor acts for
    // someone else.
    if (user.uuid != userUuid && !holds(connection, user, right))
        throw PermissionDeniedError(rightMessage);
}

}  // namespace virav
