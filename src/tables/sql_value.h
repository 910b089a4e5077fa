#pragma once

#include <QString>

#include <variant>
#include <vector>

namespace virav {

// A value as SQLite stores it: NULL, a 64-bit integer, a double or a text.
using SqlValue = std::variant<std::monostate, qint64, double, QString>;
using SqlParams = std::vector<SqlValue>;

inline bool isNull(const SqlValue& value)
{
    return std::holds_alternative<std::monostate>(value);
}

// SQL text written into a statement in place of a bound value, e.g. "CAST(strftime('%s', 'now') AS INTEGER)".
// Only code builds these; nothing a user types ever becomes one.
struct SqlExpression {
    QString sql;
    bool operator==(const SqlExpression&) const = default;
};

}  // namespace virav
