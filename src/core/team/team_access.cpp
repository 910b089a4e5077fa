#include "core/team/team_access.h"

#include "core/access/app_role.h"

namespace virav::team_access {

bool isManager(QStringView storedRole)
{
    return app_role::fromValue(storedRole) != AppRole::Agent;
}

}  // namespace virav::team_access
