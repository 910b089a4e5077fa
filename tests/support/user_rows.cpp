#include "support/user_rows.h"

#include "core/platform/uuid.h"

namespace virav::test {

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
        return *c.selectRow<User>(QStringLiteral("SELECT * FROM users WHERE id = ?"), {id});
    });
}

User storeActor(AppDatabase& database, const Actor& actor, AppRole role)
{
    return storeUser(database, {.username = QStringLiteral("actor_") + actor.uuid.value_or(QString()),
                                .role = role,
                                .name = actor.name.value_or(QString()),
                                .uuid = actor.uuid});
}

}  // namespace virav::test
