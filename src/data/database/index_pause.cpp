/*
 * Drops, inside the caller's transaction, those indexes of a table that are not unique, have a
 * CREATE statement and match a condition on their name. It keeps their names and statements in the
 * order sqlite_master holds them, and restore runs those statements again. The three factories
 * differ only in the condition: keyed on any listed column, named, or not led by a listed column.
 * highestRowId gives a bulk write the row bound to weigh against the cost of making the indexes
 * anew.
 */
#include "data/database/index_pause.h"

#include "data/database/scoped_pragma.h"
#include "data/database/sort_helper_threads.h"
#include "data/database/sql_connection.h"
#include "tables/schema_types.h"

#include <utility>

namespace virav {
namespace {

QString marks(qsizetype count)
{
    // Gives one "?" per value, comma-joined, for an IN list; three columns, for example, give "?,
    // ?, ?".
    return QStringList(count, QStringLiteral("?")).join(QStringLiteral(", "));
}

}  // namespace

IndexPause IndexPause::keyedOn(SqlConnection& connection, const QString& table, const QStringList& columns)
{
    return IndexPause(connection, table,
                      QStringLiteral("EXISTS (SELECT 1 FROM pragma_index_info(m.name) AS i WHERE i.name IN (%1))")
                          .arg(marks(columns.size())),
                      columns);
}

IndexPause IndexPause::named(SqlConnection& connection, const QString& table, const QStringList& names)
{
    return IndexPause(connection, table, QStringLiteral("m.name IN (%1)").arg(marks(names.size())), names);
}

IndexPause IndexPause::allBut(SqlConnection& connection, const QString& table, const QStringList& leadingColumns)
{
    return IndexPause(connection, table,
                      QStringLiteral("NOT EXISTS (SELECT 1 FROM pragma_index_info(m.name) AS i WHERE i.seqno = 0"
                                     " AND i.name IN (%1))")
                          .arg(marks(leadingColumns.size())),
                      leadingColumns);
}

IndexPause::IndexPause(SqlConnection& connection, const QString& table, const QString& nameCondition,
                       const QStringList& conditionParams)
    : connection_(connection)
{
    SqlParams params{table, table};
    params.insert(params.end(), conditionParams.cbegin(), conditionParams.cend());
    const auto rows =
        connection_.select(QStringLiteral("SELECT m.name AS name, m.sql AS sql FROM sqlite_master AS m"
                                          " WHERE m.type = 'index' AND m.tbl_name = ? AND m.sql IS NOT NULL"
                                          " AND NOT EXISTS (SELECT 1 FROM pragma_index_list(?) AS l"
                                          " WHERE l.name = m.name AND l.\"unique\")"
                                          " AND %1 ORDER BY m.rowid")
                               .arg(nameCondition),
                           params);
    if (rows.empty())
        return;
    // Frees pages without zeroing them while the indexes go. A dropped index holds nothing but
    // copies of what its table's rows still hold, and is made again from them before the
    // transaction ends; zeroing each of its pages would read, journal and write all of them once
    // more for nothing. Cells deleted from pages that stay are still overwritten.
    const ScopedPragma freeing(connection_, QStringLiteral("secure_delete"), QStringLiteral("FAST"));
    for (const ResultRow& row : rows) {
        const QString name = row.text(u"name").value_or(QString());
        // The name comes from sqlite_master and is quoted as an identifier before it goes into the
        // statement.
        connection_.execute(QStringLiteral("DROP INDEX ") + quoteIdentifier(name));
        names_ << name;
        statements_ << row.text(u"sql").value_or(QString());
    }
}

qint64 highestRowId(SqlConnection& connection, const QString& table)
{
    const auto row = connection.selectFirst(QStringLiteral("SELECT MAX(id) AS id FROM ") + quoteIdentifier(table));
    // MAX over an empty table yields NULL, so an empty table, like a missing row, counts as 0.
    return row ? row->integer(u"id").value_or(0) : 0;
}

void IndexPause::restore(const std::function<void()>& made)
{
    if (statements_.isEmpty())
        return;
    const SortHelperThreads sortThreads(connection_);
    // Both lists are emptied before any statement runs, so a later call finds nothing to make
    // again.
    names_.clear();
    for (const QString& statement : std::exchange(statements_, {})) {
        connection_.execute(statement);
        if (made)
            made();
    }
}

}  // namespace virav
