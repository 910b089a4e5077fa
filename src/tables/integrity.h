#pragma once

#include "tables/column_values.h"
#include "tables/database_error.h"
#include "tables/schema_types.h"

#include <QString>

#include <vector>

namespace virav {

struct IntegrityFailure {
    QString field;
    QString message;
    bool operator==(const IntegrityFailure&) const = default;
};
using IntegrityFailures = std::vector<IntegrityFailure>;

// The checks made before every typed write: NULL in NOT NULL columns, text lengths (in UTF-16
// code units) and, on insert, the columns an insert must supply. Failures come in column order.
IntegrityFailures validateIntegrity(const TableDef& table, const ColumnValues& values, bool isInserting);

// A write refused by the integrity check; it never reached SQLite.
class InvalidDataError : public DatabaseError {
public:
    InvalidDataError(const QString& rowText, const IntegrityFailures& failures);
    const IntegrityFailures& failures() const { return failures_; }

private:
    IntegrityFailures failures_;
};

}  // namespace virav
