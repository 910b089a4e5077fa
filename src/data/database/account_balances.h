#pragma once

#include <QString>
#include <QtGlobal>

#include <memory>
#include <optional>
#include <string_view>

namespace virav {

class SqlConnection;
class Statement;

// An account's outstanding balance follows its payments: the balance before payments (set by the
// import and by balance edits) less every live payment, never below 0; without a live payment it
// is the balance as set, a credit balance included. Payments are rows of their
// own that never conflict, so every PC that holds the same payments comes to the same balance,
// whichever PC recorded them and whichever copy of the account row won.
//
// An account without a balance before payments (written by a PC of an older version) keeps the
// outstanding balance it has; it is recorded, as that balance with the live payments added back,
// before anything could change what the payments add up to.
class AccountBalances {
public:
    // Prepares its statements once; use it inside one job, for as many accounts as it takes.
    explicit AccountBalances(SqlConnection& connection);
    ~AccountBalances();
    AccountBalances(const AccountBalances&) = delete;
    AccountBalances& operator=(const AccountBalances&) = delete;

    // Records the balance before payments of a live account that has none. A removed account owes
    // nothing anywhere: neither this nor follow touches it.
    void recordMissing(std::string_view accountUuid);
    // Records it from the outstanding balance as it stands, whatever was recorded: a PC that
    // never recorded it meant that balance at stamp, with the payments stamped no later already
    // taken off, whichever of them are here yet. What it meant is kept on this PC, so that such a
    // payment arriving afterwards is counted in too (recordAsMeant): every PC comes to the same
    // figure from the same rows, in whatever order they arrive.
    void recordFromOutstanding(std::string_view accountUuid, qint64 stamp);
    // Records it again from what a PC of an older version meant, with the payments here now, while
    // the balance before payments still stands on that (its column stamp is the meaning's); forgets
    // the meaning once a later edit of the balance replaced it.
    void recordAsMeant(std::string_view accountUuid);
    // Makes the account's outstanding balance what its live payments leave, and its status what
    // they say: an account paid off is "paid", and a "paid" or "new" one that has payments and
    // still owes is "in_progress"; other statuses stay, and so does any status set later than
    // the latest record followed (the balance as set, a payment made or removed). A status that
    // changes takes that record's stamp, so every PC that works it out, or merges it from another,
    // keeps the same; the balance, which every PC works out alike, keeps its stamp, and the row's
    // sync status does not move.
    void follow(std::string_view accountUuid);
    // What the account's live payments leave of its balance before payments, and how many there
    // are; none for an account without a balance before payments or without a row.
    struct Owed {
        qint64 cents = 0;
        qint64 payments = 0;
    };
    std::optional<Owed> owed(std::string_view accountUuid);

    // An upgrade: records it for every account that has none.
    static void recordAllMissing(SqlConnection& connection);

private:
    struct Meant {
        qint64 stamp = 0;
        qint64 outstandingCents = 0;
    };
    void recordMeant(std::string_view accountUuid, const Meant& meant);

    SqlConnection& connection_;
    std::unique_ptr<Statement> recordMissing_;
    std::unique_ptr<Statement> recordMeant_;
    std::unique_ptr<Statement> outstanding_;
    std::unique_ptr<Statement> keepMeant_;
    std::unique_ptr<Statement> meant_;
    std::unique_ptr<Statement> forgetMeant_;
    std::unique_ptr<Statement> balanceStamps_;
    std::optional<bool> anyMeant_;  // whether this PC keeps any meaning, asked once
    std::unique_ptr<Statement> follow_;
    std::unique_ptr<Statement> owed_;
};

}  // namespace virav
