#pragma once

#include "data/repositories/audit_writer.h"

#include <QString>

#include <optional>
#include <stdexcept>
#include <utility>

namespace virav {

class SqlConnection;

// Why an operation was refused.
enum class Refusal {
    NotPermitted,        // the acting user's role may not run it
    NoUser,              // nobody acts: the operation needs a signed-in user
    AccountDeactivated,  // the acting user's own account has been deactivated
    AccountGone,         // the acting user's own account was deleted, or is not on this PC at all
};

// An operation refused because the acting user may not run it. The message says why in the
// user's words; reason() lets a caller tell a session that outlived its account from a missing
// right.
class PermissionDeniedError : public std::runtime_error {
public:
    explicit PermissionDeniedError(const QString& message, Refusal reason = Refusal::NotPermitted,
                                   std::optional<QString> actorUuid = std::nullopt)
        : std::runtime_error(message.toStdString()),
          reason_(reason),
          actorUuid_(std::move(actorUuid))
    {}

    Refusal reason() const { return reason_; }
    // The refused user, when the refusal is about their own account.
    const std::optional<QString>& actorUuid() const { return actorUuid_; }
    // The acting user's account may no longer act at all, whatever the operation: a session that
    // still holds it should end.
    bool endsSession() const { return reason_ == Refusal::AccountDeactivated || reason_ == Refusal::AccountGone; }

private:
    Refusal reason_;
    std::optional<QString> actorUuid_;
};

// What the acting user may do, judged by the user row stored now rather than by what the screen
// believed when it offered the control: a role changed, a user deactivated or removed meanwhile
// counts. Every check needs a stored, not deleted, active user; an unknown uuid or no actor at
// all is refused. Each runs inside the job of the operation it guards, before that operation
// writes anything, so nothing can change the user in between.
class ActorPermissions {
public:
    ActorPermissions() = delete;

    // Throws PermissionDeniedError when the actor names a user who may no longer act: one
    // deactivated, deleted or unknown here. An actor that names nobody passes: the application's
    // own writes (first-start defaults, pulled rows) are made by no user. operation names what was
    // refused, as the start of a sentence ("Recording a payment").
    static void requireLiveActor(SqlConnection& connection, const Actor& actor, const QString& operation);
    // Unless the actor is a stored, not deleted, active user whose role may assign accounts (any
    // role but agent).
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
    // Unless the actor is a stored, not deleted, active super administrator or administrator.
    static void requireAdministrator(SqlConnection& connection, const Actor& actor, const QString& operation);
};

}  // namespace virav
