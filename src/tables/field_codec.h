#pragma once

#include "tables/schema_types.h"
#include "tables/sql_value.h"
#include "tables/value.h"

#include <QDateTime>
#include <QHashFunctions>
#include <QString>

#include <optional>

namespace virav {

// Typed field values to SQLite values: date-times become whole Unix seconds (the fraction is
// dropped), booleans 1 or 0, NULL for an empty optional. An invalid date-time (an unreadable
// stored date, a date never chosen) fails with ValueWriteError: written as seconds it would be 0,
// 1 January 1970, a date nobody meant.
inline SqlValue toSqlValue(const QString& value)
{
    return value;
}
inline SqlValue toSqlValue(qint64 value)
{
    return value;
}
inline SqlValue toSqlValue(bool value)
{
    return qint64(value ? 1 : 0);
}
inline SqlValue toSqlValue(double value)
{
    return value;
}
SqlValue toSqlValue(const QDateTime& value);
// The same, naming the column in the error.
SqlValue toSqlValue(const QDateTime& value, const ColumnDef& column);
template <class T>
SqlValue toSqlValue(const std::optional<T>& value)
{
    return value ? toSqlValue(*value) : SqlValue{};
}

// SQLite values to typed field values, strictly by the column's kind. A value that is not of the
// kind (a text in an integer column that is no integer) fails with ValueReadError.
QString readText(const SqlValue& value, const ColumnDef& column);
qint64 readInteger(const SqlValue& value, const ColumnDef& column);
bool readBoolean(const SqlValue& value, const ColumnDef& column);
QDateTime readDateTime(const SqlValue& value, const ColumnDef& column);
double readReal(const SqlValue& value, const ColumnDef& column);

template <class T>
T readField(const SqlValue& value, const ColumnDef& column);
template <>
inline QString readField<QString>(const SqlValue& v, const ColumnDef& c)
{
    return readText(v, c);
}
template <>
inline qint64 readField<qint64>(const SqlValue& v, const ColumnDef& c)
{
    return readInteger(v, c);
}
template <>
inline bool readField<bool>(const SqlValue& v, const ColumnDef& c)
{
    return readBoolean(v, c);
}
template <>
inline QDateTime readField<QDateTime>(const SqlValue& v, const ColumnDef& c)
{
    return readDateTime(v, c);
}
template <>
inline double readField<double>(const SqlValue& v, const ColumnDef& c)
{
    return readReal(v, c);
}

// Text forms used by row records and partial rows.
inline QString fieldText(const QString& value)
{
    return value;
}
inline QString fieldText(qint64 value)
{
    return QString::number(value);
}
inline QString fieldText(bool value)
{
    return value ? QStringLiteral("true") : QStringLiteral("false");
}
QString fieldText(double value);
QString fieldText(const QDateTime& value);
template <class T>
QString fieldText(const std::optional<T>& value)
{
    return value ? fieldText(*value) : QStringLiteral("null");
}

template <class T>
QString valueText(const Value<T>& value)
{
    if (value.isAbsent())
        return QStringLiteral("Value.absent()");
    if (value.isExpression())
        return QStringLiteral("Value(") + value.expression().sql + QLatin1Char(')');
    if (value.isNull())
        return QStringLiteral("Value(null)");
    return QStringLiteral("Value(") + fieldText(value.value()) + QLatin1Char(')');
}

// For secrets (a password hash): shows whether the field is present, never its value.
template <class T>
QString redactedValueText(const Value<T>& value)
{
    return value.isAbsent() ? QStringLiteral("Value.absent()") : QStringLiteral("Value(<redacted>)");
}

inline size_t hashField(const QString& value)
{
    return qHash(value);
}
inline size_t hashField(qint64 value)
{
    return qHash(value);
}
inline size_t hashField(bool value)
{
    return qHash(value);
}
inline size_t hashField(double value)
{
    return qHash(value);
}
inline size_t hashField(const QDateTime& value)
{
    return qHash(value.toMSecsSinceEpoch());
}
template <class T>
size_t hashField(const std::optional<T>& value)
{
    return value ? hashField(*value) : size_t(0x9e3779b9U);
}

}  // namespace virav
