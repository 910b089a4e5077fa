#pragma once

#include "tables/users_table.h"

#include <optional>

namespace virav {

// What the signed-in user may do on the collections screens beyond working accounts. Only the
// stored role text counts; a custom access role plays no part.
class CollectionsCapabilities {
public:
    CollectionsCapabilities() = delete;

    // Import, clear all, the client tools: the super admin only.
    static bool canManageData(const std::optional<User>& user);
    // Distribution, the agent filter, the assignee choice: any signed-in role but agent (an
    // unknown role text reads as agent).
    static bool canAssign(const std::optional<User>& user);
};

}  // namespace virav
