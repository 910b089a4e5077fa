#pragma once

#include <QString>

#include <array>

namespace virav {

// The five built-in roles, in their declaration order.
enum class AppRole { SuperAdmin, Admin, Supervisor, Manager, Agent };

namespace app_role {

inline constexpr std::array<AppRole, 5> kAll{AppRole::SuperAdmin, AppRole::Admin, AppRole::Supervisor, AppRole::Manager,
                                             AppRole::Agent};

// The code stored in a user row's role column: "super_admin", "admin", ...
QString value(AppRole role);
// The label shown to people: "Super Admin", "Admin", ...
QString label(AppRole role);
// "AppRole.superAdmin", ...
QString toString(AppRole role);
// Exact, case-sensitive match on the stored code; anything else reads as an agent.
AppRole fromValue(QStringView code);

}  // namespace app_role
}  // namespace virav
