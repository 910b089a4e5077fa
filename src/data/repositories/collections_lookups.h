#pragma once

#include "tables/collection_activities_table.h"
#include "tables/field_visits_table.h"
#include "tables/payment_arrangements_table.h"
#include "tables/skiptrace_logs_table.h"

#include <QFuture>
#include <QString>

#include <optional>
#include <vector>

namespace virav {

class AppDatabase;

// The history of one account, newest first. Unscoped: the account was reached through a scoped list.
class CollectionsLookups {
public:
    explicit CollectionsLookups(AppDatabase& database);

    // Live activities by occurrence, the later-inserted first within one second.
    QFuture<std::vector<CollectionActivity>> activities(const QString& accountUuid) const;
    // Every skip-trace log (the table has no deletion mark).
    QFuture<std::vector<SkiptraceLog>> skiptraces(const QString& accountUuid) const;
    QFuture<std::vector<FieldVisit>> visits(const QString& accountUuid) const;
    // The newest live arrangement, or none.
    QFuture<std::optional<PaymentArrangement>> latestArrangement(const QString& accountUuid) const;

private:
    AppDatabase& database_;
};

}  // namespace virav
