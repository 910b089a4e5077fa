#include "data/database/paused_indexes.h"

#include "data/database/account_attempts.h"
#include "data/database/index_pause.h"
#include "data/database/sort_helper_threads.h"
#include "data/database/sql_connection.h"

namespace virav {
namespace {

// Local settings, never synchronised: "paused_indexes:table:<table>" (true) for each paused table,
// "paused_indexes:index:<index>" holding the statement that makes the index, as a JSON text, and
// "paused_indexes:attempts_after" the highest activity id before the write.
const QString kTablePrefix = QStringLiteral("paused_indexes:table:");
const QString kTableEnd = QStringLiteral("paused_indexes:table;");  // ';' follows ':'
const QString kIndexPrefix = QStringLiteral("paused_indexes:index:");
const QString kAttemptsAfter = QStringLiteral("paused_indexes:attempts_after");
const QString kAll = QStringLiteral("paused_indexes:");
const QString kAllEnd = QStringLiteral("paused_indexes;");  // ';' follows ':'

void remember(SqlConnection& connection, const QString& key, const QString& text)
{
    connection.execute(QStringLiteral("INSERT INTO app_settings (key, value) VALUES (?, json_quote(?)) "
                                      "ON CONFLICT (key) DO UPDATE SET value = excluded.value"),
                       {key, text});
}

}  // namespace

std::set<QString> PausedIndexes::tables(SqlConnection& connection)
{
    std::set<QString> tables;
    for (const ResultRow& row : connection.select(
             QStringLiteral("SELECT key FROM app_settings WHERE key >= ? AND key < ?"), {kTablePrefix, kTableEnd})) {
        const QString key = row.text(u"key").value_or(QString());
        if (key.startsWith(kTablePrefix))
            tables.insert(key.mid(kTablePrefix.size()));
    }
    return tables;
}

void PausedIndexes::record(SqlConnection& connection, const QString& table, const IndexPause& dropped)
{
    connection.execute(QStringLiteral("INSERT INTO app_settings (key, value) VALUES (?, 'true') "
                                      "ON CONFLICT (key) DO UPDATE SET value = excluded.value"),
                       {kTablePrefix + table});
    for (qsizetype i = 0; i < dropped.size(); ++i)
        remember(connection, kIndexPrefix + dropped.names().at(i), dropped.statements().at(i));
}

void PausedIndexes::recordAttemptsAfter(SqlConnection& connection, qint64 activityId)
{
    // The first id written down holds: the write's activities are all above it.
    connection.execute(QStringLiteral("INSERT OR IGNORE INTO app_settings (key, value) VALUES (?, ?)"),
                       {kAttemptsAfter, QString::number(activityId)});
}

bool PausedIndexes::restore(SqlConnection& connection)
{
    // A file of another build may hold no settings at all: then it recorded nothing.
    if (!connection.selectFirst(
            QStringLiteral("SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = 'app_settings'")))
        return false;
    const QString select = QStringLiteral("SELECT key, json_extract(value, '$') AS sql FROM app_settings "
                                          "WHERE key >= ? AND key < ? ORDER BY rowid");
    // Read once outside any transaction: an opening that finds nothing takes no write lock.
    if (!connection.inTransaction() && connection.select(select, {kAll, kAllEnd}).empty())
        return false;
    Transaction transaction(connection);
    const auto recorded = connection.select(select, {kAll, kAllEnd});
    if (recorded.empty())
        return false;
    // The attempts first: an account's count is in several of the paused indexes, which then take
    // it as it ends rather than moving each entry.
    for (const ResultRow& row : recorded) {
        if (row.text(u"key") == kAttemptsAfter)
            AccountAttempts(connection).followAllAfter(row.integer(u"sql").value_or(0));
    }
    const SortHelperThreads sortThreads(connection);
    for (const ResultRow& row : recorded) {
        const QString key = row.text(u"key").value_or(QString());
        if (!key.startsWith(kIndexPrefix))
            continue;
        const QString name = key.mid(kIndexPrefix.size());
        // An index made meanwhile (an opening makes the performance indexes it finds missing) stays.
        if (connection.selectFirst(QStringLiteral("SELECT 1 FROM sqlite_master WHERE type = 'index' AND name = ?"),
                                   {name}))
            continue;
        connection.execute(row.text(u"sql").value_or(QString()));
    }
    connection.execute(QStringLiteral("DELETE FROM app_settings WHERE key >= ? AND key < ?"), {kAll, kAllEnd});
    transaction.commit();
    return true;
}

}  // namespace virav
