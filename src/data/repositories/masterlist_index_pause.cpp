#include "data/repositories/masterlist_index_pause.h"

#include "data/database/sort_helper_threads.h"
#include "data/database/sql_connection.h"
#include "tables/collection_accounts_table.h"
#include "tables/schema_types.h"

#include <utility>

namespace virav {
namespace {

// The indexes keyed on what a masterlist brings in no order (balances, DPD buckets, new uuids), so
// that every imported row lands on some other page of them. The others take imported rows in order
// (a key all imported rows share, or ascending ids) or not at all (a date an import never fills):
// keeping them costs an append per row, while making one anew reads the whole table.
const QStringList& masterlistPausedIndexNames()
{
    static const QStringList names{
        QStringLiteral("idx_collection_accounts_worklist"),  QStringLiteral("idx_collection_accounts_buckets"),
        QStringLiteral("idx_collection_accounts_dpd"),       QStringLiteral("idx_collection_accounts_blast"),
        QStringLiteral("idx_collection_accounts_uuid_name"), QStringLiteral("idx_collection_accounts_sort_aging"),
        QStringLiteral("idx_collection_accounts_sort_due"),  QStringLiteral("idx_collection_accounts_agent"),
    };
    return names;
}

}  // namespace

MasterlistIndexPause::MasterlistIndexPause(SqlConnection& connection) : connection_(connection)
{
    const QString table = CollectionAccountsTable::definition().sqlName;
    const QStringList& names = masterlistPausedIndexNames();
    SqlParams params{table, table};
    params.insert(params.end(), names.cbegin(), names.cend());
    // An index that is missing (a file of another build) is simply not paused; a unique one stays,
    // since it decides whether an insert is accepted at all.
    const auto rows = connection_.select(
        QStringLiteral(
            "SELECT m.name AS name, m.sql AS sql FROM sqlite_master AS m"
            " WHERE m.type = 'index' AND m.tbl_name = ? AND m.sql IS NOT NULL"
            " AND NOT EXISTS (SELECT 1 FROM pragma_index_list(?) AS l WHERE l.name = m.name AND l.\"unique\")"
            " AND m.name IN (%1) ORDER BY m.rowid")
            .arg(QStringList(names.size(), QStringLiteral("?")).join(QStringLiteral(", "))),
        params);
    for (const ResultRow& row : rows) {
        connection_.execute(QStringLiteral("DROP INDEX ") + quoteIdentifier(row.text(u"name").value_or(QString())));
        statements_ << row.text(u"sql").value_or(QString());
    }
}

void MasterlistIndexPause::restore()
{
    const SortHelperThreads sortThreads(connection_);
    for (const QString& statement : std::exchange(statements_, {}))
        connection_.execute(statement);
}

}  // namespace virav
