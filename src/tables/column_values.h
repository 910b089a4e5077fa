#pragma once

#include "tables/field_codec.h"
#include "tables/schema_types.h"
#include "tables/sql_value.h"
#include "tables/value.h"

#include <variant>
#include <vector>

namespace virav {

// One column of a write: a plain value (possibly NULL) or an SQL expression.
struct ColumnValue {
    const ColumnDef* column = nullptr;
    std::variant<SqlValue, SqlExpression> value;

    bool isExpression() const { return std::holds_alternative<SqlExpression>(value); }
    bool isNullValue() const { return !isExpression() && isNull(std::get<SqlValue>(value)); }
};

// The columns of a row record or partial row, in column order.
using ColumnValues = std::vector<ColumnValue>;

// A field's stored value; a refused one names its column.
template <class T>
SqlValue columnSqlValue(const ColumnDef&, const T& field)
{
    return toSqlValue(field);
}
inline SqlValue columnSqlValue(const ColumnDef& column, const QDateTime& field)
{
    return toSqlValue(field, column);
}
template <class T>
SqlValue columnSqlValue(const ColumnDef& column, const std::optional<T>& field)
{
    return field ? columnSqlValue(column, *field) : SqlValue{};
}

// Row record fields: every non-NULL value.
template <class T>
void appendColumn(ColumnValues& values, const ColumnDef& column, const T& field)
{
    values.push_back({&column, columnSqlValue(column, field)});
}
template <class T>
void appendColumn(ColumnValues& values, const ColumnDef& column, const std::optional<T>& field)
{
    if (field)
        values.push_back({&column, columnSqlValue(column, *field)});
}

// Partial row fields: every present value, a present NULL included.
template <class T>
void appendColumn(ColumnValues& values, const ColumnDef& column, const Value<T>& field)
{
    if (field.isExpression())
        values.push_back({&column, field.expression()});
    else if (field.isNull())
        values.push_back({&column, SqlValue{}});
    else if (field.isPresent())
        values.push_back({&column, columnSqlValue(column, field.value())});
}

}  // namespace virav
