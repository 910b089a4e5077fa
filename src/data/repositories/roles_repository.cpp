/*
 * Runs each role job on the database connection through database_.run, so every call returns a
 * future. Each change opens a transaction, checks that the actor is a super administrator, checks
 * the name, writes the row and its audit entry, and only then commits. Permissions are stored as
 * the text of a JSON array: encodePerms writes it, decodePerms reads it back, and grantedSections
 * turns it into a set of section keys. seedRoles adds the two default roles only when the roles
 * count is zero, then hands their stamps to SeedStamp.
 */
#include "data/repositories/roles_repository.h"

#include "core/access/app_section.h"
#include "core/platform/uuid.h"
#include "data/database/app_database.h"
#include "data/database/app_database_manager.h"
#include "data/repositories/actor_permissions.h"
#include "data/repositories/seed_stamp.h"
#include "tables/roles_table.h"

#include <nlohmann/json.hpp>

namespace virav {
namespace {

// The entity name under which every audit entry in this file is written.
const QString kRoleEntity = QStringLiteral("role");

// Reads the row back by its new id, so the returned Role carries what the table filled in, not
// only the fields that were set here. seedRoles calls it with an empty actor.
Role insertRole(SqlConnection& c, const NewRole& role, const Actor& actor)
{
    auto row = RolesCompanion::insert(role.uuid.value_or(platform::newUuid()), role.name);
    row.permissions = RolesRepository::encodePerms(role.permissions);
    row.isActive = role.isActive;
    const qint64 id = c.insert(row);
    // Dereferenced without a check: the row was inserted just above, on the same connection.
    Role stored = *c.selectRow<Role>(QStringLiteral("SELECT * FROM roles WHERE id = ?"), {id});
    AuditWriter::write(c, {QStringLiteral("create"), kRoleEntity, stored.uuid,
                           QStringLiteral("Created role %1.").arg(AuditWriter::quoted(role.name)), actor});
    return stored;
}

void requireRoleName(const QString& name)
{
    // The table refuses an empty name; a name of blanks would show as an empty card.
    if (name.trimmed().isEmpty())
        throw InvalidDataError(
            QStringLiteral("the role name %1").arg(AuditWriter::quoted(name)),
            {{QStringLiteral("name"), QStringLiteral("A role needs a name that is not only blanks.")}});
}

// A string element gives its plain text. Any other element gives its JSON text (the number 3
// becomes "3"), so an element's type never makes decoding fail.
QString jsonElementText(const nlohmann::json& element)
{
    if (element.is_string())
        return QString::fromStdString(element.get<std::string>());
    return QString::fromStdString(element.dump());
}

}  // namespace

RolesRepository::RolesRepository(AppDatabase& database, platform::Clock clock)
    : database_(database),
      clock_(std::move(clock))
{}

QFuture<std::vector<Role>> RolesRepository::roles() const
{
    return database_.run([](SqlConnection& c) {
        return c.selectRows<Role>(
            QStringLiteral("SELECT * FROM roles WHERE deleted_at IS NULL ORDER BY sort_order, name"));
    });
}

QFuture<std::optional<Role>> RolesRepository::roleByUuid(const std::optional<QString>& uuid) const
{
    // With no uuid, no database job runs and the future is already finished.
    if (!uuid)
        return QtFuture::makeReadyFuture(std::optional<Role>());
    return database_.run([uuid = *uuid](SqlConnection& c) {
        return c.selectRow<Role>(QStringLiteral("SELECT * FROM roles WHERE uuid = ? LIMIT 1"), {uuid});
    });
}

QFuture<Role> RolesRepository::createRole(const NewRole& role, const Actor& actor) const
{
    return database_.run([role, actor](SqlConnection& c) {
        Transaction transaction(c);
        ActorPermissions::requireSuperAdmin(c, actor, QStringLiteral("Creating a role"));
        requireRoleName(role.name);
        Role stored = insertRole(c, role, actor);
        transaction.commit();
        return stored;
    });
}

QFuture<void> RolesRepository::updateRole(const Role& role, const QString& name, const QStringList& permissions,
                                          bool isActive, const Actor& actor) const
{
    // The clock is read on the calling thread when the job is queued, not when it runs, so
    // updatedAt is the time of the request.
    return database_.run([role, name, permissions, isActive, actor, now = clock_()](SqlConnection& c) {
        Transaction transaction(c);
        ActorPermissions::requireSuperAdmin(c, actor, QStringLiteral("Editing a role"));
        requireRoleName(name);
        c.update(
            RolesCompanion{
                .name = name,
                .permissions = encodePerms(permissions),
                .isActive = isActive,
                .updatedAt = now,
                .syncStatus = QStringLiteral("pending"),
            },
            QStringLiteral("id = ?"), {role.id});
        const QString state = isActive ? QStringLiteral("active") : QStringLiteral("inactive");
        AuditWriter::write(c, {QStringLiteral("update"), kRoleEntity, role.uuid,
                               QStringLiteral("Updated role %1 (%2).").arg(AuditWriter::quoted(name), state), actor});
        transaction.commit();
    });
}

QFuture<void> RolesRepository::deleteRole(const Role& role, const Actor& actor) const
{
    // A soft delete: the row stays with deletedAt set and is made inactive. roles() hides it, but
    // roleByUuid still finds it.
    return database_.run([role, actor, now = clock_()](SqlConnection& c) {
        Transaction transaction(c);
        ActorPermissions::requireSuperAdmin(c, actor, QStringLiteral("Deleting a role"));
        c.update(
            RolesCompanion{
                .isActive = false,
                .updatedAt = now,
                .deletedAt = std::optional<QDateTime>(now),
                .syncStatus = QStringLiteral("pending"),
            },
            QStringLiteral("id = ?"), {role.id});
        AuditWriter::write(c, {QStringLiteral("delete"), kRoleEntity, role.uuid,
                               QStringLiteral("Deleted role %1.").arg(AuditWriter::quoted(role.name)), actor});
        transaction.commit();
    });
}

QFuture<void> RolesRepository::seedRoles() const
{
    return database_.run([](SqlConnection& c) {
        Transaction transaction(c);
        // The defaults go in only when the count is zero, so the office's own roles never get the
        // defaults added beside them.
        if (c.managers().roles().count() == 0) {
            // Passing a fixed uuid (kCollectorUuid) lets every PC seed the same row rather than
            // one copy each.
            insertRole(c,
                       {QStringLiteral("Collector"),
                        // "crm" and "leads" name no section; they stay as every seeded role has had them.
                        {app_section::id(Section::Dashboard), app_section::id(Section::Accounts), QStringLiteral("crm"),
                         QStringLiteral("leads"), app_section::id(Section::Media)},
                        kCollectorUuid},
                       {});
            insertRole(c,
                       {QStringLiteral("Finance Staff"),
                        {app_section::id(Section::Dashboard), app_section::id(Section::Expenses),
                         app_section::id(Section::CashFlow)},
                        kFinanceStaffUuid},
                       {});
        }
        // Written with this start's time, like any role; the defaults then take the fixed stamp.
        SeedStamp::settle(c, QStringLiteral("roles"), {kCollectorUuid, kFinanceStaffUuid});
        transaction.commit();
    });
}

QStringList RolesRepository::decodePerms(const QString& permissions)
{
    // The empty text counts as an empty list instead of a parse error.
    if (permissions.isEmpty())
        return {};
    nlohmann::json parsed;
    try {
        parsed = nlohmann::json::parse(permissions.toStdString());
    } catch (const nlohmann::json::parse_error& error) {
        // A parse failure becomes PermissionsFormatError, so callers catch a single error type for
        // every bad text.
        throw PermissionsFormatError(std::string("The permissions are not JSON: ") + error.what());
    }
    if (!parsed.is_array())
        throw PermissionsFormatError("The permissions are not a JSON array.");
    QStringList keys;
    for (const auto& element : parsed)
        keys << jsonElementText(element);
    return keys;
}

QString RolesRepository::encodePerms(const QStringList& keys)
{
    // An empty key list is written as "[]", never as the empty text. decodePerms reads both as an
    // empty list.
    nlohmann::json array = nlohmann::json::array();
    for (const QString& key : keys)
        array.push_back(key.toStdString());
    return QString::fromStdString(array.dump());
}

std::optional<QSet<QString>> RolesRepository::grantedSections(const std::optional<QString>& permissions, bool isActive)
{
    // Gives none, not an empty set, so a caller can tell a role that does not apply from one that
    // grants no sections.
    if (!permissions || !isActive)
        return std::nullopt;
    try {
        const QStringList keys = decodePerms(*permissions);
        return QSet<QString>(keys.begin(), keys.end());
    } catch (const PermissionsFormatError&) {
        return std::nullopt;
    }
}

}  // namespace virav
