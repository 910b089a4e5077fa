#include "data/repositories/local_sync_store.h"

#include "data/database/app_database.h"
#include "data/database/bulk_write_cache.h"
#include "data/repositories/kept_super_admin.h"
#include "data/repositories/pending_sync_rows.h"
#include "data/repositories/pulled_page_pause.h"
#include "data/repositories/pulled_rows_writer.h"
#include "data/repositories/sync_hub_memory.h"
#include "data/repositories/sync_state_row.h"

#include <algorithm>
#include <memory>
#include <set>
#include <utility>

namespace virav {
namespace {

// Temporary files of SQLite kept in memory while a pulled page is written. Every row's statement
// runs inside the page's transaction with a statement journal of its own, holding each index page
// it changes; on a file that was a temporary file opened, written and dropped for every row.
class PulledPageTempStore {
public:
    explicit PulledPageTempStore(SqlConnection& connection) : connection_(connection)
    {
        connection_.execute(QStringLiteral("PRAGMA temp_store = MEMORY"));
    }
    ~PulledPageTempStore()
    {
        try {
            connection_.execute(QStringLiteral("PRAGMA temp_store = DEFAULT"));
        } catch (...) {
            // Only costs memory for the connection's temporary files until it closes.
        }
    }
    PulledPageTempStore(const PulledPageTempStore&) = delete;
    PulledPageTempStore& operator=(const PulledPageTempStore&) = delete;

private:
    SqlConnection& connection_;
};

}  // namespace

LocalSyncStore::LocalSyncStore(AppDatabase& database, platform::Clock clock)
    : database_(database),
      clock_(std::move(clock))
{}

QFuture<PendingBatch> LocalSyncStore::collectPending(PushPosition from, PushLimits limits)
{
    return database_.run([from, limits](SqlConnection& c) { return PendingSyncRows::collect(c, from, limits); });
}

QFuture<int> LocalSyncStore::markSynced(std::shared_ptr<const PendingBatch> batch)
{
    return database_.run([batch](SqlConnection& c) { return PendingSyncRows::markSynced(c, *batch); });
}

QFuture<ApplyOutcome> LocalSyncStore::applyPulled(PulledPage page, std::optional<qint64> cursor)
{
    auto shared = std::make_shared<PulledPage>(std::move(page));
    return database_.run([shared, cursor, now = clock_()](SqlConnection& c) {
        // The job owns the rows from here, whoever else still holds the pointer, so that they go
        // as soon as they are written.
        PulledPage owned = std::move(*shared);
        const BulkWriteCache cache(c);
        const PulledPageTempStore tempStore(c);
        Transaction transaction(c);
        if (owned.logId) {
            const std::optional<std::string> known = SyncHubMemory::logId(c);
            if (known && *known != *owned.logId)
                return ApplyOutcome{.logReplaced = true};
            if (!known)
                SyncHubMemory::setLogId(c, *owned.logId);
        }
        if (cursor && (*cursor < std::max<qint64>(owned.since, 0) || SyncHubMemory::logWentBack(c, owned)))
            return ApplyOutcome{.logWentBack = true};
        KeptSuperAdmin keptSuperAdmin(c);
        ApplyOutcome outcome = PulledRowsWriter(c).write(owned);
        std::vector<UserNotice> kept = keptSuperAdmin.settle();
        outcome.userNotices.insert(outcome.userNotices.end(), kept.begin(), kept.end());
        // Kept aside first, so that a later copy in the same page (the same record sealed again
        // under a new passphrase) releases it at once rather than leaving it kept for good.
        std::vector<HeldRecord> held = SyncHubMemory::hold(c, owned.held);
        outcome.released = SyncHubMemory::release(c, owned);
        if (!outcome.released.empty()) {
            std::set<std::pair<QString, std::string>> released;
            for (const HeldRecord& record : outcome.released)
                released.emplace(record.table, record.uuid);
            std::erase_if(held, [&released](const HeldRecord& record) {
                return released.contains({record.table, record.uuid});
            });
        }
        outcome.held = std::move(held);
        if (cursor) {
            SyncStateRow::saveCursor(c, *cursor, now);
            SyncHubMemory::setCursorMark(c, *cursor, owned.seqMark);
        }
        if (owned.ownRowsSeq)
            SyncHubMemory::setOwnRowsSeq(c, owned.ownRowsSeq);
        transaction.commit();
        owned = PulledPage();  // the rows go now, not when the job is dropped
        return outcome;
    });
}

QFuture<void> LocalSyncStore::endPull()
{
    return database_.run([](SqlConnection& c) {
        // Half the bulk cache: each index is sorted and written on its own, and the pull's pages
        // are still held in memory beside it.
        const BulkWriteCache cache(c, BulkWriteCache::kDefaultKiB / 2);
        PulledPagePause::endPull(c);
    });
}

QFuture<bool> LocalSyncStore::startOverWithLog(std::optional<std::string> logId)
{
    return database_.run([logId = std::move(logId), now = clock_()](SqlConnection& c) {
        Transaction transaction(c);
        SyncHubMemory::markAllPending(c);
        const std::optional<std::string> known = SyncHubMemory::logId(c);
        const bool identityChanged = logId && known && *known != *logId;
        if (logId)
            SyncHubMemory::setLogId(c, *logId);
        SyncStateRow::saveCursor(c, 0, now);
        SyncHubMemory::setCursorMark(c, 0, std::nullopt);
        SyncHubMemory::setOwnRowsSeq(c, std::nullopt);
        transaction.commit();
        return identityChanged;
    });
}

QFuture<std::vector<HeldRow>> LocalSyncStore::heldRows()
{
    return database_.run([](SqlConnection& c) { return SyncHubMemory::held(c); });
}

QFuture<std::optional<qint64>> LocalSyncStore::ownRowsSeq()
{
    return database_.run([](SqlConnection& c) { return SyncHubMemory::ownRowsSeq(c); });
}

QFuture<void> LocalSyncStore::setOwnRowsSeq(qint64 seq)
{
    return database_.run([seq](SqlConnection& c) { SyncHubMemory::setOwnRowsSeq(c, seq); });
}

QFuture<bool> LocalSyncStore::adoptSealingKey(std::string fingerprint)
{
    return database_.run([fingerprint = std::move(fingerprint)](SqlConnection& c) {
        Transaction transaction(c);
        const bool changed = SyncHubMemory::adoptKey(c, fingerprint);
        transaction.commit();
        return changed;
    });
}

}  // namespace virav
