#pragma once

#include "core/sync/sync_rows.h"

#include <QByteArray>

#include <optional>
#include <string>

namespace virav {

class SyncCrypto;

// One answer of the hub to a pull, read and opened: the rows to write and what became of the rest.
struct PullAnswer {
    PulledPage page;                  // the rows to write (a table only when one of its rows is kept) and to hold
    qint64 serverSeq = 0;             // the cursor after this answer
    bool hasMore = false;             // the hub holds further changes after serverSeq
    std::optional<qint64> deviceSeq;  // the hub's number of the asking PC's last row; none when not said
    int rows = 0;                     // rows the answer brought, whatever became of them
    int refused = 0;                  // plain rows while a passphrase is set: taken from nobody
    int unopened = 0;                 // sealed rows that cannot be opened here (no passphrase, another one)
    int undecodable = 0;              // rows that are not JSON (a bad escape): skipped, the rest applies

    int skipped() const { return refused + unopened + undecodable; }

    // How the kept rows are held: as row map objects, or packed (PackedRow), a quarter of the
    // memory, for writing.
    enum class RowForm { Objects, Packed };

    // Reads a 2xx answer body. `cursor` is the one the pull was made with: it stays when the
    // answer has no server_seq. With a sealing object, sealed rows are opened and plain ones
    // refused; without one, sealed rows cannot be opened. Throws SyncError where the answer is
    // not what the protocol says; a row that is not JSON costs only that row.
    static PullAnswer read(const QByteArray& body, qint64 cursor, const SyncCrypto* crypto,
                           RowForm form = RowForm::Objects);

    // A member of a hub's answer that gives a position in its log: a whole number from 0 on, or
    // none (absent, or anything else: a hub that says nothing sensible says nothing).
    static std::optional<qint64> logPosition(const RowMap& answer, const char* key);
};

}  // namespace virav
