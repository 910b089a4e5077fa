#pragma once

#include "core/collections/column_alignment.h"
#include "core/platform/clock.h"
#include "data/repositories/audit_writer.h"
#include "data/repositories/masterlist_import.h"
#include "tables/collection_accounts_table.h"

#include <QDateTime>
#include <QFuture>
#include <QString>

#include <functional>
#include <map>
#include <optional>
#include <stdexcept>
#include <utility>
#include <vector>

namespace virav {

class AppDatabase;

// An account's raw data that is not a JSON object.
class RawDataError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// An account's imported row: header to cell text, in the order the import wrote them.
using RawRecord = std::vector<std::pair<QString, QString>>;

// (accounts rewritten so far, accounts to rewrite).
using RemapProgress = std::function<void(qint64 done, qint64 total)>;

// A client's saved column map, and re-deriving the fields of the client's imported accounts from
// their raw data through it, without importing the file again.
class ColumnRemap {
public:
    static constexpr int kChunkAccounts = 500;

    explicit ColumnRemap(AppDatabase& database, platform::Clock clock = platform::systemClock());

    // Replaces the client's saved map in one transaction: entries with a non-blank header are
    // stored, the header trimmed; the rest are left out, which unmaps them. Needs a live user who
    // reaches the Clients section; audited under that user.
    QFuture<void> saveColumnMap(qint64 clientId, const ColumnMapInput& columnMap, const Actor& actor) const;

    // How many accounts applyMappingToExisting would rewrite, and so whose balances it re-derives
    // from their raw data: the client's live accounts.
    QFuture<qint64> accountsToReset(qint64 clientId) const;

    // Rewrites the mapped fields of every live account of the client from its raw data and gives
    // the number of accounts. Each rewritten account is marked pending with updated_at now, so the
    // synchronisation sends it to the other PCs. All or nothing: one transaction, so an account
    // whose raw data cannot be decoded leaves every account as it was and writes no audit entry.
    // Without a saved map or without accounts it gives 0 and writes nothing. Progress (done,
    // total) is reported after every kChunkAccounts accounts, on the thread that called this (it
    // must run an event loop), all before the future finishes. Fails with PermissionDeniedError,
    // having written nothing, unless the actor is a stored, live, active super administrator.
    QFuture<qint64> applyMappingToExisting(qint64 clientId, const Actor& actor, RemapProgress progress = {}) const;

    // None or "" give an empty record. Values become texts: strings as they are, numbers and
    // booleans in their JSON form, null as "null". Throws RawDataError for anything but an object.
    static RawRecord decodeRaw(const std::optional<QString>& text);

    // The update of one account: the fields that the map names, read from the raw record under
    // their saved headers (letter case ignored; only saved headers, never the aliases), and
    // updatedAt. A mapped text or date that the record lacks becomes NULL, a mapped amount 0; the
    // customer name is only ever replaced, never cleared.
    static CollectionAccountsCompanion updateFromMap(const RawRecord& raw, const ColumnMap& columnMap,
                                                     const QDateTime& time);

private:
    AppDatabase& database_;
    platform::Clock clock_;
};

}  // namespace virav
