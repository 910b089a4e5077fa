/*
 * Derives an account scope from a user's stored role and checks single account rows against it.
 * forUser builds the scope, accessibleClients gives the clients a user may pick from, and covers
 * applies a scope to one row.
 */
#include "core/collections/account_scope.h"

#include "core/access/app_role.h"
#include "tables/users_table.h"

namespace virav {
namespace {

bool isSuperAdmin(const User& user)
{
    return app_role::fromValue(user.role) == AppRole::SuperAdmin;
}

}  // namespace

bool AccountScope::needsClientAssignments(const std::optional<User>& user)
{
    return user && !isSuperAdmin(*user) && !worksOwnAccountsOnly(user);
}

bool AccountScope::worksOwnAccountsOnly(const std::optional<User>& user)
{
    return user && app_role::fromValue(user->role) == AppRole::Agent;
}

AccountScope AccountScope::forUser(const std::optional<User>& user, const std::set<qint64>& userClientIds)
{
    if (!user)
        return nothing();
    const AppRole role = app_role::fromValue(user->role);
    if (role == AppRole::SuperAdmin)
        return unrestricted();
    // An agent has no client filter and sees only the accounts assigned to them.
    if (role == AppRole::Agent)
        return {std::nullopt, user->uuid, std::nullopt};
    // Other roles see their clients plus their own assignments. With clients {3} and uuid u, an
    // account of client 5 assigned to u is covered, and so is any account of client 3.
    return {userClientIds, std::nullopt, user->uuid};
}

std::optional<std::set<qint64>> AccountScope::accessibleClients(const std::optional<User>& user,
                                                                const std::set<qint64>& userClientIds)
{
    if (!user)
        return std::set<qint64>{};
    if (isSuperAdmin(*user))
        return std::nullopt;
    return userClientIds;
}

bool AccountScope::covers(const std::optional<qint64>& clientId, const std::optional<QString>& assignedTo) const
{
    // The agent filter rejects first and holds even when no client filter is set.
    if (agentUuid && assignedTo != agentUuid)
        return false;
    // No client set means every client.
    if (!clientIds)
        return true;
    if (alsoAssignedTo && assignedTo == alsoAssignedTo)
        return true;
    // An account with neither a client nor an assignee is covered only when there is no client
    // filter and no agent filter.
    return clientId && clientIds->contains(*clientId);
}

}  // namespace virav
