#pragma once

#include "tables/sql_value.h"

#include <QString>

#include <optional>
#include <stdexcept>
#include <type_traits>
#include <utility>

namespace virav {

// One field of a partial row: absent, present with a value, present NULL, or present as an SQL
// expression that the statement evaluates. A NULL may be given for any column; the integrity check
// refuses it where the column is NOT NULL.
template <class T>
class Value {
public:
    Value() = default;

    template <class U>
    requires(!std::is_same_v<std::remove_cvref_t<U>, Value> && std::is_constructible_v<T, U&&>)
        Value(U&& value)  // NOLINT(google-explicit-constructor): a plain value reads as "present"
        : value_(T(std::forward<U>(value)))
    {}

    // Sets the value in place: assigning through a temporary Value makes GCC 12 warn, wrongly, that
    // the temporary's empty expression may be read uninitialised.
    template <class U>
    requires(!std::is_same_v<std::remove_cvref_t<U>, Value> && std::is_constructible_v<T, U&&>) Value&
    operator=(U&& value)
    {
        value_.emplace(std::forward<U>(value));
        expression_.reset();
        null_ = false;
        return *this;
    }

    static Value absent() { return {}; }
    static Value null()
    {
        Value result;
        result.null_ = true;
        return result;
    }
    static Value sql(QString expression)
    {
        Value result;
        result.expression_ = SqlExpression{std::move(expression)};
        return result;
    }

    bool isAbsent() const { return !value_ && !expression_ && !null_; }
    // Present NULL, given as Value::null() or as an empty optional.
    bool isNull() const
    {
        if constexpr (requires { value_->has_value(); })
            return null_ || (value_ && !value_->has_value());
        else
            return null_;
    }
    bool isPresent() const { return !isAbsent(); }
    bool isExpression() const { return expression_.has_value(); }

    const T& value() const
    {
        if (!value_)
            throw std::logic_error("Value::value() on an absent, NULL or expression value");
        return *value_;
    }
    const SqlExpression& expression() const { return *expression_; }

    bool operator==(const Value&) const = default;

private:
    std::optional<T> value_;
    std::optional<SqlExpression> expression_;
    bool null_ = false;
};

}  // namespace virav
