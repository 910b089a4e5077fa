#pragma once

#include "core/access/app_role.h"

#include <QSet>
#include <QString>

#include <optional>
#include <vector>

namespace virav {

// Every section of the application, in sidebar order. The one list the navigation, the screens,
// the roles screens and the default roles read: a section added here that lacks its icon or its
// screen does not compile (both are switches over this enum).
enum class Section {
    Dashboard,
    Calendar,
    Clients,
    Accounts,
    Templates,
    FieldVisits,
    SmsBlast,
    EmailBlast,
    Expenses,
    Reports,
    Commission,
    CashFlow,
    Media,
    TimeCards,
    Leave,
    Users,
    Roles,
    Sync,
};

// How a custom role offers a section: its wording and group on the roles screens.
struct SectionGrant {
    QString label;
    QString group;  // "Operations" or "Finance"

    bool operator==(const SectionGrant&) const = default;
};

// One section: its id (kept in the navigation state and, for sections a custom role can grant, in
// a role's permission list), its sidebar wording and group, who sees it by built-in role, and how
// a custom role grants it.
struct SectionEntry {
    Section section;
    QString id;
    QString label;               // sidebar, top bar and window wording
    QString group;               // sidebar group; empty for an entry outside any group
    std::vector<AppRole> roles;  // who sees it when no custom role applies
    bool superAdminOnly = false;
    std::optional<SectionGrant> grant;  // none: no custom role can grant it

    bool operator==(const SectionEntry&) const = default;
};

// A section that a custom role can grant. The key is stored in a role's permission list and is
// the id of its section.
struct AppSection {
    QString key;
    QString label;
    QString group;  // "Operations" or "Finance"

    bool operator==(const AppSection&) const = default;
};

namespace app_section {

inline const QString kOperations = QStringLiteral("Operations");
inline const QString kFinance = QStringLiteral("Finance");

// Every section, in sidebar order.
const std::vector<SectionEntry>& sections();
const SectionEntry& entry(Section section);
// The section's id ("expenses"): what a role's permission list holds for it.
const QString& id(Section section);

// Every grantable section, Operations first, in the order the roles screens offer them.
const std::vector<AppSection>& all();
std::optional<AppSection> forKey(QStringView key);

// Whether a user reaches the section: the sidebar shows it and the operations behind it let them
// through. A super administrator reaches everything; nobody else reaches a super-admin-only
// section; otherwise an applying custom role's keys replace the built-in role's entries.
bool reaches(const SectionEntry& entry, AppRole builtInRole, const std::optional<QSet<QString>>& customPermissions);

}  // namespace app_section
}  // namespace virav
