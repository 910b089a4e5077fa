#pragma once

#include "data/database/app_database.h"
#include "support/temp_database.h"
#include "tables/collection_accounts_table.h"
#include "tables/collection_activities_table.h"
#include "tables/users_table.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

namespace virav::test {

// A live account with a fresh uuid and only its name set; the caller sets what the test is about.
CollectionAccountsCompanion accountRow(const QString& customerName);
// A live activity of the account with a fresh uuid.
CollectionActivitiesCompanion activityRow(const QString& accountUuid, const QString& type);

// Inserts a live call on the account and counts it in the account's attempts, as logging one
// leaves them; returns the call's id.
qint64 insertCall(TempDatabase& temp, const QString& accountUuid);

// A live, active user with this uuid, display name and stored role; its sign-in name is made from
// the uuid.
UsersCompanion userRow(const QString& uuid, const QString& name, const QString& role);

// Inserts one partial row and returns its id.
template <class Companion>
qint64 insertRow(TempDatabase& temp, const Companion& row)
{
    return temp.run([row](SqlConnection& c) { return c.insert(row); });
}

// Every row of Row's table in insertion order, soft-deleted ones included.
template <class Row>
std::vector<Row> allRows(TempDatabase& temp)
{
    const QString sql = QStringLiteral("SELECT * FROM %1 ORDER BY id").arg(Row::Table::definition().sqlName);
    return temp.run([sql](SqlConnection& c) { return c.selectRows<Row>(sql); });
}

// The row of Row's table with this id, none when there is none.
template <class Row>
std::optional<Row> rowById(TempDatabase& temp, qint64 id)
{
    const QString sql = QStringLiteral("SELECT * FROM %1 WHERE id = ?").arg(Row::Table::definition().sqlName);
    return temp.run([sql, id](SqlConnection& c) { return c.selectRow<Row>(sql, {id}); });
}

// Customer names of accounts, in list order.
QStringList customerNames(const std::vector<CollectionAccount>& accounts);

}  // namespace virav::test
