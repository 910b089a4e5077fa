#pragma once

#include "data/database/sql_connection.h"
#include "tables/collection_accounts_table.h"

#include <QString>

namespace virav {

// Marks of account work shared by the collections repositories.
inline const QString kSyncPending = QStringLiteral("pending");
inline const QString kAccountAuditEntity = QStringLiteral("collection_account");

// The row with this id as stored now, read inside the caller's job (and its transaction), so that
// values derived from it cannot be stale. A row that is gone fails with missingMessage.
template <class Row>
Row storedRow(SqlConnection& connection, qint64 id, const QString& missingMessage)
{
    const QString sql =
        QStringLiteral("SELECT * FROM %1 WHERE id = ?").arg(quoteIdentifier(Row::Table::definition().sqlName));
    auto row = connection.selectRow<Row>(sql, {id});
    if (!row)
        throw DatabaseError(missingMessage);
    return std::move(*row);
}

// A record made here carries the time of the operation that made it, not the moment SQLite
// happens to write it (a job can wait behind a long import): its stamp is compared with its
// account's across PCs, and both must come from the same clock.
template <class Companion>
Companion stampedAt(Companion row, const QDateTime& now)
{
    row.createdAt = now;
    row.updatedAt = now;
    return row;
}

inline CollectionAccount storedAccount(SqlConnection& connection, qint64 id)
{
    return storedRow<CollectionAccount>(connection, id, QStringLiteral("The account no longer exists."));
}

}  // namespace virav
