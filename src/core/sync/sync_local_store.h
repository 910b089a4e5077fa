#pragma once

#include "core/sync/sync_rows.h"

#include <QFuture>

#include <memory>
#include <optional>

namespace virav {

// The side of a synchronisation that reads and writes this PC's database. Every operation is one
// job of its own; between them the user may go on editing records.
class SyncLocalStore {
public:
    virtual ~SyncLocalStore() = default;

    // The pending rows of the push-list tables from `from` on, at most `limits` of them. An empty
    // batch means nothing is left to push.
    virtual QFuture<PendingBatch> collectPending(PushPosition from, PushLimits limits) = 0;

    // Marks the batch's rows synced, each only if it is still exactly as it was collected: a row
    // edited since stays pending and goes out with the next synchronisation. Answers how many
    // rows were marked.
    virtual QFuture<int> markSynced(std::shared_ptr<const PendingBatch> batch) = 0;

    // Writes a page of pulled rows, last writer winning, and, when a cursor is given, records it as
    // the pull position (with the hub's mark of the entry there), all in one transaction: a page is
    // either wholly applied with its cursor or not at all.
    // A page that carries a log identity other than the one recorded writes nothing and says so;
    // the first identity seen is recorded with the page. Likewise a page whose mark of the entry at
    // its start differs from the mark recorded with that cursor (the log was put back from an older
    // copy), or whose cursor lies below the position it was asked from. Held rows of the page are
    // kept aside, and kept rows that the page's rows replace (same record, same or later
    // updated_at) are dropped. A page that brings a table about as many rows as it holds may leave
    // lookup structures of the table paused until endPull; readers get the same answers meanwhile.
    virtual QFuture<ApplyOutcome> applyPulled(PulledPage page, std::optional<qint64> cursor) = 0;

    // The pull's last page is written: makes anew what its pages left paused for the length of the
    // pull (see applyPulled), in a transaction of its own.
    virtual QFuture<void> endPull() = 0;

    // The hub's log is another one, or went back: every row of the push-list tables goes out
    // again, the cursor starts again from 0, the number of this PC's last row is forgotten and the
    // identity, when given, is recorded, in one transaction. Answers whether that identity is another than the one recorded before.
    virtual QFuture<bool> startOverWithLog(std::optional<std::string> logId) = 0;

    // The hub's number of this PC's last row when this file was last known to hold every row of its
    // own up to there; none before a hub first told it, and after a start over. A hub that holds
    // later rows of this PC's than that number says that the file went back to an older copy (or
    // that a push's answer was lost); one that holds fewer, that the hub lost rows it took.
    virtual QFuture<std::optional<qint64>> ownRowsSeq() = 0;
    virtual QFuture<void> setOwnRowsSeq(qint64 seq) = 0;

    // The rows kept aside because they could not be opened.
    virtual QFuture<std::vector<HeldRow>> heldRows() = 0;

protected:
    SyncLocalStore() = default;
    SyncLocalStore(const SyncLocalStore&) = default;
    SyncLocalStore& operator=(const SyncLocalStore&) = default;
};

}  // namespace virav
