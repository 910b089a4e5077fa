#pragma once

#include "core/platform/clock.h"
#include "core/sync/sync_local_store.h"

namespace virav {

class AppDatabase;

// This PC's side of a synchronisation over the application database: each operation one job.
class LocalSyncStore final : public SyncLocalStore {
public:
    explicit LocalSyncStore(AppDatabase& database, platform::Clock clock = platform::systemClock());

    QFuture<PendingBatch> collectPending(PushPosition from, PushLimits limits) override;
    QFuture<int> markSynced(std::shared_ptr<const PendingBatch> batch) override;
    // The cursor goes into the sync-state row (the first one), with the page's rows.
    QFuture<ApplyOutcome> applyPulled(PulledPage page, std::optional<qint64> cursor) override;
    QFuture<void> endPull() override;
    QFuture<bool> startOverWithLog(std::optional<std::string> logId) override;
    QFuture<std::vector<HeldRow>> heldRows() override;
    QFuture<std::optional<qint64>> ownRowsSeq() override;
    QFuture<void> setOwnRowsSeq(qint64 seq) override;

    // Records the fingerprint of the key rows are sealed under now ("" for none); true when it is
    // a new key, every row of the push list then pending again.
    QFuture<bool> adoptSealingKey(std::string fingerprint);

private:
    AppDatabase& database_;
    platform::Clock clock_;
};

}  // namespace virav
