#pragma once

#include "tables/audit_logs_table.h"

#include <QFuture>

#include <vector>

namespace virav {

class AppDatabase;

// Reads the audit trail for the users administration.
class AuditTrailRepository {
public:
    explicit AuditTrailRepository(AppDatabase& database);

    // The entries with the latest times, newest first (entries of the same second by the order
    // they were written, newest first).
    QFuture<std::vector<AuditLog>> latest(int limit = 30) const;

private:
    AppDatabase& database_;
};

}  // namespace virav
