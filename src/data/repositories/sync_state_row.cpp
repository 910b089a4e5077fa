/*
 * Treats the lowest-id row of sync_state as this PC's one sync-state row: read returns it,
 * inserting it first when the table is empty, and saveCursor updates only that row.
 */
#include "data/repositories/sync_state_row.h"

#include "core/platform/uuid.h"
#include "data/database/sql_connection.h"

namespace virav {
namespace {

const QString kFirstRowCondition = QStringLiteral("id = (SELECT MIN(id) FROM sync_state)");

}  // namespace

SyncStateData SyncStateRow::read(SqlConnection& connection)
{
    // The row is chosen by the same condition saveCursor updates with, so a cursor that is saved
    // is read back from the same row.
    const QString sql = QStringLiteral("SELECT * FROM sync_state WHERE ") + kFirstRowCondition;
    if (auto row = connection.selectRow<SyncStateData>(sql))
        return std::move(*row);
    // Only an empty table reaches this insert; the new row is then read back by the id that insert
    // returned, so read always returns a row.
    const qint64 id = connection.insert(SyncStateCompanion::insert(newDeviceId()));
    return *connection.selectRow<SyncStateData>(QStringLiteral("SELECT * FROM sync_state WHERE id = ?"), {id});
}

void SyncStateRow::saveCursor(SqlConnection& connection, qint64 cursor, const QDateTime& now)
{
    connection.update(SyncStateCompanion{.lastPulledSeq = cursor, .updatedAt = now}, kFirstRowCondition, {});
}

QString SyncStateRow::newDeviceId()
{
    return QStringLiteral("pc-") + platform::newUuid().left(8).toLower();
}

}  // namespace virav
