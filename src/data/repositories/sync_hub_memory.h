#pragma once

#include "core/sync/sync_rows.h"

#include <QString>

#include <optional>
#include <string>
#include <vector>

namespace virav {

class SqlConnection;

// What this PC remembers of the hub beyond its cursor, inside jobs on the database worker: the
// identity of the hub's log the cursor belongs to and the mark of the entry it stands on, the
// fingerprint of the key its rows were last sealed under, and the sealed rows it could not open.
// Kept as entries of the settings table.
class SyncHubMemory {
public:
    static std::optional<std::string> logId(SqlConnection& connection);
    static void setLogId(SqlConnection& connection, const std::string& logId);

    // The hub's mark of the entry that the cursor stands on, with the cursor it belongs to; none
    // when the hub gave none. Recorded with the cursor.
    struct CursorMark {
        qint64 cursor = 0;
        std::string mark;
    };
    static std::optional<CursorMark> cursorMark(SqlConnection& connection);
    static void setCursorMark(SqlConnection& connection, qint64 cursor, const std::optional<std::string>& mark);
    // Whether the page says that the hub's log holds another entry where the cursor stands than
    // the one it named when the cursor was recorded there.
    static bool logWentBack(SqlConnection& connection, const PulledPage& page);

    // The hub's number of this PC's last row, as far as this file holds every row of its own up to
    // there (see SyncLocalStore::ownRowsSeq); none when not known.
    static std::optional<qint64> ownRowsSeq(SqlConnection& connection);
    static void setOwnRowsSeq(SqlConnection& connection, std::optional<qint64> seq);

    // Records the fingerprint of the key rows are now sealed under ("" for none). True when a key
    // was set or changed since the last time: every row of the push list is then pending again,
    // to go out under the new key.
    static bool adoptKey(SqlConnection& connection, const std::string& fingerprint);

    // Every row of the push-list tables pending again.
    static void markAllPending(SqlConnection& connection);

    // Keeps the rows aside (those of tables that are syncable here), each replacing an older
    // kept copy of the same record. Answers the records of the rows it took (a record whose kept
    // copy is newer counts as well: it stays kept).
    static std::vector<HeldRecord> hold(SqlConnection& connection, const std::vector<HeldRow>& rows);
    // Drops kept rows that a row of the page replaces: same table and uuid, updated_at the same
    // or later. Answers the records dropped.
    static std::vector<HeldRecord> release(SqlConnection& connection, const PulledPage& page);
    static std::vector<HeldRow> held(SqlConnection& connection);

    // One entry of the settings table that synchronisation keeps: its text, none when absent.
    static std::optional<QString> entry(SqlConnection& connection, const QString& key);
    static void setEntry(SqlConnection& connection, const QString& key, const QString& value);
    static void removeEntry(SqlConnection& connection, const QString& key);
};

}  // namespace virav
