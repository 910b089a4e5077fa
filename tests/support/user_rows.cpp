/*
 * Seeds users and client assignments for tests, running each write on the database's connection
 * and waiting for it.
 */
#include "support/user_rows.h"

#include "core/platform/uuid.h"
#include "tables/client_assignments_table.h"

namespace virav::test {

// The name falls back to the username, the uuid to a new one, and the stored password is "*".
User storeUser(AppDatabase& database, const UserRow& row)
{
    return database.runAndWait([row](SqlConnection& c) {
        auto insert =
            UsersCompanion::insert(row.uuid.value_or(platform::newUuid()), row.name.isEmpty() ? row.username : row.name,
                                   row.username, QStringLiteral("*"));
        insert.role = app_role::value(row.role);
        insert.isActive = row.isActive;
        insert.deletedAt = row.deletedAt;
        const qint64 id = c.insert(insert);
        // Read back by id so the User returned carries what the database filled in.
        return *c.selectRow<User>(QStringLiteral("SELECT * FROM users WHERE id = ?"), {id});
    });
}

// The username is "actor_" plus the actor's uuid; with no uuid it is just "actor_" and storeUser
// makes a new uuid.
User storeActor(AppDatabase& database, const Actor& actor, AppRole role)
{
    return storeUser(database, {.username = QStringLiteral("actor_") + actor.uuid.value_or(QString()),
                                .role = role,
                                .name = actor.name.value_or(QString()),
                                .uuid = actor.uuid});
}

// One assignment row per client id, each with a new uuid; an empty set inserts nothing.
void assignClients(AppDatabase& database, const QString& userUuid, const std::set<qint64>& clientIds)
{
    database.runAndWait([userUuid, clientIds](SqlConnection& c) {
        for (const qint64 clientId : clientIds)
            c.insert(ClientAssignmentsCompanion::insert(platform::newUuid(), clientId, userUuid));
    });
}

}  // namespace virav::test
