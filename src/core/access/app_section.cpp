/*
 * Holds the table of every section, built once on first call, and answers lookups by Section, the
 * grantable list for custom roles, and whether a role reaches a section. entry indexes the table
 * by the enum's value, so the table's order must match the enum. all() builds its list through
 * entry from each listed section's grant. reaches applies its checks in a fixed order: super
 * administrator, then the super-admin-only flag, then custom permissions, then built-in roles.
 */
#include "core/access/app_section.h"

#include <algorithm>
#include <array>

namespace virav::app_section {
namespace {

// These lists fill each entry's roles, which is who sees the section when no custom role applies.
const std::vector<AppRole> kAllRoles{AppRole::SuperAdmin, AppRole::Admin, AppRole::Supervisor, AppRole::Manager,
                                     AppRole::Agent};
const std::vector<AppRole> kAllButAgent{AppRole::SuperAdmin, AppRole::Admin, AppRole::Supervisor, AppRole::Manager};
const std::vector<AppRole> kAdmins{AppRole::SuperAdmin, AppRole::Admin};
const std::vector<AppRole> kSuperAdmin{AppRole::SuperAdmin};

// Makes one entry. By default it is not super-admin-only and has no grant, so no custom role can
// offer it.
SectionEntry section(Section section, const char* id, const char* label, const char* group,
                     const std::vector<AppRole>& roles, std::optional<SectionGrant> grant = std::nullopt,
                     bool superAdminOnly = false)
{
    return SectionEntry{section, QString::fromUtf8(id), QString::fromUtf8(label), QString::fromUtf8(group),
                        roles,   superAdminOnly,        std::move(grant)};
}

SectionGrant operations(const char* label)
{
    return {QString::fromUtf8(label), kOperations};
}

SectionGrant finance(const char* label)
{
    return {QString::fromUtf8(label), kFinance};
}

// The roles screens list the grantable sections by group, Finance in its own order.
constexpr std::array kGrantOrder{Section::Dashboard,  Section::Accounts,   Section::Templates, Section::FieldVisits,
                                 Section::SmsBlast,   Section::EmailBlast, Section::Media,     Section::Reports,
                                 Section::Commission, Section::Expenses,   Section::CashFlow};

}  // namespace

const std::vector<SectionEntry>& sections()
{
    // The order must follow the Section enum, since entry indexes by position. Calendar, Clients,
    // TimeCards, Leave, Users, Roles and Sync carry no grant, so none of them appears among the
    // grantable sections.
    static const std::vector<SectionEntry> kSections{
        section(Section::Dashboard, "dashboard", "Dashboard", "", kAllRoles, operations("Dashboard")),
        section(Section::Calendar, "calendar", "Calendar", "", kAllRoles),
        section(Section::Clients, "clients", "Clients", "CRM", kAdmins),
        section(Section::Accounts, "accounts", "CRM", "CRM", kAllRoles, operations("CRM (Collection Accounts)")),
        section(Section::Templates, "templates", "Templates", "CRM", kAllRoles, operations("Letter & SMS Templates")),
        section(Section::FieldVisits, "field", "Field Visits", "CRM", kAllRoles, operations("Field Visits")),
        section(Section::SmsBlast, "sms_blast", "SMS Blasting", "CRM", kAllButAgent, operations("SMS Blasting")),
        section(Section::EmailBlast, "email_blast", "Email Blasting", "CRM", kAllButAgent,
                operations("Email Blasting")),
        section(Section::Expenses, "expenses", "Expenses", "Finance", kAllButAgent, finance("Expenses")),
        section(Section::Reports, "reports", "Reports", "Finance", kAllButAgent, finance("Reports")),
        section(Section::Commission, "commission", "Commission", "Finance", kAllButAgent, finance("Agent Commission")),
        section(Section::CashFlow, "cashflow", "CashFlow", "Finance", kAllButAgent, finance("Cash Flow")),
        section(Section::Media, "media", "Media Library", "", kAllRoles, operations("Media Library")),
        section(Section::TimeCards, "time_cards", "Time Cards", "Team", kAllRoles),
        section(Section::Leave, "leave", "Leave", "Team", kAllRoles),
        section(Section::Users, "users", "Users & Roles", "Administration", kSuperAdmin, std::nullopt, true),
        section(Section::Roles, "roles", "Roles & Access", "Administration", kSuperAdmin, std::nullopt, true),
        section(Section::Sync, "sync", "LAN Sync", "Administration", kAdmins),
    };
    return kSections;
}

const SectionEntry& entry(Section wanted)
{
    // The table lists the sections in the enum's order.
    return sections()[size_t(wanted)];
}

const QString& id(Section section)
{
    return entry(section).id;
}

const std::vector<AppSection>& all()
{
    // Built once. Each section in kGrantOrder is one with a grant, because grant is read here
    // without a check. The Finance ones follow kGrantOrder (Reports, Commission, Expenses,
    // CashFlow), not the sidebar order.
    static const std::vector<AppSection> kGrantable = [] {
        std::vector<AppSection> grantable;
        for (const Section section : kGrantOrder) {
            const SectionEntry& granted = entry(section);
            grantable.push_back({granted.id, granted.grant->label, granted.grant->group});
        }
        return grantable;
    }();
    return kGrantable;
}

std::optional<AppSection> forKey(QStringView key)
{
    // A linear scan of the grantable list. The key of a section without a grant, such as
    // "calendar", finds nothing.
    for (const AppSection& section : all()) {
        if (section.key == key)
            return section;
    }
    return std::nullopt;
}

bool reaches(const SectionEntry& entry, AppRole builtInRole, const std::optional<QSet<QString>>& customPermissions)
{
    // The super administrator is checked first, so a custom role can never narrow their reach. The
    // super-admin-only check comes next, so no custom role can grant Users or Roles.
    if (builtInRole == AppRole::SuperAdmin)
        return true;
    if (entry.superAdminOnly)
        return false;
    // Custom permissions, when present, replace the built-in list entirely. An Agent whose set
    // holds "sms_blast" reaches it even though kAllButAgent leaves Agent out, and an empty set
    // reaches nothing.
    if (customPermissions)
        return customPermissions->contains(entry.id);
    return std::find(entry.roles.begin(), entry.roles.end(), builtInRole) != entry.roles.end();
}

}  // namespace virav::app_section
