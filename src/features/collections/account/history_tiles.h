#pragma once

#include "features/common/tile_list.h"
#include "tables/collection_activities_table.h"
#include "tables/field_visits_table.h"
#include "tables/skiptrace_logs_table.h"

namespace virav {

// How the account dialogs list an account's history: one tile per activity, visit, skip-trace
// finding or message.

// A promise to pay: an activity of type "ptp", or any activity that carries a promised amount.
bool isPromise(const CollectionActivity& activity);
// A promise not yet marked kept or broken.
bool isOpenPromise(const CollectionActivity& activity);

// The History tab's tile; footerHeight keeps room for the kept / broken buttons of an open promise.
Tile activityTile(const CollectionActivity& activity, int footerHeight);
LineIcon activityIcon(const QString& type);

// The Field Visit tab's tile: disposition (or the stored status), signed badge, date, area, result.
Tile visitTile(const FieldVisit& visit);
// The field dialog's compact line: disposition or "Scheduled", then area, date and result.
Tile compactVisitTile(const FieldVisit& visit);
Tile skiptraceTile(const SkiptraceLog& log);
// One sent or logged message of the SMS and Email tabs.
Tile messageTile(const CollectionActivity& activity);

}  // namespace virav
