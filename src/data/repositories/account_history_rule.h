#pragma once

#include <QHash>  // std::hash<QString>, before the maps below use it
#include <QString>
#include <QtGlobal>

#include <limits>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>

namespace virav {

class MadeAnewAccounts;
class SqlConnection;
class Statement;

// Keeps an account and its history (activities, payments, arrangements, field visits) together
// across PCs, whatever order the synchronisations run in:
// - a removal takes the account's history recorded before it: once an account is removed here,
//   every live record of its history stamped no later than the removal is removed with it, blanked
//   and pending, stamped alike on every PC (so the copies that several PCs send agree);
// - a later record brings the account back with its history: a pulled removal of a history record
//   does not apply where the record is live and its account is live with a stamp later than that
//   removal; the record is stamped just past the removal and sent again instead, so that it comes
//   back on the PCs that applied the removal. An account made anew by a replacing import (made at
//   or after the removal) brings back none of the history of the account it replaced;
// - an account made anew by a replacing import keeps none of the history stamped before its
//   making: such a record is removed wherever it meets the account, whichever of the two arrives
//   first, blanked, pending and stamped at the making on every PC.
// Used inside the pulled page's transaction.
class AccountHistoryRule {
public:
    explicit AccountHistoryRule(SqlConnection& connection);
    ~AccountHistoryRule();
    AccountHistoryRule(const AccountHistoryRule&) = delete;
    AccountHistoryRule& operator=(const AccountHistoryRule&) = delete;

    // For a pulled removal (stamped removalStamp, removed at removedAt) of the history record of
    // that table and uuid: true when the record stays, stamped past the removal and pending.
    bool keepsRecord(const QString& table, std::string_view uuid, qint64 removalStamp, qint64 removedAt);

    // An account that a written row may have left with history that is no longer its own: a
    // removed account (every record of it is looked at), or the account of a live history record
    // stamped at recordStamp.
    static constexpr qint64 kEveryRecord = std::numeric_limits<qint64>::min();
    void note(std::string_view accountUuid, qint64 recordStamp = kEveryRecord);
    // A pulled copy made the account anew (made later than the one held here).
    void noteMadeAnew(std::string_view accountUuid);
    // Removes, for each noted account, the history recorded before its removal where it is removed
    // here, and the history stamped before its making where it is live.
    void applyToNoted();

private:
    Statement& statement(std::unordered_map<QString, std::unique_ptr<Statement>>& cache, const QString& table,
                         const QString& sql);

    SqlConnection& connection_;
    std::unique_ptr<MadeAnewAccounts> madeAnew_;
    std::unordered_map<QString, std::unique_ptr<Statement>> liveWithLaterAccount_;
    std::unordered_map<QString, std::unique_ptr<Statement>> restamp_;
    std::unordered_map<QString, std::unique_ptr<Statement>> removeHistory_;
    std::unordered_map<QString, std::unique_ptr<Statement>> removeOlderHistory_;
    std::unique_ptr<Statement> account_;
    std::unordered_map<std::string, qint64> noted_;  // the earliest record stamp noted, by account
};

}  // namespace virav
