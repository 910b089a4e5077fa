#pragma once

// Everything the generated table classes, row records and partial rows are built on.
#include "tables/column_values.h"
#include "tables/field_codec.h"
#include "tables/integrity.h"
#include "tables/result_row.h"
#include "tables/schema_types.h"
#include "tables/table_info.h"
#include "tables/value.h"

#include <QDateTime>
#include <QHash>
#include <QString>

#include <optional>
