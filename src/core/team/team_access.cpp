/*
 * Maps a stored role text to its built-in role and asks whether that role holds ManageTimeCards.
 */
#include "core/team/team_access.h"

#include "core/access/access_right.h"
#include "core/access/app_role.h"

namespace virav::team_access {

bool isManager(QStringView storedRole)
{
    return access_right::roleHolds(AccessRight::ManageTimeCards, app_role::fromValue(storedRole));
}

}  // namespace virav::team_access
