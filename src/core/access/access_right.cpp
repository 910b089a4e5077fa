/*
 * Maps each access right to its rule: the section, the built-in roles that hold it, and the
 * wording a refusal uses. The rules are function-local statics built on first call. roleHolds
 * searches a rule's role list, and holds adds the app_section reach test for the rule's section.
 */
#include "core/access/access_right.h"

#include <algorithm>

namespace virav::access_right {
namespace {

// Every built-in role but Agent; assigning accounts, time cards and leave all share this list.
const std::vector<AppRole> kRightHoldersAllButAgent{AppRole::SuperAdmin, AppRole::Admin, AppRole::Supervisor,
                                                    AppRole::Manager};
const std::vector<AppRole> kRightHoldersAdministrators{AppRole::SuperAdmin, AppRole::Admin};

}  // namespace

const RightRule& rule(AccessRight right)
{
    static const RightRule kAssign{Section::Accounts, kRightHoldersAllButAgent,
                                   QStringLiteral("a user who may assign accounts (an administrator, supervisor or "
                                                  "manager)")};
    static const RightRule kTimeCards{
        Section::TimeCards, kRightHoldersAllButAgent,
        QStringLiteral("a manager (a super administrator, administrator, supervisor or manager)")};
    static const RightRule kLeave{
        Section::Leave, kRightHoldersAllButAgent,
        QStringLiteral("a manager (a super administrator, administrator, supervisor or manager)")};
    // Compliance sits in the Accounts section, like assigning accounts, but only the two
    // administrator roles hold it.
    static const RightRule kCompliance{Section::Accounts, kRightHoldersAdministrators,
                                       QStringLiteral("the super administrator or an administrator")};
    switch (right) {
    case AccessRight::AssignAccounts:
        return kAssign;
    case AccessRight::ManageTimeCards:
        return kTimeCards;
    case AccessRight::ManageLeave:
        return kLeave;
    case AccessRight::ChangeCompliance:
        return kCompliance;
    }
    // Reached only for a value outside the enum, which gets the rule with the fewest holders.
    return kCompliance;
}

bool roleHolds(AccessRight right, AppRole builtInRole)
{
    const std::vector<AppRole>& roles = rule(right).roles;
    return std::find(roles.begin(), roles.end(), builtInRole) != roles.end();
}

bool holds(AccessRight right, AppRole builtInRole, const std::optional<QSet<QString>>& customSections)
{
    // Both tests must pass. For example, a Manager whose custom role lacks "time_cards" passes the
    // role test for ManageTimeCards but fails reaches, so holds is false.
    return roleHolds(right, builtInRole) &&
           app_section::reaches(app_section::entry(rule(right).section), builtInRole, customSections);
}

}  // namespace virav::access_right
