#pragma once

#include "core/sync/sync_rows.h"

#include <QString>

#include <optional>
#include <vector>

namespace virav {

// The outcome of one synchronisation.
struct SyncResult {
    bool ok = false;
    int pushed = 0;        // rows sent to the hub (by a failed one: before it stopped)
    int pulled = 0;        // pulled rows written here (by a failed one: before it stopped)
    qint64 serverSeq = 0;  // the pull cursor after this synchronisation
    int skipped = 0;       // pulled rows left unwritten: unopened, refused, or not fitting the table
    QString message;       // the failure's text; empty on success
    // Of `skipped`: sealed records this PC could not open (no passphrase here, or another one),
    // each counted once. They are kept aside and opened once the passphrase changes; a record
    // whose later copy arrived readable (in the same synchronisation or after) is not counted.
    int unopened = 0;
    // Of `skipped`: plain rows refused because a passphrase is set here.
    int refused = 0;
    // The hub's clock minus this PC's, in seconds, from the hub's Date header; none without one.
    std::optional<qint64> hubClockOffset;
    // Pulled rows that arrived, whatever became of them; `pulled` counts those that changed this PC.
    int received = 0;
    // Pulled records this PC refused, each named once (the latest copy), at most kNamedSkipLimit.
    std::vector<SkippedRecord> skippedRecords;
    // The hub's log was another one than the cursor's (wiped or replaced): this PC sent all its
    // records again and pulled the new log from its start.
    bool logReplaced = false;
    // The hub's log went back (its file was put back from an older copy: the same identity, with
    // other entries where this PC's cursor stood): this PC sent all its records again and pulled
    // the log from its start.
    bool logWentBack = false;
    // This database file was made on another PC, or under this id somewhere else, and copied here:
    // it took a new device id before this synchronisation, sent all its records again and pulled the
    // hub's log from its start. The id it had; told once, with the first synchronisation that
    // succeeds after the change.
    std::optional<QString> renewedFromDeviceId;
    // This database file went back to an older copy of itself (put back from a backup): records of
    // its own that it had sent after that copy, taken back from the hub. Counted in `pulled` too.
    int ownRowsTakenBack = 0;
    // Pulled users that were renamed here, and the super administrators kept on this PC alone at
    // the end (see UserNotice).
    std::vector<UserNotice> userNotices;
    // Of a failure: the hub's status when it answered with one, and whether it could not be
    // reached at all. What the page says of it comes from SyncService::failureText.
    std::optional<int> httpStatus;
    bool unreachable = false;

    static SyncResult failure(QString message, qint64 serverSeq)
    {
        SyncResult result;
        result.serverSeq = serverSeq;
        result.message = std::move(message);
        return result;
    }

    bool operator==(const SyncResult&) const = default;
};

}  // namespace virav
