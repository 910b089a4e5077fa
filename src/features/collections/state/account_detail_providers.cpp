/*
 * Provides the builders behind the account-detail provider families. Each builder first names,
 * through watchTables, the table its result comes from. It then returns, unchanged, the repository
 * future for the given key. Account data comes from the collections repository, keyed by account
 * uuid. Visible fields come from the clients repository, keyed by client id.
 */
#include "features/collections/state/account_detail_providers.h"

#include "features/collections/state/collections_repository_providers.h"
#include "tables/client_field_configs_table.h"
#include "tables/collection_accounts_table.h"
#include "tables/collection_activities_table.h"
#include "tables/field_visits_table.h"
#include "tables/payment_arrangements_table.h"
#include "tables/skiptrace_logs_table.h"

namespace virav::detail {

QFuture<std::optional<CollectionAccount>> buildSingleAccount(state::Ref& ref, const QString& accountUuid)
{
    // Only the accounts table is named here, even though the account's history lives in other
    // tables.
    ref.watchTables<CollectionAccountsTable>();
    return ref.watch(collectionsRepositoryProvider)->query().account(accountUuid);
}

QFuture<std::vector<CollectionActivity>> buildAccountActivities(state::Ref& ref, const QString& accountUuid)
{
    ref.watchTables<CollectionActivitiesTable>();
    return ref.watch(collectionsRepositoryProvider)->lookups().activities(accountUuid);
}

QFuture<std::vector<SkiptraceLog>> buildAccountSkiptraces(state::Ref& ref, const QString& accountUuid)
{
    ref.watchTables<SkiptraceLogsTable>();
    return ref.watch(collectionsRepositoryProvider)->lookups().skiptraces(accountUuid);
}

QFuture<std::vector<FieldVisit>> buildAccountVisits(state::Ref& ref, const QString& accountUuid)
{
    ref.watchTables<FieldVisitsTable>();
    return ref.watch(collectionsRepositoryProvider)->lookups().visits(accountUuid);
}

QFuture<std::optional<PaymentArrangement>> buildLatestArrangement(state::Ref& ref, const QString& accountUuid)
{
    ref.watchTables<PaymentArrangementsTable>();
    return ref.watch(collectionsRepositoryProvider)->lookups().latestArrangement(accountUuid);
}

// This is the one builder keyed by client id, and it uses the clients repository rather than the
// collections repository.
QFuture<std::optional<std::vector<VisibleField>>> buildClientVisibleFields(state::Ref& ref, const qint64& clientId)
{
    // The field configurations table is named, matching the header's note that a write there
    // recomputes every member.
    ref.watchTables<ClientFieldConfigsTable>();
    return ref.watch(clientsRepositoryProvider)->visibleFieldsFor(clientId);
}

}  // namespace virav::detail
