/*
 * Turns the section table into navigation entries and applies the role rules that decide what the
 * sidebar lists, which entry is shown and how rows group. items() builds the list once and caches
 * it. visibleItems() filters that list by role, shownItem() picks one of the filtered entries, and
 * sidebarRows() lays the filtered list out with group headers. Every function is static, and none
 * holds state beyond the cached list.
 */
#include "features/shell/nav_config.h"

#include "data/repositories/roles_repository.h"

namespace virav {

const std::vector<NavItem>& NavConfig::items()
{
    // Built on the first call into a function-local static, so the list keeps section-table order
    // and is computed once; later calls return the same reference.
    static const std::vector<NavItem> kItems = [] {
        std::vector<NavItem> items;
        for (const SectionEntry& entry : app_section::sections())
            items.push_back({entry.section, entry.id, entry.label, icon(entry.section), entry.group, entry.roles,
                             entry.superAdminOnly});
        return items;
    }();
    return kItems;
}

LineIcon NavConfig::icon(Section section)
{
    // No default branch, so a compiler that warns on unhandled enum values can flag a new Section
    // left out here.
    switch (section) {
    case Section::Dashboard:
        return LineIcon::Dashboard;
    case Section::Calendar:
        return LineIcon::Calendar;
    case Section::Clients:
        return LineIcon::Briefcase;
    case Section::Accounts:
        return LineIcon::Contacts;
    case Section::Templates:
        return LineIcon::Article;
    case Section::FieldVisits:
        return LineIcon::LocationPin;
    case Section::SmsBlast:
        return LineIcon::Sms;
    case Section::EmailBlast:
        return LineIcon::Email;
    case Section::Expenses:
        return LineIcon::Receipt;
    case Section::Reports:
        return LineIcon::Insights;
    case Section::Commission:
        return LineIcon::Payments;
    case Section::CashFlow:
        return LineIcon::CashFlow;
    case Section::Media:
        return LineIcon::Media;
    case Section::TimeCards:
        return LineIcon::TimeCard;
    case Section::Leave:
        return LineIcon::Leave;
    case Section::Users:
        return LineIcon::Users;
    case Section::Roles:
        return LineIcon::Roles;
    case Section::Sync:
        break;
    }
    // Reached by Sync and by any value outside the enumerators.
    return LineIcon::Sync;
}

std::optional<NavItem> NavConfig::item(const QString& id)
{
    // A linear search over the cached list; an unknown id gives nullopt.
    for (const NavItem& candidate : items()) {
        if (candidate.id == id)
            return candidate;
    }
    return std::nullopt;
}

std::optional<QSet<QString>> NavConfig::customPermissions(const std::optional<QString>& permissions, bool isActive)
{
    return RolesRepository::grantedSections(permissions, isActive);
}

std::vector<NavItem> NavConfig::visibleItems(AppRole builtInRole, const std::optional<QSet<QString>>& customPermissions)
{
    std::vector<NavItem> visible;
    for (const NavItem& candidate : items()) {
        // The access decision itself rests with app_section::reaches; this loop only keeps list
        // order.
        if (app_section::reaches(app_section::entry(candidate.section), builtInRole, customPermissions))
            visible.push_back(candidate);
    }
    return visible;
}

std::optional<NavItem> NavConfig::shownItem(const std::vector<NavItem>& visible,
                                            const std::optional<QString>& selectedId)
{
    // With no visible entry there is nothing to show, which AppShell turns into its empty-access
    // line.
    if (visible.empty())
        return std::nullopt;
    // A selection that is absent, or names an entry this role cannot see, falls back to the first
    // visible entry, as when a selection outlives a change of role.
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
    // The group of the last header pushed. An ungrouped entry resets it, so the same group
    // appearing again gets a fresh header: entries A in g, B in none, C in g give header g, A, B,
    // header g, C.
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
        // The header is still emitted for a collapsed group and only its entries are skipped, so
        // the user can open it again.
        if (inGroup && collapsedGroups.contains(candidate.group))
            continue;
        // Entries of a group are indented; only the one whose id equals shownId is marked shown.
        rows.push_back({SidebarRow::Kind::Entry, candidate.group, candidate, false, inGroup, candidate.id == shownId});
    }
    return rows;
}

}  // namespace virav
