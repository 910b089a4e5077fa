/*
 * Builders for the per-account providers of the account dialog. Each one watches the repository
 * provider, so a new repository rebuilds it, and returns the repository's future for one account
 * uuid. buildClientVisibleFields is keyed on a client id instead.
 */
#include "features/collections/account_detail_providers.h"

#include "features/collections/collections_repository_providers.h"

namespace virav::detail {

QFuture<std::optional<CollectionAccount>> buildSingleAccount(state::Ref& ref, const QString& accountUuid)
{
    return ref.watch(collectionsRepositoryProvider)->query().account(accountUuid);
}

QFuture<std::vector<CollectionActivity>> buildAccountActivities(state::Ref& ref, const QString& accountUuid)
{
    return ref.watch(collectionsRepositoryProvider)->lookups().activities(accountUuid);
}

QFuture<std::vector<SkiptraceLog>> buildAccountSkiptraces(state::Ref& ref, const QString& accountUuid)
{
    return ref.watch(collectionsRepositoryProvider)->lookups().skiptraces(accountUuid);
}

QFuture<std::vector<FieldVisit>> buildAccountVisits(state::Ref& ref, const QString& accountUuid)
{
    return ref.watch(collectionsRepositoryProvider)->lookups().visits(accountUuid);
}

QFuture<std::optional<PaymentArrangement>> buildLatestArrangement(state::Ref& ref, const QString& accountUuid)
{
    return ref.watch(collectionsRepositoryProvider)->lookups().latestArrangement(accountUuid);
}

QFuture<std::optional<std::vector<VisibleField>>> buildClientVisibleFields(state::Ref& ref, const qint64& clientId)
{
    // The version is watched only as a dependency. Its value is unused, but a change to it reruns
    // this builder and reloads the fields.
    ref.watch(clientFieldConfigVersionProvider);
    return ref.watch(clientsRepositoryProvider)->visibleFieldsFor(clientId);
}

}  // namespace virav::detail
