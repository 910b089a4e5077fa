/*
 * Reads one account's history for display: its activities, skip-trace logs, field visits and
 * newest payment arrangement. Each method queues one read-only query on the database worker and
 * returns the rows through a future. The account uuid is captured by value, since the job may run
 * after the call returns. Every query but the skip-trace one leaves out soft-deleted rows.
 */
#include "data/repositories/collections_lookups.h"

#include "data/database/app_database.h"
#include "tables/collection_activities_table.h"
#include "tables/field_visits_table.h"
#include "tables/payment_arrangements_table.h"
#include "tables/skiptrace_logs_table.h"

namespace virav {

CollectionsLookups::CollectionsLookups(AppDatabase& database) : database_(database)
{}

QFuture<std::vector<CollectionActivity>> CollectionsLookups::activities(const QString& accountUuid) const
{
    // Sorted by occurred_at rather than creation time, so a back-dated payment activity appears at
    // its payment day.
    return database_.run([accountUuid](SqlConnection& c) {
        return c.selectRows<CollectionActivity>(
            QStringLiteral("SELECT * FROM collection_activities WHERE account_uuid = ? AND deleted_at IS NULL "
                           "ORDER BY occurred_at DESC, id DESC"),
            {accountUuid});
    });
}

// The id tie-breaks below keep rows written within one second in a stable, newest-first order.

QFuture<std::vector<SkiptraceLog>> CollectionsLookups::skiptraces(const QString& accountUuid) const
{
    // There is no deleted_at filter because skip-trace rows are removed outright, as deleteAll
    // does, so every stored row is current.
    return database_.run([accountUuid](SqlConnection& c) {
        return c.selectRows<SkiptraceLog>(
            QStringLiteral("SELECT * FROM skiptrace_logs WHERE account_uuid = ? ORDER BY created_at DESC, id DESC"),
            {accountUuid});
    });
}

QFuture<std::vector<FieldVisit>> CollectionsLookups::visits(const QString& accountUuid) const
{
    return database_.run([accountUuid](SqlConnection& c) {
        return c.selectRows<FieldVisit>(
            QStringLiteral("SELECT * FROM field_visits WHERE account_uuid = ? AND deleted_at IS NULL "
                           "ORDER BY created_at DESC, id DESC"),
            {accountUuid});
    });
}

QFuture<std::optional<PaymentArrangement>> CollectionsLookups::latestArrangement(const QString& accountUuid) const
{
    return database_.run([accountUuid](SqlConnection& c) {
        // LIMIT 1 with newest-first ordering gives the latest live arrangement; an account without
        // one yields an empty optional.
        return c.selectRow<PaymentArrangement>(
            QStringLiteral("SELECT * FROM payment_arrangements WHERE account_uuid = ? AND deleted_at IS NULL "
                           "ORDER BY created_at DESC, id DESC LIMIT 1"),
            {accountUuid});
    });
}

}  // namespace virav
