#pragma once

#include "core/access/app_role.h"
#include "core/access/app_section.h"

#include <QSet>
#include <QString>

#include <optional>
#include <vector>

namespace virav {

// What some users may do beyond working in a section: each right belongs to the section whose
// screens offer it, and within it to some built-in roles.
enum class AccessRight {
    AssignAccounts,    // distribute, choose an account's agent, filter by agent
    ManageTimeCards,   // everyone's cards, cards entered by hand
    ManageLeave,       // everyone's requests, reviews, requests filed for someone else
    ChangeCompliance,  // save the compliance settings
};

namespace access_right {

struct RightRule {
    Section section;
    std::vector<AppRole> roles;
    QString holders;  // who holds it, as a refusal names them: "a manager (...)"
};

const RightRule& rule(AccessRight right);

// Whether the built-in role is one that holds the right where it reaches the right's section.
bool roleHolds(AccessRight right, AppRole builtInRole);

// The one rule for every right: the user reaches the right's section as the sidebar shows it (an
// active custom role's sections in place of the built-in role's; everything for a super
// administrator), and their built-in role holds the right there. A custom role that leaves the
// section out takes the right away; one that adds the section gives it only to a role that holds
// it.
bool holds(AccessRight right, AppRole builtInRole, const std::optional<QSet<QString>>& customSections);

}  // namespace access_right
}  // namespace virav
