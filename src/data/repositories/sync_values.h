#pragma once

#include "core/sync/packed_row.h"
#include "tables/schema_types.h"

namespace virav {

class Statement;

// Whether a value that arrived from the hub may be stored in the column, so that every reader of the
// table can still read the table afterwards: a text column takes valid texts (no NUL character,
// within the column's declared length), the uuid a record key (RecordKey), an integer column 64-bit
// integers, an amount (a column ending in "_cents") one of at most Money::kLargestCents either way,
// a date-time column a time from the year 1 to 9999 and a record's own stamps (created_at,
// updated_at, deleted_at) one from the year 2000 to 9999, a boolean column 0 or 1, a real column any
// number. Null fits every column (the table itself refuses it where it must not be).
bool fitsColumn(const RowMember& value, const ColumnDef& column);

// Binds a fitting value as the column holds it (an integer for a real column as a real).
void bindColumnValue(Statement& statement, int index, const RowMember& value, const ColumnDef& column);

}  // namespace virav
