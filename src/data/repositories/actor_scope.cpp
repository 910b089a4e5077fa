/*
 * Works out an actor's AccountScope from the users row and client assignments read now. It turns
 * that scope either into refusals for single accounts or into a SQL condition over other tables'
 * rows. The require methods for an account, an id or a uuid load the account and test it against
 * what of returns.
 */
#include "data/repositories/actor_scope.h"

#include "data/database/sql_connection.h"
#include "data/repositories/account_filter.h"
#include "data/repositories/actor_permissions.h"
#include "data/repositories/stored_row.h"
#include "tables/users_table.h"

#include <set>
#include <stdexcept>

namespace virav {
namespace {

// A null client_id becomes 0 through value_or, and the set drops duplicate assignments.
std::set<qint64> assignedClients(SqlConnection& c, const QString& userUuid)
{
    std::set<qint64> ids;
    c.forEachRow(QStringLiteral("SELECT client_id FROM client_assignments WHERE user_uuid = ?"), {userUuid},
                 [&ids](const ResultRow& row) { ids.insert(row.integer(u"client_id").value_or(0)); });
    return ids;
}

}  // namespace

AccountScope ActorScope::of(SqlConnection& c, const Actor& actor)
{
    if (!actor.uuid)
        return AccountScope::nothing();
    // The query itself filters out deleted and inactive users, so any of these yields the nothing
    // scope.
    const std::optional<User> user = c.selectRow<User>(
        QStringLiteral("SELECT * FROM users WHERE uuid = ? AND deleted_at IS NULL AND is_active = 1 LIMIT 1"),
        {*actor.uuid});
    if (!user)
        return AccountScope::nothing();
    // Assignments are read only when the user's scope depends on them; any other user gets an
    // empty set, and the query is skipped.
    if (!AccountScope::needsClientAssignments(user))
        return AccountScope::forUser(user, {});
    return AccountScope::forUser(user, assignedClients(c, user->uuid));
}

void ActorScope::requireAccount(SqlConnection& c, const Actor& actor, const CollectionAccount& account,
                                const QString& operation)
{
    // This is tested before of, which would give nothing for the same actor, so a missing actor is
    // refused with NoUser rather than as outside the scope.
    if (!actor.uuid)
        throw PermissionDeniedError(QStringLiteral("%1 needs a signed-in user.").arg(operation), Refusal::NoUser);
    // The account's client and assignee decide coverage, both taken from the row the caller passes
    // in.
    if (!of(c, actor).covers(account.clientId, account.assignedTo)) {
        throw PermissionDeniedError(
            QStringLiteral("%1 was refused: this account is not among the accounts you may work on.").arg(operation));
    }
}

void ActorScope::requireAccountId(SqlConnection& c, const Actor& actor, qint64 accountId, const QString& operation)
{
    requireAccount(c, actor, storedAccount(c, accountId), operation);
}

void ActorScope::requireAccountUuid(SqlConnection& c, const Actor& actor, const QString& accountUuid,
                                    const QString& operation)
{
    const std::optional<CollectionAccount> account = c.selectRow<CollectionAccount>(
        QStringLiteral("SELECT * FROM collection_accounts WHERE uuid = ? LIMIT 1"), {accountUuid});
    // An unknown uuid throws DatabaseError, not a permission refusal.
    if (!account)
        throw DatabaseError(QStringLiteral("The account no longer exists."));
    requireAccount(c, actor, *account, operation);
}

void ActorScope::requireAssignee(SqlConnection& c, const QString& userUuid, const QString& operation)
{
    const auto row = c.selectFirst(
        QStringLiteral("SELECT 1 AS found FROM users WHERE uuid = ? AND deleted_at IS NULL AND is_active = 1 LIMIT 1"),
        {userUuid});
    // The user checked here is the chosen assignee, not the actor, so the failure is
    // std::invalid_argument rather than a permission refusal.
    if (!row) {
        throw std::invalid_argument(
            QStringLiteral("%1 was refused: the chosen user does not exist or is no longer active.")
                .arg(operation)
                .toStdString());
    }
}

SqlCondition ActorScope::recordsOf(const AccountScope& scope, const QString& accountUuidColumn)
{
    // The scope is compared by value with the unrestricted scope; any other scope, the nothing
    // scope included, gets the subquery.
    if (scope == AccountScope::unrestricted())
        return SqlCondition::always();
    const SqlCondition accounts = AccountFilter::scopeExpr(scope);
    // With column "p.account_uuid" this gives "p.account_uuid IN (SELECT uuid FROM
    // collection_accounts WHERE …scope terms…)", carrying the scope's parameters over in their
    // order.
    return SqlCondition(
        QStringLiteral("%1 IN (SELECT uuid FROM collection_accounts WHERE %2)").arg(accountUuidColumn, accounts.sql()),
        accounts.params());
}

}  // namespace virav
