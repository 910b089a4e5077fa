#pragma once

#include "data/repositories/audit_writer.h"

#include <QString>

#include <stdexcept>

namespace virav {

class SqlConnection;

// An operation refused because the acting user may not run it. The message says which operation
// and who may run it.
class PermissionDeniedError : public std::runtime_error {
public:
    explicit PermissionDeniedError(const QString& message) : std::runtime_error(message.toStdString()) {}
};

// What the acting user may do, judged by the user row stored now rather than by what the screen
// believed when it offered the control: a role changed, a user deactivated or removed meanwhile
// counts. Every check needs a stored, not deleted, active user; an unknown uuid or no actor at
// all is refused.
class ActorPermissions {
public:
    ActorPermissions() = delete;

    // Throws PermissionDeniedError unless the actor is a stored, not deleted, active user whose
    // role may assign accounts. operation names what was refused, as the start of a sentence ("Exporting
    // the calling list").
    static void requireAssigner(SqlConnection& connection, const Actor& actor, const QString& operation);
    // Unless the actor is a stored, not deleted, active super administrator.
    static void requireSuperAdmin(SqlConnection& connection, const Actor& actor, const QString& operation);
    // Unless the actor is a stored, not deleted, active user whose built-in role manages the team.
    static void requireTeamManager(SqlConnection& connection, const Actor& actor, const QString& operation);
    // Unless the actor is the stored, not deleted, active user with that uuid, acting for themself.
    static void requireSelf(SqlConnection& connection, const Actor& actor, const QString& userUuid,
                            const QString& operation);
    // Unless the actor (stored, not deleted, active) acts for themself or manages the team.
    static void requireSelfOrTeamManager(SqlConnection& connection, const Actor& actor, const QString& userUuid,
                                         const QString& operation);
    // Throws PermissionDeniedError unless the actor is a stored, not deleted, active user whose
    // role is the super administrator or an administrator.
    static void requireAdministrator(SqlConnection& connection, const Actor& actor, const QString& operation);
};

}  // namespace virav
