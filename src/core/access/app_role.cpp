/*
 * Keeps each role's three texts in one switch: the stored code, the shown label and the debug
 * name. Each accessor reads its field from that switch, and fromValue reverses the code by
 * scanning kAll.
 */
#include "core/access/app_role.h"

namespace virav::app_role {
namespace {

struct RoleText {
    const char* value;
    const char* label;
    const char* name;
};

RoleText textOf(AppRole role)
{
    switch (role) {
    case AppRole::SuperAdmin:
        return {"super_admin", "Super Admin", "superAdmin"};
    case AppRole::Admin:
        return {"admin", "Admin", "admin"};
    case AppRole::Supervisor:
        return {"supervisor", "Supervisor", "supervisor"};
    case AppRole::Manager:
        return {"manager", "Manager", "manager"};
    case AppRole::Agent:
        break;
    }
    // Agent and any value outside the enum share this fallback.
    return {"agent", "Agent", "agent"};
}

}  // namespace

QString value(AppRole role)
{
    return QLatin1String(textOf(role).value);
}

QString label(AppRole role)
{
    return QLatin1String(textOf(role).label);
}

QString toString(AppRole role)
{
    return QStringLiteral("AppRole.") + QLatin1String(textOf(role).name);
}

AppRole fromValue(QStringView code)
{
    // A linear scan over the five roles. "Admin" matches no code because the match is
    // case-sensitive, so it reads as Agent.
    for (AppRole role : kAll) {
        if (code == QLatin1String(textOf(role).value))
            return role;
    }
    return AppRole::Agent;
}

}  // namespace virav::app_role
