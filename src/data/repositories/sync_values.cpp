#include "data/repositories/sync_values.h"

#include "data/database/sql_connection.h"

namespace virav {

bool fitsColumn(const RowMember& value, const ColumnDef& column)
{
    using Kind = RowMember::Kind;
    if (value.kind == Kind::Null)
        return true;
    switch (column.kind) {
    case ColumnKind::Text:
        return value.kind == Kind::Text;
    case ColumnKind::Integer:
    case ColumnKind::DateTime:
        return value.kind == Kind::Integer;
    case ColumnKind::Boolean:
        return value.kind == Kind::Integer && (value.integer == 0 || value.integer == 1);
    case ColumnKind::Real:
        return value.kind == Kind::Integer || value.kind == Kind::Real;
    }
    return false;
}

void bindColumnValue(Statement& statement, int index, const RowMember& value, const ColumnDef& column)
{
    using Kind = RowMember::Kind;
    if (value.kind == Kind::Null)
        statement.bindNull(index);
    else if (value.kind == Kind::Text)
        statement.bindText(index, QByteArrayView(value.text.data(), qsizetype(value.text.size())));
    else if (value.kind == Kind::Real)
        statement.bindReal(index, value.real);
    else if (column.kind == ColumnKind::Real)
        statement.bindReal(index, double(value.integer));
    else
        statement.bindInteger(index, value.integer);
}

}  // namespace virav
