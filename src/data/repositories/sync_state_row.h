#pragma once

#include "tables/sync_state_table.h"

#include <QDateTime>
#include <QString>

namespace virav {

class SqlConnection;

// This PC's one sync-state row, read and written inside jobs on the database worker. The row is
// the table's first; it is made on first use and only ever updated afterwards.
class SyncStateRow {
public:
    // The row, inserted first (with a new device id, everything else at its default) when the
    // table is empty.
    static SyncStateData read(SqlConnection& connection);

    // The pull position, with the rows of the page that it follows.
    static void saveCursor(SqlConnection& connection, qint64 cursor, const QDateTime& now);

    // "pc-" and the first 8 characters of a new random UUID.
    static QString newDeviceId();
};

}  // namespace virav
