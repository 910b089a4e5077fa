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
    // The role table: nobody sees nothing, the super admin everything, an agent the accounts of
    // the user's clients assigned to the user, every other role all accounts of the user's clients.
    // Only the stored role text counts; an unknown text reads as agent.
    static AccountScope forUser(const std::optional<User>& user, const std::set<qint64>& userClientIds);
    // The clients a user may pick from: an empty set for nobody, none (every client) for the
    // super admin, the user's clients for anyone else, agents included.
    static std::optional<std::set<qint64>> accessibleClients(const std::optional<User>& user,
                                                             const std::set<qint64>& userClientIds);

    bool operator==(const AccountScope&) const = default;
};

}  // namespace virav
