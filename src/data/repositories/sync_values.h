#pragma once

#include "core/sync/packed_row.h"
#include "tables/schema_types.h"

namespace virav {

class Statement;

// Whether a value that arrived from the hub may be stored in the column, so that every reader of the
// table can still read the table afterwards and the copies of a record keep their order: a text
// column takes well-formed UTF-8 without a NUL character, whatever its length (the forms' limits
// hold for typing, not for what another PC stored), the uuid a record key (RecordKey), an integer
// column 64-bit integers, an amount (a column ending in "_cents") one of at most
// Money::kLargestCents either way, updated_at a time from the year 2000 to 9999 and any other
// date-time column one from the year 1 to 9999, a boolean column 0 or 1, a real column any number.
// Null fits every column (the table itself refuses it where it must not be).
bool fitsColumn(const RowMember& value, const ColumnDef& column);

// Binds a fitting value as the column holds it (an integer for a real column as a real).
void bindColumnValue(Statement& statement, int index, const RowMember& value, const ColumnDef& column);

}  // namespace virav
