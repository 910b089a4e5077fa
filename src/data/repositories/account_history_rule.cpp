#include "data/repositories/account_history_rule.h"

#include "data/database/removed_rows.h"
#include "data/database/sql_connection.h"
#include "data/repositories/made_anew_accounts.h"
#include "tables/app_tables.h"

#include <algorithm>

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

AccountHistoryRule::AccountHistoryRule(SqlConnection& connection)
    : connection_(connection),
      madeAnew_(std::make_unique<MadeAnewAccounts>(connection))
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

void AccountHistoryRule::note(std::string_view accountUuid, qint64 recordStamp)
{
    const auto [found, added] = noted_.emplace(accountUuid, recordStamp);
    if (!added)
        found->second = std::min(found->second, recordStamp);
}

void AccountHistoryRule::noteMadeAnew(std::string_view accountUuid)
{
    madeAnew_->note(accountUuid);
    note(accountUuid);
}

void AccountHistoryRule::applyToNoted()
{
    if (noted_.empty())
        return;
    if (!account_) {
        account_ = std::make_unique<Statement>(
            connection_.handle(),
            QStringLiteral("SELECT deleted_at, updated_at, created_at FROM collection_accounts WHERE uuid = ?1"));
    }
    for (const auto& [account, earliestRecord] : noted_) {
        account_->bindText(1, bytes(account));
        const bool exists = account_->step();
        const bool removed = exists && !account_->view().isNull(0);
        const qint64 deletedAt = removed ? account_->view().integer(0) : 0;
        const qint64 stamp = exists ? account_->view().integer(1) : 0;
        const qint64 made = exists ? account_->view().integer(2) : 0;
        account_->reset();
        // A live account that no noted record predates has nothing to remove: the usual case,
        // one look-up per account. A record older than an account made only once (a clock behind
        // the importing PC's) is its own.
        if (!exists || (!removed && (earliestRecord >= made || !madeAnew_->contains(account))))
            continue;
        for (const QString& table : RemovedRows::historyTables()) {
            const TableDef* definition = historyTableDef(table);
            if (!definition)
                continue;
            if (removed) {
                // Stamped at the account's removal, or just past the record's own stamp where that
                // is the same: no later, so that a record made after the removal still wins over it.
                Statement& remove = statement(
                    removeHistory_, table,
                    QStringLiteral("UPDATE %1 SET deleted_at = ?2, updated_at = MAX(?3, updated_at + 1), "
                                   "sync_status = 'pending', %2 WHERE account_uuid = ?1 AND deleted_at IS NULL "
                                   "AND updated_at <= ?3")
                        .arg(QStringLiteral("%1"), RemovedRows::blankingSql(*definition)));
                remove.bindText(1, bytes(account));
                remove.bindInteger(2, deletedAt);
                remove.bindInteger(3, stamp);
                runToEnd(remove);
                continue;
            }
            // Removed at the making, which is later than the record: every PC that meets the two
            // writes the same removal, and it outranks the record everywhere.
            Statement& remove =
                statement(removeOlderHistory_, table,
                          QStringLiteral("UPDATE %1 SET deleted_at = ?2, updated_at = ?2, sync_status = 'pending', %2 "
                                         "WHERE account_uuid = ?1 AND deleted_at IS NULL AND updated_at < ?2")
                              .arg(QStringLiteral("%1"), RemovedRows::blankingSql(*definition)));
            remove.bindText(1, bytes(account));
            remove.bindInteger(2, made);
            runToEnd(remove);
        }
    }
    noted_.clear();
}

}  // namespace virav
