#pragma once

#include <QString>

#include <optional>
#include <vector>

namespace virav {

// A section that a custom role can grant. The key is stored in a role's permission list and is
// the id of a navigation entry.
struct AppSection {
    QString key;
    QString label;
    QString group;  // "Operations" or "Finance"

    bool operator==(const AppSection&) const = default;
};

namespace app_section {

inline const QString kOperations = QStringLiteral("Operations");
inline const QString kFinance = QStringLiteral("Finance");

// Every grantable section, Operations first, in the order the roles screens offer them.
const std::vector<AppSection>& all();
std::optional<AppSection> forKey(QStringView key);

}  // namespace app_section
}  // namespace virav
