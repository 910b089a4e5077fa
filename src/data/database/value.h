#pragma once

#include "data/database/sql_value.h"

#include <QString>

#include <optional>
#include <stdexcept>
#include <type_traits>
#include <utility>

namespace virav {

// One field of a partial row: absent, present with a value (which may be NULL where T is an
// optional), or present as an SQL expression that the statement evaluates.
template <class T>
class Value {
public:
    Value() = default;

    template <class U>
        requires(!std::is_same_v<std::remove_cvref_t<U>, Value> && std::is_constructible_v<T, U &&>)
    Value(U&& value)  // NOLINT(google-explicit-constructor): a plain value reads as "present"
        : value_(T(std::forward<U>(value)))
    {
    }

    static Value absent() { return {}; }
    static Value sql(QString expression)
    {
        Value result;
        result.expression_ = SqlExpression{std::move(expression)};
        return result;
    }

    bool isAbsent() const { return !value_ && !expression_; }
    bool isPresent() const { return !isAbsent(); }
    bool isExpression() const { return expression_.has_value(); }

    const T& value() const
    {
        if (!value_)
            throw std::logic_error("Value::value() on an absent or expression value");
        return *value_;
    }
    const SqlExpression& expression() const { return *expression_; }

    bool operator==(const Value&) const = default;

private:
    std::optional<T> value_;
    std::optional<SqlExpression> expression_;
};

}  // namespace virav
