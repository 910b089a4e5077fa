#pragma once

#include <QStringView>

namespace virav::team_access {

// Whether a user with this stored built-in role manages the team: sees everyone's time cards and
// leave, enters cards by hand and reviews leave. Super admins, admins, supervisors and managers do;
// agents and any unknown code do not. A custom access role plays no part.
bool isManager(QStringView storedRole);

}  // namespace virav::team_access
