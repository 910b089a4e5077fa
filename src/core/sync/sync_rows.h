#pragma once

#include <QString>

#include <nlohmann/json.hpp>

#include <optional>
#include <string>
#include <vector>

namespace virav {

// A record in its plain form on the wire: one member per column, keyed by the column's SQL name,
// holding the value as stored (integers, reals, texts or null). Member order is the column order.
using RowMap = nlohmann::ordered_json;

// Where the next collection of pending rows starts: a table of the push list and the local row
// number after which to go on. Only the local store reads its fields.
struct PushPosition {
    int table = 0;
    qint64 afterRowId = 0;
    bool operator==(const PushPosition&) const = default;
};

// One pending row as collected: its local row number (which never leaves the PC), its plain JSON
// text (every sync column in column order, as stored) and the JSON text of the members that stay
// readable when it is sealed (uuid, updated_at, deleted_at).
struct PendingRow {
    qint64 rowId = 0;
    std::string json;
    std::string readable;
};

// Pending rows of one table.
struct PendingTable {
    QString table;
    std::vector<PendingRow> rows;
};

// One push request's worth of pending rows, tables in push-list order.
struct PendingBatch {
    std::vector<PendingTable> tables;
    PushPosition next;  // where the collection after this batch starts

    int rowCount() const
    {
        int count = 0;
        for (const PendingTable& table : tables)
            count += int(table.rows.size());
        return count;
    }
    bool isEmpty() const { return tables.empty(); }
};

// How much one push request may carry.
struct PushLimits {
    int maxRows = 5000;
    qint64 maxBytes = qint64(8) << 20;  // of the rows' plain JSON
};

// The opened rows of one pull answer, tables in the order the hub listed them. Table names are the
// hub's: the local store decides which of them are tables here.
struct PulledTable {
    QString table;
    std::vector<RowMap> rows;
};

// A sealed row that cannot be opened here (no passphrase, or another one), kept aside with what
// the hub can read of it until the passphrase changes or a later copy of the record arrives.
struct HeldRow {
    QString table;
    std::string uuid;
    qint64 updatedAt = 0;
    std::string json;  // the sealed row as it came
};

struct PulledPage {
    std::vector<PulledTable> tables;
    std::vector<HeldRow> held;         // to keep aside
    std::optional<std::string> logId;  // the identity of the hub's log that the page comes from
};

// What writing one page of pulled rows did.
struct ApplyOutcome {
    int written = 0;  // inserted or overwritten
    int failed = 0;   // refused: a value that does not fit its column, a constraint, a bad uuid
    // The page came from another log than the cursor's (the hub's log was wiped or replaced):
    // nothing of it was written.
    bool logReplaced = false;
};

}  // namespace virav
