#pragma once

#include "core/access/app_role.h"
#include "core/access/app_section.h"
#include "features/common/line_icons.h"

#include <QSet>
#include <QString>

#include <optional>
#include <vector>

namespace virav {

// One entry of the navigation: a section of the application, as the section table has it, with
// its icon.
struct NavItem {
    Section section;
    QString id;     // the section id; equal to an AppSection key where one exists
    QString label;  // sidebar, top bar and placeholder title
    LineIcon icon;
    QString group;               // sidebar group; empty for an entry outside any group
    std::vector<AppRole> roles;  // who sees it when no custom role applies
    bool superAdminOnly = false;

    bool operator==(const NavItem&) const = default;
};

// A row of the sidebar: a group header or an entry.
struct SidebarRow {
    enum class Kind { Header, Entry };

    Kind kind;
    QString group;                // the header's group, or the entry's
    std::optional<NavItem> item;  // entries only
    bool collapsed = false;       // headers only
    bool indented = false;        // entries of a group
    bool shown = false;           // the entry whose screen is shown

    bool operator==(const SidebarRow&) const = default;
};

// The fixed navigation list and the rules that turn a role into what the sidebar shows.
class NavConfig {
public:
    NavConfig() = delete;

    // Every section's entry, in sidebar order.
    static const std::vector<NavItem>& items();
    static std::optional<NavItem> item(const QString& id);
    // The sidebar's picture of a section.
    static LineIcon icon(Section section);

    // The section keys of a custom role, or none when it does not apply: no role, an inactive or
    // deleted one, or a permission list that does not decode (which only a row received from the
    // hub could hold; it is treated like a role that could not be read).
    static std::optional<QSet<QString>> customPermissions(const std::optional<QString>& permissions, bool isActive);

    // The entries the user may see, in list order. A super admin sees everything; super-admin-only
    // entries are hidden from everyone else; otherwise custom permissions, when present, replace
    // the built-in role's entries.
    static std::vector<NavItem> visibleItems(AppRole builtInRole,
                                             const std::optional<QSet<QString>>& customPermissions);

    // The entry whose screen is shown: the selected one when visible, else the first visible one.
    static std::optional<NavItem> shownItem(const std::vector<NavItem>& visible,
                                            const std::optional<QString>& selectedId);

    // The sidebar's rows: a header wherever a group starts (anew after an entry outside any group),
    // the entries of a collapsed group left out.
    static std::vector<SidebarRow> sidebarRows(const std::vector<NavItem>& visible, const QString& shownId,
                                               const QSet<QString>& collapsedGroups);
};

}  // namespace virav
