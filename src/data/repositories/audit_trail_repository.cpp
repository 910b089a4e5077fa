/*
 * Runs one read job on the database worker that returns at most limit audit rows, newest
 * created_at first; rows sharing a created_at fall back to descending id.
 */
#include "data/repositories/audit_trail_repository.h"

#include "data/database/app_database.h"

namespace virav {

AuditTrailRepository::AuditTrailRepository(AppDatabase& database) : database_(database)
{}

QFuture<std::vector<AuditLog>> AuditTrailRepository::latest(int limit) const
{
    return database_.run([limit](SqlConnection& c) {
        return c.selectRows<AuditLog>(
            QStringLiteral("SELECT * FROM audit_logs ORDER BY created_at DESC, id DESC LIMIT ?"), {qint64(limit)});
    });
}

}  // namespace virav
