#pragma once

#include "tables/users_table.h"

#include <QString>

#include <optional>
#include <set>

namespace virav {

// What a user may see of the collection accounts.
// clientIds: none = every client, an empty set = nothing, else only these clients' accounts.
// agentUuid: when present, only accounts assigned to that user.
// alsoAssignedTo: when present, the accounts assigned to that user as well, whatever their client
// (and even with an empty clientIds).
struct AccountScope {
    std::optional<std::set<qint64>> clientIds;
    std::optional<QString> agentUuid;
    std::optional<QString> alsoAssignedTo;

    // Every account (the super admin, and summaries that are not scoped).
    static AccountScope unrestricted() { return {}; }
    // No account at all (nobody signed in).
    static AccountScope nothing() { return {std::set<qint64>{}, std::nullopt, std::nullopt}; }

    // Whether the scope of this user depends on the user's client assignments. When false,
    // forUser ignores its clients argument, so callers can skip reading them.
    static bool needsClientAssignments(const std::optional<User>& user);
    // Whether the user works only the accounts assigned to them (an agent). Such a user's clients
    // are those of the live accounts assigned to them, not client assignments.
    static bool worksOwnAccountsOnly(const std::optional<User>& user);
    // The role table: nobody sees nothing, the super admin everything, an agent the live accounts
    // assigned to the user whatever their client, every other role all accounts of the user's
    // clients and the accounts assigned to the user whatever their client. Only the stored role
    // text counts; an unknown text reads as agent.
    // Accounts assigned to a user are always in that user's scope: distribution deals accounts to
    // agents and supervisors alike, whose client assignments need not cover them, and a user who
    // was dealt accounts must see them.
    static AccountScope forUser(const std::optional<User>& user, const std::set<qint64>& userClientIds);
    // The clients a user may pick from: an empty set for nobody, none (every client) for the
    // super admin, the user's clients for anyone else. userClientIds are those of the user's client
    // assignments together with the clients of the live accounts assigned to the user (for a user
    // who works only their own accounts, the latter alone).
    static std::optional<std::set<qint64>> accessibleClients(const std::optional<User>& user,
                                                             const std::set<qint64>& userClientIds);

    // Whether an account of this client, assigned to this user, lies within the scope: the same
    // rule as the scope's SQL expression, for a row already read.
    bool covers(const std::optional<qint64>& clientId, const std::optional<QString>& assignedTo) const;

    bool operator==(const AccountScope&) const = default;
};

}  // namespace virav
