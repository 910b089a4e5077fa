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

// A record kept aside, by its table and key.
struct HeldRecord {
    QString table;
    std::string uuid;
    bool operator==(const HeldRecord&) const = default;
};

// The most skipped records a page or a synchronisation names; the rest are only counted.
inline constexpr int kNamedSkipLimit = 200;

struct PulledPage {
    std::vector<PulledTable> tables;
    std::vector<HeldRow> held;         // to keep aside
    std::optional<std::string> logId;  // the identity of the hub's log that the page comes from
    // Where the page starts in the hub's log (the pull's cursor), and the hub's marks of the entries
    // at its start and at its end (server_seq); none from a hub that gives no marks. A log put back
    // from an older copy of its file keeps its identity but holds other entries at those numbers.
    qint64 since = 0;
    std::optional<std::string> sinceMark;
    std::optional<std::string> seqMark;
    // Recorded with the page when given: the hub's number of this PC's last row, now known to be
    // in step with this file (see SyncLocalStore::ownRowsSeq).
    std::optional<qint64> ownRowsSeq;
};

// A pulled record this PC did not take, named so that the user can tell which one and why.
struct SkippedRecord {
    enum class Reason {
        // The other PC's own first administrator: every PC has one under the same user name, and
        // each keeps its own.
        FirstAdministrator,
        UserNameTaken,  // another user of this PC has the user name
        Duplicate,      // another record of this PC has the same value where it must be unique
        BadValue,       // a value that does not fit its column
        Refused,        // this PC's database refused the record (a required value missing, ...)
        Damaged,        // not a record at all: no members to read, a uuid that is not a text
    };
    QString table;
    std::string uuid;
    QString name;  // the record's readable name (user name, account number, name...); empty when it has none
    Reason reason = Reason::Refused;
    QString detail;  // the column concerned, for a duplicate or a value that does not fit
    bool operator==(const SkippedRecord&) const = default;
};

// What became of a pulled user beyond being written as it came: said to the person at the PC, so
// that nobody is left unable to sign in without knowing why.
struct UserNotice {
    enum class Kind {
        // It shared its user name with another user, who keeps it: it signs in as `newUsername` now.
        Renamed,
        // The office's records demote, deactivate or remove the last active super administrator
        // of this PC: the user stays one on this PC only until another active one exists here.
        SuperAdminKept,
    };
    Kind kind = Kind::Renamed;
    QString name;      // the user's display name
    QString username;  // the user name it had
    QString newUsername;
    bool operator==(const UserNotice&) const = default;
};

// What writing one page of pulled rows did.
struct ApplyOutcome {
    int written = 0;    // inserted or overwritten with other values than this PC had
    int unchanged = 0;  // the same record with the same values as this PC has: nothing to write
    int failed = 0;     // refused: a value that does not fit its column, a constraint, a bad uuid
    std::vector<SkippedRecord> skippedRecords;  // the failed ones, named (at most kNamedSkipLimit)
    // The page came from another log than the cursor's (the hub's log was wiped or replaced):
    // nothing of it was written.
    bool logReplaced = false;
    // The hub's log holds another entry where this PC's cursor stands (it was put back from an
    // older copy of its file): nothing of the page was written.
    bool logWentBack = false;
    // Records of the page's held rows that stay kept aside: no later copy in the page replaced them.
    std::vector<HeldRecord> held;
    // Records kept aside (by this page or before) that a row of the page replaced: no longer kept.
    std::vector<HeldRecord> released;
    // Users renamed by the page, then every super administrator kept on this PC once the page
    // was written (whether or not the page touched them).
    std::vector<UserNotice> userNotices;
};

}  // namespace virav
