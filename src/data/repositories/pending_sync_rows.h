#pragma once

#include "core/sync/sync_rows.h"

namespace virav {

class SqlConnection;

// The push side of a synchronisation, inside jobs on the database worker.
class PendingSyncRows {
public:
    // The pending rows of the push-list tables from `from` on, by local row number, up to the
    // limits (at least one row when any is left). The rows carry every sync column, `sync_status`
    // "pending" included, and never `id`.
    static PendingBatch collect(SqlConnection& connection, PushPosition from, PushLimits limits);

    // Marks synced, in one transaction, each row of the batch that is still pending with every
    // sync column as collected. Answers the number of rows marked.
    static int markSynced(SqlConnection& connection, const PendingBatch& batch);
};

}  // namespace virav
