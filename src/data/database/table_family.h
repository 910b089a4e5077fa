#pragma once

// Everything the generated table classes, row records and partial rows are built on.
#include "data/database/column_values.h"
#include "data/database/field_codec.h"
#include "data/database/integrity.h"
#include "data/database/result_row.h"
#include "data/database/schema_types.h"
#include "data/database/table_info.h"
#include "data/database/value.h"

#include <QDateTime>
#include <QHash>
#include <QString>

#include <optional>
