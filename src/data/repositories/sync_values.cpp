#include "data/repositories/sync_values.h"

#include "data/database/sql_connection.h"

#include <limits>

namespace virav {
namespace {

bool isInteger(const RowMap& value)
{
    if (value.is_number_unsigned())
        return value.get<quint64>() <= quint64(std::numeric_limits<qint64>::max());
    return value.is_number_integer();
}

}  // namespace

bool fitsColumn(const RowMap& value, const ColumnDef& column)
{
    if (value.is_null())
        return true;
    switch (column.kind) {
    case ColumnKind::Text:
        return value.is_string();
    case ColumnKind::Integer:
    case ColumnKind::DateTime:
        return isInteger(value);
    case ColumnKind::Boolean:
        return isInteger(value) && (value.get<qint64>() == 0 || value.get<qint64>() == 1);
    case ColumnKind::Real:
        return isInteger(value) || value.is_number_float();
    }
    return false;
}

void bindColumnValue(Statement& statement, int index, const RowMap& value, const ColumnDef& column)
{
    if (value.is_null()) {
        statement.bindNull(index);
    } else if (value.is_string()) {
        const std::string& text = value.get_ref<const std::string&>();
        statement.bindText(index, QByteArrayView(text.data(), qsizetype(text.size())));
    } else if (column.kind == ColumnKind::Real || value.is_number_float()) {
        statement.bindReal(index, value.get<double>());
    } else {
        statement.bindInteger(index, value.get<qint64>());
    }
}

}  // namespace virav
