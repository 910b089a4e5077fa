#pragma once

#include "core/platform/clock.h"
#include "data/repositories/collections_lookups.h"
#include "data/repositories/collections_query.h"
#include "data/repositories/collections_reports.h"
#include "data/repositories/collections_summaries.h"
#include "data/repositories/message_templates.h"

namespace virav {

class AppDatabase;

// The collections engine as the shared state reaches it: one object per area of work over the one
// database. Each area keeps the operation names of the engine (query().accounts(...)).
class CollectionsRepository {
public:
    explicit CollectionsRepository(AppDatabase& database, const platform::Clock& clock = platform::systemClock())
        : query_(database, clock), summaries_(database, clock), lookups_(database), templates_(database, clock),
          reports_(database)
    {
    }

    const CollectionsQuery& query() const { return query_; }
    const CollectionsSummaries& summaries() const { return summaries_; }
    const CollectionsLookups& lookups() const { return lookups_; }
    const MessageTemplatesRepository& templates() const { return templates_; }
    const CollectionsReports& reports() const { return reports_; }

private:
    CollectionsQuery query_;
    CollectionsSummaries summaries_;
    CollectionsLookups lookups_;
    MessageTemplatesRepository templates_;
    CollectionsReports reports_;
};

}  // namespace virav
