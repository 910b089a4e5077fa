#include "data/repositories/collections_deletion.h"

#include "data/database/account_search_index.h"
#include "data/database/sql_connection.h"

#include <QStringList>

namespace virav {

void CollectionsDeletion::deleteAll(SqlConnection& connection)
{
    // Children first, so the deletion never leaves history pointing at a removed account.
    static const QStringList kTables{
        QStringLiteral("field_visits"),          QStringLiteral("skiptrace_logs"),
        QStringLiteral("payment_arrangements"),  QStringLiteral("collection_payments"),
        QStringLiteral("collection_activities"),
    };
    for (const QString& table : kTables)
        connection.execute(QStringLiteral("DELETE FROM ") + table);
    AccountSearchIndex::deleteAllAccounts(connection);
}

}  // namespace virav
