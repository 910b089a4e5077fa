/*
 * Turns the declared schema into SQLite DDL text and answers questions about it. definitionSql
 * builds one column clause, which createTableSql joins with the table-level key clauses and
 * addColumnSql reuses for ALTER TABLE; quoteIdentifier wraps every name written. isRequired drives
 * the insert rule of the integrity check, and laterStampSql builds the stamp expression used in
 * the UPDATE of a synchronised row.
 */
#include "tables/schema_types.h"

#include <QStringList>

namespace virav {

QString quoteIdentifier(const QString& name)
{
    // Doubling an embedded double quote is how SQL escapes it inside a quoted identifier: my"col
    // becomes "my""col".
    QString quoted = name;
    quoted.replace(QLatin1Char('"'), QLatin1String("\"\""));
    return QLatin1Char('"') + quoted + QLatin1Char('"');
}

QString ColumnDef::sqlType() const
{
    switch (kind) {
    case ColumnKind::Text:
        return QStringLiteral("TEXT");
    case ColumnKind::Real:
        return QStringLiteral("REAL");
    // Integer, Boolean and DateTime all fall through to INTEGER, as does any value outside the
    // enum.
    case ColumnKind::Integer:
    case ColumnKind::Boolean:
    case ColumnKind::DateTime:
        break;
    }
    return QStringLiteral("INTEGER");
}

QString ColumnDef::definitionSql() const
{
    QString sql = quoteIdentifier(sqlName) + QLatin1Char(' ') + sqlType();
    sql += nullable ? QStringLiteral(" NULL") : QStringLiteral(" NOT NULL");
    // defaultSql is appended unquoted, so it must already be valid SQL; the now expression is
    // parenthesised because SQLite takes a non-literal default only in parentheses.
    if (defaultKind == ColumnDefault::Constant)
        sql += QStringLiteral(" DEFAULT ") + defaultSql;
    else if (defaultKind == ColumnDefault::Now)
        sql += QStringLiteral(" DEFAULT (") + QLatin1String(kNowExpression) + QLatin1Char(')');
    switch (constraint) {
    case ColumnConstraint::None:
        break;
    case ColumnConstraint::PrimaryKeyAutoincrement:
        sql += QStringLiteral(" PRIMARY KEY AUTOINCREMENT");
        break;
    case ColumnConstraint::Unique:
        sql += QStringLiteral(" UNIQUE");
        break;
    case ColumnConstraint::BooleanCheck:
        sql += QStringLiteral(" CHECK (") + quoteIdentifier(sqlName) + QStringLiteral(" IN (0, 1))");
        break;
    }
    return sql;
}

bool ColumnDef::isRequired() const
{
    // A NOT NULL column with no default must be given on insert; the autoincrement key is exempt
    // because SQLite assigns it.
    return !nullable && defaultKind == ColumnDefault::None && constraint != ColumnConstraint::PrimaryKeyAutoincrement;
}

bool TableDef::hasAutoincrementKey() const
{
    // Only a one-column key counts; its PRIMARY KEY AUTOINCREMENT is then written in the column's
    // own clause.
    return primaryKey.size() == 1 &&
           columns[primaryKey.front()].constraint == ColumnConstraint::PrimaryKeyAutoincrement;
}

bool TableDef::isSynchronised() const
{
    return hasColumn(u"uuid") && hasColumn(u"updated_at") && hasColumn(u"sync_status");
}

QString laterStampSql(const QString& nowSql)
{
    // A stored NULL counts as 0, as it does for the pull; MAX of anything with NULL is NULL.
    return QStringLiteral("MAX(%1, MIN(COALESCE(\"updated_at\", 0), %2) + 1)").arg(nowSql).arg(kLatestStamp - 1);
}

QString TableDef::createTableSql() const
{
    QStringList parts;
    for (const ColumnDef& column : columns)
        parts << column.definitionSql();
    auto keyList = [this](const std::vector<int>& indexes) {
        QStringList names;
        for (int index : indexes)
            names << quoteIdentifier(columns[index].sqlName);
        return names.join(QStringLiteral(", "));
    };
    // The autoincrement key already declared PRIMARY KEY in its column clause, and SQLite refuses
    // a table with two primary keys.
    if (!hasAutoincrementKey())
        parts << QStringLiteral("PRIMARY KEY (") + keyList(primaryKey) + QLatin1Char(')');
    for (const auto& key : uniqueKeys)
        parts << QStringLiteral("UNIQUE (") + keyList(key) + QLatin1Char(')');
    // IF NOT EXISTS leaves an existing table as it is, columns included; columns added later need
    // addColumnSql.
    return QStringLiteral("CREATE TABLE IF NOT EXISTS ") + quoteIdentifier(sqlName) + QStringLiteral(" (") +
           parts.join(QStringLiteral(", ")) + QStringLiteral(");");
}

QString TableDef::addColumnSql(const ColumnDef& column) const
{
    return QStringLiteral("ALTER TABLE ") + quoteIdentifier(sqlName) + QStringLiteral(" ADD COLUMN ") +
           column.definitionSql() + QLatin1Char(';');
}

const ColumnDef* TableDef::column(QStringView name) const
{
    // A linear search by exact, case-sensitive name; the first match wins.
    for (const ColumnDef& column : columns) {
        if (column.sqlName == name)
            return &column;
    }
    return nullptr;
}

}  // namespace virav
