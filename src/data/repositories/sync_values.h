#pragma once

#include "core/sync/packed_row.h"
#include "tables/schema_types.h"

namespace virav {

class Statement;

// Whether a value that arrived from the hub fits the column's declared kind: a text column takes
// texts, an integer or date-time column 64-bit integers, a boolean column 0 or 1, a real column any
// number. Null fits every column (the table itself refuses it where it must not be).
bool fitsColumn(const RowMember& value, const ColumnDef& column);

// Binds a fitting value as the column holds it (an integer for a real column as a real).
void bindColumnValue(Statement& statement, int index, const RowMember& value, const ColumnDef& column);

}  // namespace virav
