#include "core/collections/collections_capabilities.h"

#include "core/access/app_role.h"
#include "tables/users_table.h"

namespace virav {

bool CollectionsCapabilities::canManageData(const std::optional<User>& user)
{
    return user && app_role::fromValue(user->role) == AppRole::SuperAdmin;
}

bool CollectionsCapabilities::canAssign(const std::optional<User>& user)
{
    return user && app_role::fromValue(user->role) != AppRole::Agent;
}

}  // namespace virav
