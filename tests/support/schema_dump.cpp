#include "support/schema_dump.h"

#include <variant>

namespace virav::test {

QStringList sqliteMaster(SqlConnection& connection)
{
    QStringList lines;
    // COALESCE turns the null sql that sqlite_master holds for automatic indexes into "", so the
    // text() dereference below has a string to read.
    for (const ResultRow& row : connection.select(QStringLiteral(
             "SELECT type, name, tbl_name, COALESCE(sql, '') AS sql FROM sqlite_master ORDER BY rowid"))) {
        lines << QStringList{*row.text(u"type"), *row.text(u"name"), *row.text(u"tbl_name"), *row.text(u"sql")}.join(
            QLatin1Char('|'));
    }
    return lines;
}

QStringList selectedRows(SqlConnection& connection, const QString& sql)
{
    QStringList rows;
    for (const ResultRow& row : connection.select(sql)) {
        QStringList values;
        // The visitor maps each cell's variant: monostate prints as NULL, text as it is, and any
        // other alternative through QString::number, so 1234 prints "1234" and 12.5 prints "12.5".
        for (int i = 0; i < row.size(); ++i)
            values << std::visit(
                [](const auto& value) -> QString {
                    using T = std::decay_t<decltype(value)>;
                    if constexpr (std::is_same_v<T, std::monostate>)
                        return QStringLiteral("NULL");
                    else if constexpr (std::is_same_v<T, QString>)
                        return value;
                    else
                        return QString::number(value);
                },
                row.at(i));
        rows << values.join(u'|');
    }
    return rows;
}

QStringList tableNames(SqlConnection& connection)
{
    QStringList names;
    for (const ResultRow& row : connection.select(QStringLiteral(
             "SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT LIKE 'sqlite_%' ORDER BY rowid")))
        names << *row.text(u"name");
    return names;
}

QStringList schemaShape(SqlConnection& connection)
{
    QStringList shape;
    QStringList tables = tableNames(connection);
    // Sorting by name instead of keeping creation order keeps the shape equal when an upgrade
    // created the tables in another order.
    tables.sort();
    for (const QString& table : tables) {
        QStringList columns;
        for (const ResultRow& row : connection.select(QStringLiteral("SELECT * FROM pragma_table_info(?)"), {table})) {
            // dflt_value is null for a column without a default, which prints as "none"; pk is 0
            // outside the primary key, else the column's position in it.
            columns << QStringLiteral("%1 %2 notnull=%3 default=%4 pk=%5")
                           .arg(*row.text(u"name"), *row.text(u"type"), *row.text(u"notnull"),
                                row.text(u"dflt_value").value_or(QStringLiteral("none")), *row.text(u"pk"));
        }
        columns.sort();
        QStringList uniques;
        for (const ResultRow& index :
             connection.select(QStringLiteral("SELECT name FROM pragma_index_list(?) WHERE \"unique\" = 1"), {table})) {
            QStringList indexColumns;
            for (const ResultRow& column : connection.select(
                     QStringLiteral("SELECT name FROM pragma_index_info(?) ORDER BY seqno"), {*index.text(u"name")}))
                indexColumns << *column.text(u"name");
            uniques << QStringLiteral("unique(%1)").arg(indexColumns.join(QLatin1Char(',')));
        }
        uniques.removeDuplicates();  // an upgraded file may carry both a column constraint and an index
        uniques.sort();
        shape << table + QStringLiteral(": ") + columns.join(QStringLiteral("; ")) + QStringLiteral(" | ") +
                     uniques.join(QLatin1Char(' '));
    }
    return shape;
}

}  // namespace virav::test
