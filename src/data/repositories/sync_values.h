#pragma once

#include "core/sync/sync_rows.h"
#include "data/database/schema_types.h"
#include "data/database/sql_value.h"

#include <optional>

namespace virav {

// A stored value in its row-map form: integers, reals, texts, or null.
RowMap jsonValue(const SqlValue& value);

// A row-map value as it was stored, for values this PC wrote itself.
SqlValue storedValue(const RowMap& value);

// A value that arrived from the hub, as the column must hold it; none when it does not fit the
// column's declared kind: a text column takes texts, an integer or date-time column 64-bit
// integers, a boolean column 0 or 1, a real column any number. Null fits every column (the table
// itself refuses it where it must not be).
std::optional<SqlValue> fittingValue(const RowMap& value, const ColumnDef& column);

}  // namespace virav
