/*
 * Drops the non-unique indexes of a table that cover any of the given columns, keeping the
 * statements that made them, and replays those statements on restore. The drop happens in the
 * constructor, so the object must live inside the caller's transaction until restore runs.
 */
#include "data/database/column_index_pause.h"

#include "data/database/sort_helper_threads.h"
#include "data/database/sql_connection.h"
#include "tables/schema_types.h"

#include <utility>

namespace virav {

ColumnIndexPause::ColumnIndexPause(SqlConnection& connection, const QString& table, const QStringList& columns)
    : connection_(connection)
{
    // The table is bound as ?1 and the columns follow as ?2 onward, one for each "?" the query
    // below is given.
    SqlParams params{table};
    params.insert(params.end(), columns.cbegin(), columns.cend());
    // An index made by a constraint has no statement and is never paused.
    const auto rows = connection_.select(
        QStringLiteral("SELECT m.name AS name, m.sql AS sql FROM sqlite_master AS m"
                       " WHERE m.type = 'index' AND m.tbl_name = ?1 AND m.sql IS NOT NULL"
                       " AND NOT EXISTS (SELECT 1 FROM pragma_index_list(?1) AS l"
                       " WHERE l.name = m.name AND l.\"unique\")"
                       " AND EXISTS (SELECT 1 FROM pragma_index_info(m.name) AS i WHERE i.name IN (%1))"
                       " ORDER BY m.rowid")
            .arg(QStringList(columns.size(), QStringLiteral("?")).join(QStringLiteral(", "))),
        params);
    // Each index is dropped as soon as it is found and its statement kept in the same order, so
    // restore makes them again in sqlite_master rowid order.
    for (const ResultRow& row : rows) {
        connection_.execute(QStringLiteral("DROP INDEX ") + quoteIdentifier(row.text(u"name").value_or(QString())));
        statements_ << row.text(u"sql").value_or(QString());
    }
}

void ColumnIndexPause::restore(const std::function<void()>& made)
{
    if (statements_.isEmpty())
        return;
    const SortHelperThreads sortThreads(connection_);
    // std::exchange empties statements_ before the first creation, so a second call to restore
    // returns at once.
    for (const QString& statement : std::exchange(statements_, {})) {
        connection_.execute(statement);
        if (made)
            made();
    }
}

}  // namespace virav
