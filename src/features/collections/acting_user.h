#pragma once

#include "data/database/tables/users_table.h"
#include "data/repositories/audit_writer.h"

#include <optional>

namespace virav {

// The signed-in user as the engine records who made a change; nobody signed in gives an empty actor.
inline Actor actingUser(const std::optional<User>& user)
{
    if (!user)
        return {};
    return {user->uuid, user->name};
}

}  // namespace virav
