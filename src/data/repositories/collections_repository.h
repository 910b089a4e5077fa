/*
 * Gathers the collections engine's areas of work into one object that is built over a single
 * AppDatabase and, for the areas that read the time, a single clock. Callers reach each area
 * through a const accessor and then call its operations.
 */
#pragma once

#include "core/platform/clock.h"
#include "data/repositories/collections_actions.h"
#include "data/repositories/collections_bulk.h"
#include "data/repositories/collections_lookups.h"
#include "data/repositories/collections_payments.h"
#include "data/repositories/collections_query.h"
#include "data/repositories/collections_reports.h"
#include "data/repositories/collections_summaries.h"
#include "data/repositories/column_remap.h"
#include "data/repositories/masterlist_import.h"
#include "data/repositories/message_templates.h"

namespace virav {

class AppDatabase;

// The collections engine as the shared state reaches it: one object per area of work over the one
// database. Each area keeps the operation names of the engine (query().accounts(...),
// actions().logActivity(...), payments().recordPayment(...)).
class CollectionsRepository {
public:
    // Every area gets the same database. lookups_ and reports_ get no clock; each of the others
    // gets the one passed here, or the system clock by default.
    explicit CollectionsRepository(AppDatabase& database, const platform::Clock& clock = platform::systemClock())
        : query_(database, clock),
          summaries_(database, clock),
          lookups_(database),
          templates_(database, clock),
          actions_(database, clock),
          payments_(database, clock),
          reports_(database),
          masterlist_(database, clock),
          remap_(database, clock),
          bulk_(database, clock)
    {}

    // The returned references point into this object, so they are valid only while the repository
    // lives.
    const CollectionsQuery& query() const { return query_; }
    const CollectionsSummaries& summaries() const { return summaries_; }
    const CollectionsLookups& lookups() const { return lookups_; }
    const MessageTemplatesRepository& templates() const { return templates_; }
    const CollectionsActions& actions() const { return actions_; }
    const CollectionsPayments& payments() const { return payments_; }
    const CollectionsReports& reports() const { return reports_; }
    const MasterlistImport& masterlist() const { return masterlist_; }
    const ColumnRemap& remap() const { return remap_; }
    const CollectionsBulk& bulk() const { return bulk_; }

private:
    // Members are built in this declaration order, whatever order the initializer list names them
    // in.
    CollectionsQuery query_;
    CollectionsSummaries summaries_;
    CollectionsLookups lookups_;
    MessageTemplatesRepository templates_;
    CollectionsActions actions_;
    CollectionsPayments payments_;
    CollectionsReports reports_;
    MasterlistImport masterlist_;
    ColumnRemap remap_;
    CollectionsBulk bulk_;
};

}  // namespace virav
