#pragma once

#include "tables/users_table.h"

#include <QString>

#include <optional>
#include <set>

namespace virav {

// What a user may see of the collection accounts.
// clientIds: none = every client, an empty set = nothing, else only these clients' accounts.
// agentUuid: when present, only accounts assigned to that user.
struct AccountScope {
    std::optional<std::set<qint64>> clientIds;
    std::optional<QString> agentUuid;

    // Every account (the super admin, and summaries that are not scoped).
    static AccountScope unrestricted() { return {}; }
    // No account at all (nobody signed in).
    static AccountScope nothing() { return {std::set<qint64>{}, std::nullopt}; }

    // Whether the scope of this user depends on the user's client assignments. When false,
    // forUser ignores its clients argument, so callers can skip reading them.
    static bool needsClientAssignments(const std::optional<User>& user);
    // Whether the user works only the accounts assigned to them (an agent). Such a user's clients
    // are those of the live accounts assigned to them, not client assignments.
    static bool worksOwnAccountsOnly(const std::optional<User>& user);
    // The role table: nobody sees nothing, the super admin everything, an agent the live accounts
    // assigned to the user whatever their client, every other role all accounts of the user's
    // clients. Only the stored role text counts; an unknown text reads as agent.
    // An agent's scope does not rest on client assignments: distribution hands accounts to agents
    // while only administrators, managers and supervisors are ever assigned to clients, so an
    // agent limited to assigned clients would never see the accounts dealt to them.
    static AccountScope forUser(const std::optional<User>& user, const std::set<qint64>& userClientIds);
    // The clients a user may pick from: an empty set for nobody, none (every client) for the
    // super admin, the user's clients for anyone else. userClientIds are those of the user's client
    // assignments, or for a user who works only their own accounts the clients of those accounts.
    static std::optional<std::set<qint64>> accessibleClients(const std::optional<User>& user,
                                                             const std::set<qint64>& userClientIds);

    bool operator==(const AccountScope&) const = default;
};

}  // namespace virav
