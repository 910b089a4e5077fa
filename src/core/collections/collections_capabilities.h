#pragma once

#include "tables/users_table.h"

#include <QSet>
#include <QString>

#include <optional>

namespace virav {

// What the signed-in user may do on the collections screens beyond working accounts.
class CollectionsCapabilities {
public:
    CollectionsCapabilities() = delete;

    // Import, clear all, the client tools: the super admin only (who reaches every section, so no
    // custom role changes it).
    static bool canManageData(const std::optional<User>& user);
    // Distribution, the agent filter, the assignee choice: the right AssignAccounts, judged as the
    // engine judges it (access_right::holds) from the role and the sections of the user's custom
    // role, none when no active custom role applies.
    static bool canAssign(const std::optional<User>& user, const std::optional<QSet<QString>>& customSections);
};

}  // namespace virav
