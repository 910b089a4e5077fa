#include "data/repositories/pending_sync_rows.h"

#include "data/database/sql_connection.h"
#include "data/repositories/kept_super_admin.h"
#include "data/repositories/sync_tables.h"

#include <nlohmann/json.hpp>

#include <string>

namespace virav {
namespace {

std::string text(QByteArrayView utf8)
{
    return std::string(utf8.data() ? utf8.data() : "", size_t(utf8.size()));
}

// The rows come out as the JSON texts they travel as, written by SQLite from the stored values. A
// super administrator kept on this PC alone waits until the office's values are back in the row.
QString collectSql(const SyncTable& table)
{
    const QString kept =
        table.name() == QLatin1String("users") ? QStringLiteral(" AND ") + KeptSuperAdmin::notKeptSql() : QString();
    return QStringLiteral("SELECT \"id\", %1, %2 FROM %3 WHERE \"sync_status\" = 'pending'%4 AND \"id\" > ? "
                          "ORDER BY \"id\" LIMIT ?")
        .arg(table.rowJsonSql(), table.readableJsonSql(), quoteIdentifier(table.name()), kept);
}

// Only a row that nobody touched since it was collected may be marked: its JSON text must still be
// the one that was pushed, so an edit made while the push was on its way stays pending. The pushed
// rows come as one JSON array of [row number, JSON text] pairs, so a batch is one statement.
QString markSql(const SyncTable& table)
{
    return QStringLiteral(
               "UPDATE %1 SET \"sync_status\" = 'synced' FROM (SELECT \"value\" ->> 0 AS \"pushed_id\", "
               "\"value\" ->> 1 AS \"pushed_row\" FROM json_each(?)) AS \"pushed\" WHERE %1.\"id\" = "
               "\"pushed\".\"pushed_id\" AND %1.\"sync_status\" = 'pending' AND %2 = \"pushed\".\"pushed_row\"")
        .arg(quoteIdentifier(table.name()), table.rowJsonSql());
}

// A row edited while its push was on its way, in the same second as the pushed copy, would reach
// the other PCs with the same updated_at as that copy, and a tie is decided by content, not by
// order: it goes out again one second later than the pushed copy, so that it wins everywhere (the
// last second a stamp may hold excepted: past it, the stamp would leave the 64-bit range).
QString laterSql(const SyncTable& table)
{
    return QStringLiteral(
               "UPDATE %1 SET \"updated_at\" = MIN(\"updated_at\", %3) + 1 FROM (SELECT \"value\" ->> 0 AS "
               "\"pushed_id\", \"value\" ->> 1 AS \"pushed_row\" FROM json_each(?)) AS \"pushed\" WHERE %1.\"id\" = "
               "\"pushed\".\"pushed_id\" AND %1.\"sync_status\" = 'pending' AND %1.\"updated_at\" = "
               "(\"pushed\".\"pushed_row\" ->> '$.updated_at') AND %2 <> \"pushed\".\"pushed_row\"")
        .arg(quoteIdentifier(table.name()), table.rowJsonSql())
        .arg(kLatestStamp - 1);
}

// [[row number, "JSON text"], ...]
std::string pushedPairs(const std::vector<PendingRow>& rows)
{
    std::string pairs = "[";
    for (const PendingRow& row : rows) {
        if (pairs.size() > 1)
            pairs += ',';
        pairs += '[';
        pairs += std::to_string(row.rowId);
        pairs += ',';
        pairs += nlohmann::json(row.json).dump();
        pairs += ']';
    }
    pairs += ']';
    return pairs;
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
        PendingTable pending{table.name(), {}};
        Statement statement(connection.handle(), collectSql(table));
        statement.bindInteger(1, index == from.table ? from.afterRowId : 0);
        statement.bindInteger(2, limits.maxRows - rows);
        bool full = false;
        while (!full && statement.step()) {
            const RowView row = statement.view();
            PendingRow& added =
                pending.rows.emplace_back(PendingRow{row.integer(0), text(row.utf8(1)), text(row.utf8(2))});
            bytes += qint64(added.json.size());
            ++rows;
            full = rows >= limits.maxRows || bytes >= limits.maxBytes;
        }
        if (!pending.rows.empty()) {
            batch.next = {index, pending.rows.back().rowId};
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
        const std::string pairs = pushedPairs(pending.rows);
        Statement statement(connection.handle(), markSql(*table));
        statement.bindText(1, QByteArrayView(pairs.data(), qsizetype(pairs.size())));
        while (statement.step()) {
        }
        const int markedHere = connection.changes();
        marked += markedHere;
        if (markedHere < int(pending.rows.size())) {
            Statement later(connection.handle(), laterSql(*table));
            later.bindText(1, QByteArrayView(pairs.data(), qsizetype(pairs.size())));
            while (later.step()) {
            }
        }
    }
    transaction.commit();
    return marked;
}

}  // namespace virav
