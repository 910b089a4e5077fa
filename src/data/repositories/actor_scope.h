#pragma once

#include "core/collections/account_scope.h"
#include "data/repositories/audit_writer.h"
#include "data/repositories/sql_condition.h"
#include "tables/collection_accounts_table.h"

#include <QString>

namespace virav {

class SqlConnection;

// The accounts an acting user may see and work, worked out inside the job that reads or writes
// them, from the user as stored now: the role on the users row and the user's client assignments,
// by the same rule as the accounts workspace (AccountScope::forUser). A scope handed in by a screen
// counts for nothing here: the screen may hold a session that outlived a change of role.
class ActorScope {
public:
    ActorScope() = delete;

    // Nothing for an actor who names nobody, or a user who is unknown, deleted or deactivated here.
    static AccountScope of(SqlConnection& connection, const Actor& actor);

    // Each throws PermissionDeniedError unless the account lies within the actor's scope; an account
    // that is gone fails as the operation itself would. operation names what was refused, as the
    // start of a sentence ("Recording a payment").
    static void requireAccount(SqlConnection& connection, const Actor& actor, const CollectionAccount& account,
                               const QString& operation);
    static void requireAccountId(SqlConnection& connection, const Actor& actor, qint64 accountId,
                                 const QString& operation);
    static void requireAccountUuid(SqlConnection& connection, const Actor& actor, const QString& accountUuid,
                                   const QString& operation);

    // Throws std::invalid_argument unless the user with this uuid may hold accounts: a stored user,
    // not deleted and active. Accounts dealt to anyone else would drop out of every scope.
    static void requireAssignee(SqlConnection& connection, const QString& userUuid, const QString& operation);

    // The rows of another table that belong to an account of the scope, by the column that holds the
    // account's uuid; no condition at all for an unrestricted scope, so the super administrator's
    // reads keep their plans. A record whose account is gone belongs to nobody's scope but that.
    static SqlCondition recordsOf(const AccountScope& scope, const QString& accountUuidColumn);
};

}  // namespace virav
