/*
 * Decides which columns a removed portfolio row keeps, and builds the SQL that blanks the rest.
 * keeps picks the kept columns, blankOf picks the value each other column takes, sqlLiteral writes
 * that value as SQL text, and blankingSql joins them into a SET list. blankAllRemoved applies that
 * list to each portfolio table of an older file, limited to the columns the file really has.
 */
#include "data/database/removed_rows.h"

#include "data/database/sql_connection.h"
#include "tables/app_tables.h"

namespace virav {
namespace {

// What the removal itself is made of, and the links that let the other PCs find the row's account
// or client.
const QStringList& keptNames()
{
    static const QStringList names{
        QStringLiteral("id"),          QStringLiteral("uuid"),       QStringLiteral("account_uuid"),
        QStringLiteral("client"),      QStringLiteral("client_id"),  QStringLiteral("status"),
        QStringLiteral("created_at"),  QStringLiteral("updated_at"), QStringLiteral("deleted_at"),
        QStringLiteral("sync_status"),
    };
    return names;
}

QString sqlLiteral(const RemovedRows::Blank& blank)
{
    switch (blank.kind) {
    case RemovedRows::BlankKind::Null:
        return QStringLiteral("NULL");
    case RemovedRows::BlankKind::Integer:
        return QString::number(blank.integer);
    case RemovedRows::BlankKind::Real:
        // Seventeen significant digits let any double read back as the same value.
        return QString::number(blank.real, 'g', 17);
    case RemovedRows::BlankKind::Text:
        // Single quotes inside the text are doubled, as SQL text literals need: it's becomes
        // 'it''s'.
        return QLatin1Char('\'') + QString(blank.text).replace(QLatin1Char('\''), QStringLiteral("''")) +
               QLatin1Char('\'');
    }
    // Reached only when kind holds a value outside the enum.
    return QStringLiteral("NULL");
}

}  // namespace

bool RemovedRows::isPortfolioTable(QStringView table)
{
    return table == u"collection_accounts" || historyTables().contains(table);
}

const QStringList& RemovedRows::historyTables()
{
    static const QStringList tables{
        QStringLiteral("collection_activities"),
        QStringLiteral("collection_payments"),
        QStringLiteral("payment_arrangements"),
        QStringLiteral("field_visits"),
    };
    return tables;
}

bool RemovedRows::keeps(const ColumnDef& column)
{
    // A column named here is kept whatever its type or nullability.
    if (keptNames().contains(column.sqlName))
        return true;
    // Dates that must hold one (when an activity happened, a payment's day) say nothing about the
    // debtor, and a default of "now" would differ from PC to PC.
    return !column.nullable && column.kind == ColumnKind::DateTime;
}

RemovedRows::Blank RemovedRows::blankOf(const ColumnDef& column)
{
    // A nullable column is blanked to NULL, whatever its default.
    if (column.nullable)
        return {};
    const bool text = column.kind == ColumnKind::Text;
    if (column.defaultKind == ColumnDefault::Constant) {
        const QString& sql = column.defaultSql;
        // A quoted default such as 'n/a' gives the text n/a with doubled quotes undone; the size
        // check stops a lone quote from counting as both the opening and the closing one.
        if (sql.startsWith(QLatin1Char('\'')) && sql.endsWith(QLatin1Char('\'')) && sql.size() >= 2)
            return {.kind = BlankKind::Text,
                    .text = sql.mid(1, sql.size() - 2).replace(QStringLiteral("''"), QStringLiteral("'"))};
        if (column.kind == ColumnKind::Real)
            return {.kind = BlankKind::Real, .real = sql.toDouble()};
        // Any other constant is read as an integer; toLongLong gives 0 for text it cannot parse.
        return {.kind = BlankKind::Integer, .integer = sql.toLongLong()};
    }
    // With no constant default, the column gets the empty text, 0 or 0.0, by its kind.
    if (text)
        return {.kind = BlankKind::Text};
    if (column.kind == ColumnKind::Real)
        return {.kind = BlankKind::Real};
    return {.kind = BlankKind::Integer};
}

QStringList RemovedRows::blankedColumns(const TableDef& table)
{
    QStringList names;
    for (const ColumnDef& column : table.columns) {
        if (!keeps(column))
            names << column.sqlName;
    }
    return names;
}

QString RemovedRows::blankingSql(const TableDef& table)
{
    return blankingSql(table, [](const ColumnDef&) { return true; });
}

QString RemovedRows::blankingSql(const TableDef& table, const std::function<bool(const ColumnDef&)>& present)
{
    QStringList assignments;
    for (const ColumnDef& column : table.columns) {
        // Kept columns never appear here, so a table whose every column is kept gives an empty
        // string.
        if (!keeps(column) && present(column))
            assignments << quoteIdentifier(column.sqlName) + QStringLiteral(" = ") + sqlLiteral(blankOf(column));
    }
    return assignments.join(QStringLiteral(", "));
}

void RemovedRows::blankAllRemoved(SqlConnection& connection)
{
    for (const TableDef* table : allTableDefinitions()) {
        if (!isPortfolioTable(table->sqlName))
            continue;
        // An upgrade step runs on the table as the file has it at that step: columns that later
        // steps add are not there yet, and they arrive holding their defaults.
        QStringList stored;
        for (const ResultRow& row :
             connection.select(QStringLiteral("SELECT name FROM pragma_table_info(?)"), {table->sqlName}))
            stored << row.text(u"name").value_or(QString());
        const QString assignments =
            blankingSql(*table, [&stored](const ColumnDef& column) { return stored.contains(column.sqlName); });
        // The list is empty when none of the blanked columns exist in the file yet; skipping
        // avoids an UPDATE with an empty SET.
        if (!assignments.isEmpty())
            connection.execute(QStringLiteral("UPDATE %1 SET %2 WHERE deleted_at IS NOT NULL")
                                   .arg(quoteIdentifier(table->sqlName), assignments));
    }
}

}  // namespace virav
