#pragma once

#include <QString>

#include <optional>

namespace virav {

// The outcome of one synchronisation.
struct SyncResult {
    bool ok = false;
    int pushed = 0;        // rows sent to the hub
    int pulled = 0;        // pulled rows written here
    qint64 serverSeq = 0;  // the pull cursor after this synchronisation
    int skipped = 0;       // pulled rows left unwritten: unopened, refused, or not fitting the table
    QString message;       // the failure's text; empty on success
    // Of `skipped`: sealed rows this PC could not open (no passphrase here, or another one). They
    // are kept aside and opened once the passphrase changes, unless a later copy replaces them.
    int unopened = 0;
    // Of `skipped`: plain rows refused because a passphrase is set here.
    int refused = 0;
    // The hub's clock minus this PC's, in seconds, from the hub's Date header; none without one.
    std::optional<qint64> hubClockOffset;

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
