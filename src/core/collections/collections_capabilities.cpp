/*
 * Answers two permission questions from an optional signed-in user. No user gives false for both,
 * and each judges the role through app_role::fromValue rather than the stored text.
 */
#include "core/collections/collections_capabilities.h"

#include "core/access/access_right.h"
#include "core/access/app_role.h"
#include "tables/users_table.h"

namespace virav {

bool CollectionsCapabilities::canManageData(const std::optional<User>& user)
{
    return user && app_role::fromValue(user->role) == AppRole::SuperAdmin;
}

bool CollectionsCapabilities::canAssign(const std::optional<User>& user,
                                        const std::optional<QSet<QString>>& customSections)
{
    return user && access_right::holds(AccessRight::AssignAccounts, app_role::fromValue(user->role), customSections);
}

}  // namespace virav
