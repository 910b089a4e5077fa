#pragma once

#include "core/platform/clock.h"
#include "data/repositories/audit_writer.h"
#include "tables/roles_table.h"

#include <QFuture>
#include <QSet>
#include <QString>
#include <QStringList>

#include <optional>
#include <stdexcept>
#include <vector>

namespace virav {

class AppDatabase;

// A permissions text that is not a JSON array.
class PermissionsFormatError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

struct NewRole {
    QString name;
    QStringList permissions;
    std::optional<QString> uuid;  // a new random uuid when none
    bool isActive = true;
};

// Custom roles: lists, creates, changes, soft-deletes and seeds them, each change with its audit
// entry in the same transaction. Only a stored super administrator creates, changes or deletes a
// role (PermissionDeniedError otherwise); a name of only blanks is refused. Deleting a role leaves
// the accounts that name it as they are: they fall back to their built-in role's sections.
class RolesRepository {
public:
    static inline const QString kCollectorUuid = QStringLiteral("role-seed-collector");
    static inline const QString kFinanceStaffUuid = QStringLiteral("role-seed-finance-staff");

    explicit RolesRepository(AppDatabase& database, platform::Clock clock = platform::systemClock());

    // Live roles, active and inactive, by sort order then name.
    QFuture<std::vector<Role>> roles() const;
    // Any row with that uuid, deleted ones included; none at once for no uuid.
    QFuture<std::optional<Role>> roleByUuid(const std::optional<QString>& uuid) const;
    QFuture<Role> createRole(const NewRole& role, const Actor& actor) const;
    QFuture<void> updateRole(const Role& role, const QString& name, const QStringList& permissions, bool isActive,
                             const Actor& actor) const;
    QFuture<void> deleteRole(const Role& role, const Actor& actor) const;
    // Writes "Collector" and "Finance Staff" into a table that has no row at all, at SeedStamp's
    // fixed time (so that no PC's defaults outrank what the office did to them); defaults stamped by
    // an earlier start with its own time and untouched since take that time too.
    QFuture<void> seedRoles() const;

    // The section keys of a permissions text; throws PermissionsFormatError for anything but a
    // JSON array (the empty text is an empty list).
    static QStringList decodePerms(const QString& permissions);
    static QString encodePerms(const QStringList& keys);
    // The section keys a custom role grants, or none when it does not apply: an inactive role, or
    // a permission list that does not decode (which only a row received from the hub could hold;
    // it counts as a role that could not be read).
    static std::optional<QSet<QString>> grantedSections(const std::optional<QString>& permissions, bool isActive);

private:
    AppDatabase& database_;
    platform::Clock clock_;
};

}  // namespace virav
