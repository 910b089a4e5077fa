#pragma once

#include "core/access/access_right.h"
#include "core/access/app_section.h"
#include "data/repositories/audit_writer.h"
#include "tables/users_table.h"

#include <QString>

#include <initializer_list>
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

private:
    Refusal reason_;
    std::optional<QString> actorUuid_;
};

// A refusal because the acting user's own account was deactivated or removed (or never existed
// here): whatever the operation, that session can do nothing more, and whoever holds it signs out.
class ActorRevokedError : public PermissionDeniedError {
public:
    ActorRevokedError(const QString& message, Refusal reason, const QString& actorUuid)
        : PermissionDeniedError(message, reason, actorUuid)
    {}
};

// What the acting user may do, judged by the user row (and custom role) stored now rather than by
// what the screen believed when it offered the control: a role changed, a user deactivated or
// removed meanwhile counts. Every check needs a stored, not deleted, active user: one deactivated,
// deleted or unknown here is refused with ActorRevokedError, an actor naming nobody with
// Refusal::NoUser. The application's own writes (first-start defaults, pulled rows) call no check.
// Each runs inside the job of the operation it guards, before that operation writes anything, so
// nothing can change the user in between. operation names what was refused, as the start of a
// sentence ("Recording a payment").
class ActorPermissions {
public:
    ActorPermissions() = delete;

    // Any live, active user; gives their stored row.
    static User requireLiveActor(SqlConnection& connection, const Actor& actor, const QString& operation);
    // Unless the user reaches the section, as the sidebar decides it: the built-in role's sections,
    // or those of an active custom role in their place.
    static User requireSection(SqlConnection& connection, const Actor& actor, Section section,
                               const QString& operation);
    // Unless the user reaches at least one of the sections.
    static User requireAnySection(SqlConnection& connection, const Actor& actor,
                                  std::initializer_list<Section> sections, const QString& operation);
    // Whether the stored user reaches the section.
    static bool reaches(SqlConnection& connection, const User& user, Section section);
    // Unless the user holds the right, by the one rule of access_right::holds: they reach the
    // right's section as the sidebar decides it, and their built-in role holds the right there.
    static User requireRight(SqlConnection& connection, const Actor& actor, AccessRight right,
                             const QString& operation);
    // Whether the stored user holds the right.
    static bool holds(SqlConnection& connection, const User& user, AccessRight right);
    // Unless the actor is a stored, not deleted, active super administrator. A super administrator
    // reaches every section whatever custom role they hold, so no custom role changes this.
    static void requireSuperAdmin(SqlConnection& connection, const Actor& actor, const QString& operation);
    // Unless the actor is the stored, not deleted, active user with that uuid, acting for themself.
    static void requireSelf(SqlConnection& connection, const Actor& actor, const QString& userUuid,
                            const QString& operation);
    // Unless the actor (stored, not deleted, active) acts for themself or holds the right.
    static void requireSelfOrRight(SqlConnection& connection, const Actor& actor, const QString& userUuid,
                                   AccessRight right, const QString& operation);
    // Whether the stored user's built-in role is super administrator or administrator.
    static bool isAdministrator(const User& user);
};

}  // namespace virav
