#include "data/repositories/account_history_rule.h"

#include "data/database/removed_rows.h"
#include "data/database/sql_connection.h"
#include "tables/app_tables.h"

namespace virav {
namespace {

QByteArrayView bytes(std::string_view text)
{
    return {text.data(), qsizetype(text.size())};
}

void runToEnd(Statement& statement)
{
    while (statement.step()) {
    }
    statement.reset();
}

const TableDef* historyTableDef(const QString& table)
{
    for (const TableDef* definition : allTableDefinitions()) {
        if (definition->sqlName == table)
            return definition;
    }
    return nullptr;
}

}  // namespace

AccountHistoryRule::AccountHistoryRule(SqlConnection& connection) : connection_(connection)
{}

AccountHistoryRule::~AccountHistoryRule() = default;

Statement& AccountHistoryRule::statement(std::unordered_map<QString, std::unique_ptr<Statement>>& cache,
                                         const QString& table, const QString& sql)
{
    auto found = cache.find(table);
    if (found == cache.end())
        found = cache.emplace(table, std::make_unique<Statement>(connection_.handle(), sql.arg(table))).first;
    return *found->second;
}

bool AccountHistoryRule::keepsRecord(const QString& table, std::string_view uuid, qint64 removalStamp, qint64 removedAt)
{
    if (!RemovedRows::historyTables().contains(table))
        return false;
    // An account made at or after the removal is the one a replacing import made anew: the history
    // of the account it replaced goes.
    Statement& live = statement(liveWithLaterAccount_, table,
                                QStringLiteral("SELECT 1 FROM %1 AS h JOIN collection_accounts AS a "
                                               "ON a.uuid = h.account_uuid WHERE h.uuid = ?1 AND h.deleted_at IS NULL "
                                               "AND a.deleted_at IS NULL AND a.updated_at > ?2 AND a.created_at < ?3"));
    live.bindText(1, bytes(uuid));
    live.bindInteger(2, removalStamp);
    live.bindInteger(3, removedAt);
    const bool keeps = live.step();
    live.reset();
    if (!keeps)
        return false;
    // Just past the removal and the record's own stamp, the same on every PC that keeps it, so the
    // copies they send agree.
    Statement& restamp = statement(restamp_, table,
                                   QStringLiteral("UPDATE %1 SET updated_at = MAX(updated_at, ?2) + 1, "
                                                  "sync_status = 'pending' WHERE uuid = ?1"));
    restamp.bindText(1, bytes(uuid));
    restamp.bindInteger(2, removalStamp);
    runToEnd(restamp);
    return true;
}

void AccountHistoryRule::note(std::string_view accountUuid)
{
    noted_.emplace(accountUuid);
}

void AccountHistoryRule::applyToNoted()
{
    if (noted_.empty())
        return;
    if (!removedAccount_) {
        removedAccount_ = std::make_unique<Statement>(
            connection_.handle(), QStringLiteral("SELECT deleted_at, updated_at FROM collection_accounts "
                                                 "WHERE uuid = ?1 AND deleted_at IS NOT NULL"));
    }
    for (const std::string& account : noted_) {
        removedAccount_->bindText(1, bytes(account));
        const bool removed = removedAccount_->step();
        const qint64 deletedAt = removed ? removedAccount_->view().integer(0) : 0;
        const qint64 stamp = removed ? removedAccount_->view().integer(1) : 0;
        removedAccount_->reset();
        if (!removed)
            continue;
        for (const QString& table : RemovedRows::historyTables()) {
            const TableDef* definition = historyTableDef(table);
            if (!definition)
                continue;
            // Stamped at the account's removal, or just past the record's own stamp where that is
            // the same: no later, so that a record made after the removal still wins over it.
            Statement& remove =
                statement(removeHistory_, table,
                          QStringLiteral("UPDATE %1 SET deleted_at = ?2, updated_at = MAX(?3, updated_at + 1), "
                                         "sync_status = 'pending', %2 WHERE account_uuid = ?1 AND deleted_at IS NULL "
                                         "AND updated_at <= ?3")
                              .arg(QStringLiteral("%1"), RemovedRows::blankingSql(*definition)));
            remove.bindText(1, bytes(account));
            remove.bindInteger(2, deletedAt);
            remove.bindInteger(3, stamp);
            runToEnd(remove);
        }
    }
    noted_.clear();
}

}  // namespace virav
