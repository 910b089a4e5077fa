#pragma once

#include "core/collections/account_scope.h"
#include "core/collections/accounts_query.h"
#include "core/platform/clock.h"
#include "data/repositories/audit_writer.h"
#include "data/repositories/collections_deletion.h"

#include <QFuture>
#include <QString>

#include <vector>

namespace virav {

class AppDatabase;

// The calling list for the dialer: the number of account lines and the CSV text.
struct CallingList {
    qint64 count = 0;
    QString csv;

    bool operator==(const CallingList&) const = default;
};

// What a dialer-result import did: rows logged as calls, and rows without a known token; and
// whether the header row named no "token" column, when every row is skipped for that.
struct DialerImportResult {
    qint64 applied = 0;
    qint64 skipped = 0;
    bool noTokenColumn = false;

    bool operator==(const DialerImportResult&) const = default;
};

// A user who receives accounts in a distribution.
struct DistributionTarget {
    QString name;
    QString uuid;
};

// One target's share of a distribution.
struct DistributionShare {
    QString uuid;
    QString name;
    qint64 count = 0;

    bool operator==(const DistributionShare&) const = default;
};

// The targets that received accounts, in the order they were given, each with its count.
using DistributionResult = std::vector<DistributionShare>;

// The bulk operations of the accounts workspace: the dialer's calling list and its results,
// dealing accounts to agents, and removing every account. Each operation is one job on the
// database worker and writes all of its changes with its audit entry in one transaction, so a
// failure leaves the database as it was and reaches the caller through the future. Each fails with
// PermissionDeniedError, before reading or writing anything else, unless the actor is a stored,
// live, active user who may run it: the export and the result import, anyone who reaches CRM
// (agents included, each within their own scope); distribution, a holder of AssignAccounts;
// clearing, the super administrator.
class CollectionsBulk {
public:
    static constexpr int kCallingListLimit = 5000;
    static constexpr int kDistributionChunk = 400;

    explicit CollectionsBulk(AppDatabase& database, platform::Clock clock = platform::systemClock());

    // The callable live accounts of the actor's scope with the highest balances (at most 5000) as the
    // dialer's CSV. Accounts get their dialer token at their first export and keep it; writing a
    // token changes neither updated_at nor sync_status. An account without a phone number gets a
    // token but no line.
    QFuture<CallingList> exportCallingList(const Actor& actor) const;
    // Logs each row of the dialer's result CSV as an outgoing call on the account that holds its
    // token, soft-deleted accounts included; a token of an account outside the actor's scope counts
    // as unknown and its row is skipped. Each row sees the account as the rows before it left
    // it. A file without a "token" column gives (0, data rows, no token column) and writes nothing.
    QFuture<DialerImportResult> importDialerResults(const QString& csv, const Actor& actor) const;
    // Deals every live account matching the query's filter within the actor's scope to the targets,
    // highest balance first and round the targets in their order. A target listed twice counts once;
    // a target who is not a stored, active user fails the whole deal with std::invalid_argument.
    QFuture<DistributionResult> distributeByFilter(const AccountsQuery& query, const Actor& actor,
                                                   const std::vector<DistributionTarget>& targets) const;
    // How many accounts clearing (or an import that replaces the accounts) would remove now: the
    // live ones.
    QFuture<qint64> storedAccountCount() const;
    // Removes every live account with its whole history, on this PC and, through synchronisation,
    // on every other (see CollectionsDeletion); returns how many. Progress is reported on the
    // database's worker thread.
    QFuture<qint64> clearAllAccounts(const Actor& actor, CollectionsDeletion::Progress progress = {}) const;

private:
    AppDatabase& database_;
    platform::Clock clock_;
};

}  // namespace virav
