/*
 * Builds WHERE conditions that carry their bound values. allOf joins its parts with AND, wraps
 * each part in parentheses and appends their values in the same order as their placeholders
 * appear.
 */
#include "data/repositories/sql_condition.h"

#include <QStringList>

namespace virav {

SqlCondition::SqlCondition(QString sql, SqlParams params) : sql_(std::move(sql)), params_(std::move(params))
{}

SqlCondition SqlCondition::always()
{
    return SqlCondition(QStringLiteral("1"));
}

SqlCondition SqlCondition::never()
{
    return SqlCondition(QStringLiteral("0"));
}

SqlCondition SqlCondition::allOf(const std::vector<SqlCondition>& parts)
{
    if (parts.empty())
        return always();
    if (parts.size() == 1)
        return parts.front();
    QStringList texts;
    SqlParams params;
    for (const SqlCondition& part : parts) {
        // The parentheses keep a part that contains OR from binding across the AND.
        texts << QLatin1Char('(') + part.sql() + QLatin1Char(')');
        params.insert(params.end(), part.params().begin(), part.params().end());
    }
    return SqlCondition(texts.join(QStringLiteral(" AND ")), std::move(params));
}

}  // namespace virav
