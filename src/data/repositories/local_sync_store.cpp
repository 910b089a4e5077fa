#include "data/repositories/local_sync_store.h"

#include "data/database/app_database.h"
#include "data/database/bulk_write_cache.h"
#include "data/repositories/pending_sync_rows.h"
#include "data/repositories/pulled_rows_writer.h"
#include "data/repositories/sync_hub_memory.h"
#include "data/repositories/sync_state_row.h"

#include <memory>

#ifdef __GLIBC__
#include <malloc.h>
#endif

namespace virav {
namespace {

// The page cache a pulled page is written with: enough for the index pages that a page of rows
// dirties all over the account and activity indexes, while the next page is read beside it.
constexpr qint64 kPulledPageCacheKiB = 160 * 1024;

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

// Hands the memory of a written page back to the system. The page's rows were made on the thread
// pool and freed here, which leaves glibc's per-thread heaps holding the pages they took; without
// this the process keeps every page's high-water mark while the next one is read. A small page is
// not worth the trim (some milliseconds, which a synchronisation with nothing to move would feel).
void returnFreedMemoryAfterPage(size_t rows)
{
#ifdef __GLIBC__
    constexpr size_t kRowsWorthATrim = 1000;
    if (rows >= kRowsWorthATrim)
        malloc_trim(0);
#else
    Q_UNUSED(rows);
#endif
}

size_t pulledPageRows(const PulledPage& page)
{
    size_t rows = page.held.size();
    for (const PulledTable& table : page.tables)
        rows += table.rows.size();
    return rows;
}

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
        const BulkWriteCache cache(c, kPulledPageCacheKiB);
        const PulledPageTempStore tempStore(c);
        Transaction transaction(c);
        if (owned.logId) {
            const std::optional<std::string> known = SyncHubMemory::logId(c);
            if (known && *known != *owned.logId)
                return ApplyOutcome{.logReplaced = true};
            if (!known)
                SyncHubMemory::setLogId(c, *owned.logId);
        }
        const ApplyOutcome outcome = PulledRowsWriter(c).write(owned);
        SyncHubMemory::release(c, owned);
        SyncHubMemory::hold(c, owned.held);
        if (cursor)
            SyncStateRow::saveCursor(c, *cursor, now);
        transaction.commit();
        const size_t rows = pulledPageRows(owned);
        owned = PulledPage();
        returnFreedMemoryAfterPage(rows);
        return outcome;
    });
}

QFuture<void> LocalSyncStore::startOverWithLog(std::string logId)
{
    return database_.run([logId = std::move(logId), now = clock_()](SqlConnection& c) {
        Transaction transaction(c);
        SyncHubMemory::markAllPending(c);
        SyncHubMemory::setLogId(c, logId);
        SyncStateRow::saveCursor(c, 0, now);
        transaction.commit();
    });
}

QFuture<std::vector<HeldRow>> LocalSyncStore::heldRows()
{
    return database_.run([](SqlConnection& c) { return SyncHubMemory::held(c); });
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
