#include "data/repositories/sync_values.h"

#include <limits>

namespace virav {
namespace {

std::optional<qint64> integerOf(const RowMap& value)
{
    if (value.is_number_unsigned()) {
        const auto unsignedValue = value.get<quint64>();
        if (unsignedValue > quint64(std::numeric_limits<qint64>::max()))
            return std::nullopt;
        return qint64(unsignedValue);
    }
    if (value.is_number_integer())
        return value.get<qint64>();
    return std::nullopt;
}

}  // namespace

RowMap jsonValue(const SqlValue& value)
{
    if (const auto* integer = std::get_if<qint64>(&value))
        return *integer;
    if (const auto* real = std::get_if<double>(&value))
        return *real;
    if (const auto* text = std::get_if<QString>(&value))
        return text->toStdString();
    return nullptr;
}

SqlValue storedValue(const RowMap& value)
{
    if (const auto integer = integerOf(value))
        return *integer;
    if (value.is_number_float())
        return value.get<double>();
    if (value.is_string())
        return QString::fromStdString(value.get_ref<const std::string&>());
    return {};
}

std::optional<SqlValue> fittingValue(const RowMap& value, const ColumnDef& column)
{
    if (value.is_null())
        return SqlValue{};
    switch (column.kind) {
    case ColumnKind::Text:
        if (value.is_string())
            return QString::fromStdString(value.get_ref<const std::string&>());
        return std::nullopt;
    case ColumnKind::Integer:
    case ColumnKind::DateTime:
        if (const auto integer = integerOf(value))
            return *integer;
        return std::nullopt;
    case ColumnKind::Boolean:
        if (const auto integer = integerOf(value); integer && (*integer == 0 || *integer == 1))
            return *integer;
        return std::nullopt;
    case ColumnKind::Real:
        if (const auto integer = integerOf(value))
            return double(*integer);
        if (value.is_number_float())
            return value.get<double>();
        return std::nullopt;
    }
    return std::nullopt;
}

}  // namespace virav
