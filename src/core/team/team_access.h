#pragma once

#include <QStringView>

namespace virav::team_access {

// Whether a user with this stored built-in role manages the team: sees everyone's time cards and
// leave, enters cards by hand and reviews leave. Super admins, admins, supervisors and managers do;
// agents and any unknown code do not. This is the built-in role's half of the rights
// ManageTimeCards and ManageLeave (access_right): the team pages, which alone ask, are shown only
// to someone who reaches them, which is the other half.
bool isManager(QStringView storedRole);

}  // namespace virav::team_access
