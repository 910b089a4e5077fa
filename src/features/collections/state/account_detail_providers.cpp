#include "features/collections/state/account_detail_providers.h"

#include "tables/collection_accounts_table.h"
#include "tables/collection_activities_table.h"
#include "tables/field_visits_table.h"
#include "tables/payment_arrangements_table.h"
#include "tables/skiptrace_logs_table.h"
#include "features/collections/state/collections_repository_providers.h"

namespace virav::detail {

QFuture<std::optional<CollectionAccount>> buildSingleAccount(state::Ref& ref, const QString& accountUuid)
{
    ref.watchTables({QStringLiteral("collection_accounts")});
    return ref.watch(collectionsRepositoryProvider)->query().account(accountUuid);
}

QFuture<std::vector<CollectionActivity>> buildAccountActivities(state::Ref& ref, const QString& accountUuid)
{
    ref.watchTables({QStringLiteral("collection_activities")});
    return ref.watch(collectionsRepositoryProvider)->lookups().activities(accountUuid);
}

QFuture<std::vector<SkiptraceLog>> buildAccountSkiptraces(state::Ref& ref, const QString& accountUuid)
{
    ref.watchTables({QStringLiteral("skiptrace_logs")});
    return ref.watch(collectionsRepositoryProvider)->lookups().skiptraces(accountUuid);
}

QFuture<std::vector<FieldVisit>> buildAccountVisits(state::Ref& ref, const QString& accountUuid)
{
    ref.watchTables({QStringLiteral("field_visits")});
    return ref.watch(collectionsRepositoryProvider)->lookups().visits(accountUuid);
}

QFuture<std::optional<PaymentArrangement>> buildLatestArrangement(state::Ref& ref, const QString& accountUuid)
{
    ref.watchTables({QStringLiteral("payment_arrangements")});
    return ref.watch(collectionsRepositoryProvider)->lookups().latestArrangement(accountUuid);
}

QFuture<std::optional<std::vector<VisibleField>>> buildClientVisibleFields(state::Ref& ref, const qint64& clientId)
{
    ref.watchTables({QStringLiteral("client_field_configs")});
    ref.watch(clientFieldConfigVersionProvider);
    return ref.watch(clientsRepositoryProvider)->visibleFieldsFor(clientId);
}

}  // namespace virav::detail
