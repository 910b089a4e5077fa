#include "features/shell/nav_config.h"

#include "data/repositories/roles_repository.h"

#include <algorithm>

namespace virav {
namespace {

const std::vector<AppRole> kAllRoles{AppRole::SuperAdmin, AppRole::Admin, AppRole::Supervisor, AppRole::Manager,
                                     AppRole::Agent};
const std::vector<AppRole> kAllButAgent{AppRole::SuperAdmin, AppRole::Admin, AppRole::Supervisor, AppRole::Manager};
const std::vector<AppRole> kAdmins{AppRole::SuperAdmin, AppRole::Admin};
const std::vector<AppRole> kSuperAdmin{AppRole::SuperAdmin};

NavItem entry(const char* id, const char* label, LineIcon icon, const char* group, const std::vector<AppRole>& roles,
              bool superAdminOnly = false)
{
    return NavItem{QString::fromUtf8(id), QString::fromUtf8(label), icon, QString::fromUtf8(group), roles,
                   superAdminOnly};
}

}  // namespace

bool NavItem::visibleForBuiltIn(AppRole role) const
{
    return std::find(roles.begin(), roles.end(), role) != roles.end();
}

const std::vector<NavItem>& NavConfig::items()
{
    static const std::vector<NavItem> kItems{
        entry("dashboard", "Dashboard", LineIcon::Dashboard, "", kAllRoles),
        entry("calendar", "Calendar", LineIcon::Calendar, "", kAllRoles),
        entry("clients", "Clients", LineIcon::Briefcase, "CRM", kAdmins),
        entry("accounts", "CRM", LineIcon::Contacts, "CRM", kAllRoles),
        entry("templates", "Templates", LineIcon::Article, "CRM", kAllRoles),
        entry("field", "Field Visits", LineIcon::LocationPin, "CRM", kAllRoles),
        entry("sms_blast", "SMS Blasting", LineIcon::Sms, "CRM", kAllButAgent),
        entry("email_blast", "Email Blasting", LineIcon::Email, "CRM", kAllButAgent),
        entry("expenses", "Expenses", LineIcon::Receipt, "Finance", kAllButAgent),
        entry("reports", "Reports", LineIcon::Insights, "Finance", kAllButAgent),
        entry("commission", "Commission", LineIcon::Payments, "Finance", kAllButAgent),
        entry("cashflow", "CashFlow", LineIcon::CashFlow, "Finance", kAllButAgent),
        entry("media", "Media Library", LineIcon::Media, "", kAllRoles),
        entry("time_cards", "Time Cards", LineIcon::TimeCard, "Team", kAllRoles),
        entry("leave", "Leave", LineIcon::Leave, "Team", kAllRoles),
        entry("users", "Users & Roles", LineIcon::Users, "Administration", kSuperAdmin, true),
        entry("roles", "Roles & Access", LineIcon::Roles, "Administration", kSuperAdmin, true),
        entry("sync", "LAN Sync", LineIcon::Sync, "Administration", kAdmins),
    };
    return kItems;
}

std::optional<NavItem> NavConfig::item(const QString& id)
{
    for (const NavItem& candidate : items()) {
        if (candidate.id == id)
            return candidate;
    }
    return std::nullopt;
}

std::optional<QSet<QString>> NavConfig::customPermissions(const std::optional<QString>& permissions, bool isActive)
{
    if (!permissions || !isActive)
        return std::nullopt;
    try {
        const QStringList keys = RolesRepository::decodePerms(*permissions);
        return QSet<QString>(keys.begin(), keys.end());
    } catch (const PermissionsFormatError&) {
        return std::nullopt;
    }
}

std::vector<NavItem> NavConfig::visibleItems(AppRole builtInRole, const std::optional<QSet<QString>>& customPermissions)
{
    std::vector<NavItem> visible;
    for (const NavItem& candidate : items()) {
        bool shown = false;
        if (builtInRole == AppRole::SuperAdmin)
            shown = true;
        else if (candidate.superAdminOnly)
            shown = false;
        else if (customPermissions)
            shown = customPermissions->contains(candidate.id);
        else
            shown = candidate.visibleForBuiltIn(builtInRole);
        if (shown)
            visible.push_back(candidate);
    }
    return visible;
}

std::optional<NavItem> NavConfig::shownItem(const std::vector<NavItem>& visible,
                                            const std::optional<QString>& selectedId)
{
    if (visible.empty())
        return std::nullopt;
    if (selectedId) {
        for (const NavItem& candidate : visible) {
            if (candidate.id == *selectedId)
                return candidate;
        }
    }
    return visible.front();
}

std::vector<SidebarRow> NavConfig::sidebarRows(const std::vector<NavItem>& visible, const QString& shownId,
                                               const QSet<QString>& collapsedGroups)
{
    std::vector<SidebarRow> rows;
    std::optional<QString> currentGroup;
    for (const NavItem& candidate : visible) {
        const bool inGroup = !candidate.group.isEmpty();
        if (!inGroup) {
            currentGroup.reset();
        } else if (currentGroup != candidate.group) {
            currentGroup = candidate.group;
            rows.push_back({SidebarRow::Kind::Header, candidate.group, std::nullopt,
                            collapsedGroups.contains(candidate.group), false, false});
        }
        if (inGroup && collapsedGroups.contains(candidate.group))
            continue;
        rows.push_back({SidebarRow::Kind::Entry, candidate.group, candidate, false, inGroup, candidate.id == shownId});
    }
    return rows;
}

}  // namespace virav
