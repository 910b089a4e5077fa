#pragma once

#include "core/collections/report_rows.h"
#include "features/common/tile_list.h"

namespace virav {

// One line of the field-visits list: an icon by status, the customer's name, where and how the
// visit went, and at the right the status with the scheduled day and a signed promise under it.
class VisitTile {
public:
    VisitTile() = delete;

    static Tile of(const VisitEntry& entry);
    // The area, the disposition's label and the result, those present and not empty, joined by " · ".
    static QString subtitle(const FieldVisit& visit);
};

}  // namespace virav
