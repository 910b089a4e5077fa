/*
 * Builds partial rows for the collections tables and users, and writes them through the temporary
 * database. The row makers give each row a fresh uuid and leave every other field to the test.
 * insertCall writes in one job so that the account's attempts count and the new call's attempt
 * number agree.
 */
#include "support/collections_rows.h"

#include "core/platform/uuid.h"
#include "tables/collection_accounts_table.h"
#include "tables/collection_activities_table.h"
#include "tables/users_table.h"

namespace virav::test {

CollectionAccountsCompanion accountRow(const QString& customerName)
{
    return CollectionAccountsCompanion::insert(platform::newUuid(), customerName);
}

CollectionActivitiesCompanion activityRow(const QString& accountUuid, const QString& type)
{
    // The activity type is set after insert() because insert takes only the uuid and the account.
    auto row = CollectionActivitiesCompanion::insert(platform::newUuid(), accountUuid);
    row.type = type;
    return row;
}

qint64 insertCall(TempDatabase& temp, const QString& accountUuid)
{
    return temp.run([accountUuid](SqlConnection& c) {
        // The counter is raised first and then read back, so the call gets the new count: an
        // account at 2 attempts gets a call with attemptNo 3.
        c.execute(QStringLiteral("UPDATE collection_accounts SET attempts = attempts + 1 WHERE uuid = ?"),
                  {accountUuid});
        auto call = activityRow(accountUuid, QStringLiteral("call"));
        call.attemptNo =
            c.selectFirst(QStringLiteral("SELECT attempts FROM collection_accounts WHERE uuid = ?"), {accountUuid})
                ->integer(u"attempts");
        // Returns the id the insert reports for the new activity.
        return c.insert(call);
    });
}

UsersCompanion userRow(const QString& uuid, const QString& name, const QString& role)
{
    // The sign-in name is "login-" followed by the uuid, so distinct uuids give distinct sign-in
    // names; the password hash is a plain placeholder string.
    auto row = UsersCompanion::insert(uuid, name, QStringLiteral("login-") + uuid, QStringLiteral("not-a-hash"));
    row.role = role;
    return row;
}

QStringList customerNames(const std::vector<CollectionAccount>& accounts)
{
    QStringList names;
    for (const CollectionAccount& account : accounts)
        names << account.customerName;
    return names;
}

}  // namespace virav::test
