#include "data/repositories/pending_sync_rows.h"

#include "data/database/sql_connection.h"
#include "data/repositories/sync_tables.h"
#include "data/repositories/sync_values.h"

#include <QStringList>

namespace virav {
namespace {

const QString kStatusColumn = QStringLiteral("sync_status");

QString collectSql(const SyncTable& table)
{
    QStringList names{QStringLiteral("\"id\"")};
    for (const ColumnDef* column : table.columns)
        names << quoteIdentifier(column->sqlName);
    return QStringLiteral("SELECT %1 FROM %2 WHERE \"sync_status\" = 'pending' AND \"id\" > ? ORDER BY \"id\" LIMIT ?")
        .arg(names.join(QStringLiteral(", ")), quoteIdentifier(table.name()));
}

// Only a row that nobody touched since it was collected may be marked: every column must still
// hold what was pushed, so an edit made while the push was on its way stays pending.
QString markSql(const SyncTable& table)
{
    QStringList conditions{QStringLiteral("\"id\" = ?"), QStringLiteral("\"sync_status\" = 'pending'")};
    for (const ColumnDef* column : table.columns) {
        if (column->sqlName != kStatusColumn)
            conditions << quoteIdentifier(column->sqlName) + QStringLiteral(" IS ?");
    }
    return QStringLiteral("UPDATE %1 SET \"sync_status\" = 'synced' WHERE %2")
        .arg(quoteIdentifier(table.name()), conditions.join(QStringLiteral(" AND ")));
}

// Roughly the bytes a value takes in the push body.
qint64 sizeOf(const SqlValue& value)
{
    if (const auto* text = std::get_if<QString>(&value))
        return text->size() + 2;
    return 20;
}

}  // namespace

PendingBatch PendingSyncRows::collect(SqlConnection& connection, PushPosition from, PushLimits limits)
{
    PendingBatch batch;
    const std::vector<const SyncTable*>& tables = SyncTables::pushList();
    int rows = 0;
    qint64 bytes = 0;
    for (int index = from.table; index < int(tables.size()); ++index) {
        const SyncTable& table = *tables[index];
        PendingTable pending{table.name(), {}, {}};
        const qint64 after = index == from.table ? from.afterRowId : 0;
        Statement statement(connection.handle(), collectSql(table));
        statement.bind({after, qint64(limits.maxRows - rows)});
        bool full = false;
        while (!full && statement.step()) {
            const ResultRow row = statement.row();
            RowMap map = RowMap::object();
            for (int column = 1; column < row.size(); ++column) {
                map[table.columns[column - 1]->sqlName.toStdString()] = jsonValue(row.at(column));
                bytes += sizeOf(row.at(column)) + table.columns[column - 1]->sqlName.size() + 4;
            }
            pending.rowIds.push_back(std::get<qint64>(row.at(0)));
            pending.rows.push_back(std::move(map));
            ++rows;
            full = rows >= limits.maxRows || bytes >= limits.maxBytes;
        }
        if (!pending.rows.empty()) {
            batch.next = {index, pending.rowIds.back()};
            batch.tables.push_back(std::move(pending));
        }
        if (full)
            return batch;
    }
    batch.next = {int(tables.size()), 0};
    return batch;
}

int PendingSyncRows::markSynced(SqlConnection& connection, const PendingBatch& batch)
{
    int marked = 0;
    Transaction transaction(connection);
    for (const PendingTable& pending : batch.tables) {
        const SyncTable* table = SyncTables::find(pending.table);
        if (!table)
            continue;
        const QString sql = markSql(*table);
        for (size_t i = 0; i < pending.rows.size(); ++i) {
            SqlParams params{pending.rowIds[i]};
            for (const ColumnDef* column : table->columns) {
                if (column->sqlName != kStatusColumn)
                    params.push_back(storedValue(pending.rows[i].at(column->sqlName.toStdString())));
            }
            connection.execute(sql, params);
            marked += connection.changes();
        }
    }
    transaction.commit();
    return marked;
}

}  // namespace virav
