#pragma once

#include <QString>

namespace virav {

// The outcome of one synchronisation.
struct SyncResult {
    bool ok = false;
    int pushed = 0;        // rows sent to the hub
    int pulled = 0;        // pulled rows written here
    qint64 serverSeq = 0;  // the pull cursor after this synchronisation
    int skipped = 0;       // pulled rows left unwritten: unopened, refused, or not fitting the table
    QString message;       // the failure's text; empty on success
    // Of `skipped`: sealed rows this PC could not open (no passphrase here, or another one). The
    // cursor stays before the first of them, so they come again once the passphrase is right.
    int unopened = 0;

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
