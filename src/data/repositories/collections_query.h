#pragma once

#include "core/collections/account_scope.h"
#include "core/collections/accounts_query.h"
#include "core/collections/read_stop.h"
#include "core/platform/clock.h"
#include "data/repositories/audit_writer.h"
#include "tables/collection_accounts_table.h"

#include <QFuture>
#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

namespace virav {

class AppDatabase;

// The accounts list of the workspace: one page under a query and a scope, the number of matches,
// one account, and the campaigns to filter by. Each operation is one job on the database worker.
class CollectionsQuery {
public:
    explicit CollectionsQuery(AppDatabase& database, platform::Clock clock = platform::systemClock());

    // At most one page of 100 live accounts matching the query within the scope, in the order of
    // the query's sort rule; a page past the end is empty. An account that is nobody's work reads
    // as unassigned (AccountAssignees). Once stop is requested the read ends with an error instead
    // of its answer.
    QFuture<std::vector<CollectionAccount>> accounts(const AccountsQuery& query, const AccountScope& scope,
                                                     const ReadStop& stop = {}) const;
    // The number of accounts that accounts() pages through.
    QFuture<qint64> accountsCount(const AccountsQuery& query, const AccountScope& scope) const;
    // The account with this uuid, soft-deleted ones included, as the workspace shows it (an account
    // that is nobody's work reads as unassigned).
    QFuture<std::optional<CollectionAccount>> account(const QString& uuid) const;
    // The account with this uuid as the viewer may open it: none when no account has the uuid, and
    // PermissionDeniedError when it lies outside the viewer's scope as stored now (ActorScope).
    QFuture<std::optional<CollectionAccount>> accountFor(const QString& uuid, const Actor& viewer) const;
    // The account with this local id, soft-deleted ones included.
    QFuture<std::optional<CollectionAccount>> accountById(qint64 id) const;
    // The distinct non-empty campaigns of live accounts, of one client or of all, in character-code
    // order. Not limited by any scope.
    QFuture<QStringList> distinctCampaigns(const std::optional<qint64>& clientId) const;

private:
    AppDatabase& database_;
    platform::Clock clock_;
};

}  // namespace virav
