#pragma once

#include "core/access/app_role.h"
#include "data/database/app_database.h"
#include "data/repositories/audit_writer.h"
#include "tables/users_table.h"

#include <QDateTime>
#include <QString>

#include <optional>
#include <set>

namespace virav::test {

struct UserRow {
    QString username;
    AppRole role = AppRole::Agent;
    QString name;  // the user name when empty
    bool isActive = true;
    std::optional<QDateTime> deletedAt;
    std::optional<QString> uuid;  // a new one when none
};

// Writes a user row straight through the table layer, without the access rules and the audit
// entry of the user administration: for fixtures that only need people to exist. The password
// hash is a placeholder that no password matches.
User storeUser(AppDatabase& database, const UserRow& row);

// Stores the actor as a live, active user of that role, so that the operations which check who
// acts let it through; its user name is made from its uuid.
User storeActor(AppDatabase& database, const Actor& actor, AppRole role = AppRole::SuperAdmin);

// Gives the user these clients, as the clients administration would: the clients whose accounts a
// supervisor, manager or administrator sees.
void assignClients(AppDatabase& database, const QString& userUuid, const std::set<qint64>& clientIds);

inline Actor actorOf(const User& user)
{
    return {user.uuid, user.name};
}

}  // namespace virav::test
