#include "data/repositories/replaced_account_uuids.h"

#include "data/database/sql_connection.h"

namespace virav {

void ReplacedAccountUuids::noteBeforeRemoval(SqlConnection& connection, std::optional<qint64> clientId)
{
    connection.execute(QStringLiteral("DROP TABLE IF EXISTS temp.replaced_account_uuids"));
    connection.execute(QStringLiteral("CREATE TEMP TABLE replaced_account_uuids "
                                      "(account_no TEXT PRIMARY KEY, uuid TEXT NOT NULL) WITHOUT ROWID"));
    // Rows go in id order, so the first account of a number keeps it where several share it.
    connection.execute(QStringLiteral("INSERT OR IGNORE INTO temp.replaced_account_uuids (account_no, uuid) "
                                      "SELECT account_no, uuid FROM collection_accounts WHERE deleted_at IS NULL "
                                      "AND client_id IS ? AND account_no <> '' ORDER BY id"),
                       {clientId ? SqlValue(*clientId) : SqlValue()});
}

qint64 ReplacedAccountUuids::handOver(SqlConnection& connection, qint64 highestIdBefore)
{
    connection.execute(QStringLiteral("DROP TABLE IF EXISTS temp.replaced_account_moves"));
    connection.execute(QStringLiteral("CREATE TEMP TABLE replaced_account_moves "
                                      "(id INTEGER PRIMARY KEY, uuid TEXT NOT NULL UNIQUE)"));
    connection.execute(QStringLiteral("INSERT INTO temp.replaced_account_moves (id, uuid) "
                                      "SELECT MIN(a.id), r.uuid FROM collection_accounts AS a "
                                      "JOIN temp.replaced_account_uuids AS r ON r.account_no = a.account_no "
                                      "WHERE a.id > ? GROUP BY r.uuid"),
                       {highestIdBefore});
    // The removed copy goes first: a uuid names one row.
    connection.execute(QStringLiteral("DELETE FROM collection_accounts WHERE id <= ? AND uuid IN "
                                      "(SELECT uuid FROM temp.replaced_account_moves)"),
                       {highestIdBefore});
    connection.execute(QStringLiteral("UPDATE collection_accounts SET uuid = (SELECT m.uuid FROM "
                                      "temp.replaced_account_moves AS m WHERE m.id = collection_accounts.id) "
                                      "WHERE id IN (SELECT id FROM temp.replaced_account_moves)"));
    const qint64 moved = connection.changes();
    connection.execute(QStringLiteral("DROP TABLE temp.replaced_account_moves"));
    connection.execute(QStringLiteral("DROP TABLE temp.replaced_account_uuids"));
    return moved;
}

}  // namespace virav
