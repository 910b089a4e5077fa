#pragma once

#include <QHash>  // std::hash<QString>, before the maps below use it
#include <QString>

#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>

namespace virav {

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
//   or after the removal) brings back none of the history of the account it replaced.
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

    // An account that a written row may have left removed with live history: a removed account, or
    // the account of a live history record.
    void note(std::string_view accountUuid);
    // Removes the history recorded before the removal of each noted account that is removed here.
    void applyToNoted();

private:
    Statement& statement(std::unordered_map<QString, std::unique_ptr<Statement>>& cache, const QString& table,
                         const QString& sql);

    SqlConnection& connection_;
    std::unordered_map<QString, std::unique_ptr<Statement>> liveWithLaterAccount_;
    std::unordered_map<QString, std::unique_ptr<Statement>> restamp_;
    std::unordered_map<QString, std::unique_ptr<Statement>> removeHistory_;
    std::unique_ptr<Statement> removedAccount_;
    std::unordered_set<std::string> noted_;
};

}  // namespace virav
