#pragma once

#include <QString>
#include <QtGlobal>

#include <memory>
#include <string_view>
#include <vector>

namespace virav {

class SqlConnection;
class Statement;

// An account's attempt count is the number of its live contact attempts (calls, SMS and field
// contacts logged on it), and each attempt's number is its place among them in the order they
// happened. Attempts logged on several PCs are records of their own that never conflict, so
// counting them gives every PC the same figures, whichever PC logged them and whichever copy of
// the account row won.
class AccountAttempts {
public:
    // Prepares its statements once; use it inside one job, for as many accounts as it takes.
    explicit AccountAttempts(SqlConnection& connection);
    ~AccountAttempts();
    AccountAttempts(const AccountAttempts&) = delete;
    AccountAttempts& operator=(const AccountAttempts&) = delete;

    // The account's live contact attempts.
    static qint64 count(SqlConnection& connection, const QString& accountUuid);
    // Makes the live account's count and its attempts' numbers what its records say. Neither the
    // column's stamp nor the row's, nor its sync status, moves: every PC works out the same from
    // the same records, after each pull that brings them.
    void follow(std::string_view accountUuid);
    // The same for many accounts at once, in three statements rather than two for each account:
    // a pulled page names tens of thousands of them. Inside a transaction.
    void followAll(const std::vector<std::string_view>& accountUuids);
    // The same for every account that holds an activity with an id above the given one: those a
    // bulk write of activities added to.
    void followAllAfter(qint64 activityId);

private:
    // How the noted accounts' activities are read: by each account, or, for most of the table,
    // in one pass over it in the table's order.
    enum class Reach { ByAccount, WholeTable };
    // The accounts noted in the connection's own table, followed at once; the table is emptied.
    // The numbers are written in the table's order, each to the page after the one before.
    void followNoted(Reach reach);

    SqlConnection& connection_;
    std::unique_ptr<Statement> follow_;
    std::unique_ptr<Statement> number_;
    std::unique_ptr<Statement> note_;
};

}  // namespace virav
