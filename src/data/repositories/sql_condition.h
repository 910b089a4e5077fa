#pragma once

#include "tables/sql_value.h"

#include <QString>

#include <vector>

namespace virav {

// A WHERE condition with the values bound to its "?" placeholders, kept together so that the
// text and its values are always combined in step. The text only ever comes from code; whatever
// a user typed travels among the values.
class SqlCondition {
public:
    explicit SqlCondition(QString sql, SqlParams params = {});

    static SqlCondition always();
    static SqlCondition never();
    // The conjunction, each part in parentheses; always() when there is none.
    static SqlCondition allOf(const std::vector<SqlCondition>& parts);

    const QString& sql() const { return sql_; }
    const SqlParams& params() const { return params_; }

private:
    QString sql_;
    SqlParams params_;
};

}  // namespace virav
