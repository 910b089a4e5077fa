/*
 * Builders for the accounts screen's providers. The account list and its match count query the
 * repository with the current AccountsQuery and the AccountScope passed through withSettled. The
 * DPD summary, campaign, due, team, segregation and client-count builders also watch
 * accountsProvider through afterSettled, so they rebuild whenever the list does. The status, DPD
 * totals, agent and client builders skip the query and scope and rebuild only on table changes.
 */
#include "features/collections/account_list_providers.h"

#include "data/database/tables/clients_table.h"
#include "data/database/tables/collection_accounts_table.h"
#include "data/database/tables/users_table.h"
#include "features/collections/account_scope_providers.h"
#include "features/collections/accounts_query_controller.h"
#include "features/collections/async_inputs.h"
#include "features/collections/collections_repository_providers.h"

namespace virav::detail {

QFuture<std::vector<CollectionAccount>> buildAccounts(state::Ref& ref)
{
    // The builder also reruns whenever the collection_accounts table changes.
    ref.watchTables({QStringLiteral("collection_accounts")});
    const AccountsQuery query = ref.watch(accountsQueryProvider);
    const auto repository = ref.watch(collectionsRepositoryProvider);
    // The repository is queried only with a scope that withSettled hands over; the query and the
    // repository are read before that.
    return withSettled(ref, ref.watch(accountScopeProvider),
                       [&](const AccountScope& scope) { return repository->query().accounts(query, scope); });
}

QFuture<qint64> buildAccountsMatchCount(state::Ref& ref)
{
    ref.watchTables({QStringLiteral("collection_accounts")});
    const AccountsQuery query = ref.watch(accountsQueryProvider);
    const auto repository = ref.watch(collectionsRepositoryProvider);
    return withSettled(ref, ref.watch(accountScopeProvider),
                       [&](const AccountScope& scope) { return repository->query().accountsCount(query, scope); });
}

QFuture<std::vector<DpdSummary>> buildDpdSummary(state::Ref& ref)
{
    const AccountsQuery query = ref.watch(accountsQueryProvider);
    const auto repository = ref.watch(collectionsRepositoryProvider);
    // The scope is read once here, outside afterSettled, and then handed to withSettled inside it.
    const state::AsyncValue<AccountScope> scope = ref.watch(accountScopeProvider);
    return afterSettled(ref, ref.watch(accountsProvider), [&] {
        return withSettled(ref, scope, [&](const AccountScope& settled) {
            return repository->summaries().dpdSummary(query, settled);
        });
    });
}

// Narrows the query down to its client id, so the campaigns depend on that field rather than on
// the whole query.
std::optional<qint64> buildQueryClientId(state::Ref& ref)
{
    return ref.watch(accountsQueryProvider).clientId;
}

QFuture<QStringList> buildCampaigns(state::Ref& ref)
{
    // An empty client id is passed on as it is to distinctCampaigns.
    const std::optional<qint64> clientId = ref.watch(accountsQueryClientIdProvider);
    const auto repository = ref.watch(collectionsRepositoryProvider);
    return afterSettled(ref, ref.watch(accountsProvider),
                        [&] { return repository->query().distinctCampaigns(clientId); });
}

QFuture<qint64> buildDueCount(state::Ref& ref)
{
    const auto repository = ref.watch(collectionsRepositoryProvider);
    return afterSettled(ref, ref.watch(accountsProvider), [&] { return repository->summaries().dueCount(); });
}

QFuture<CodeCounts> buildTeamCounts(state::Ref& ref)
{
    const auto repository = ref.watch(collectionsRepositoryProvider);
    return afterSettled(ref, ref.watch(accountsProvider), [&] { return repository->summaries().teamCounts(); });
}

QFuture<TodaySegregation> buildSegregationToday(state::Ref& ref)
{
    // Besides following the account list, this builder also rebuilds when the
    // collection_activities table changes.
    ref.watchTables({QStringLiteral("collection_activities")});
    const auto repository = ref.watch(collectionsRepositoryProvider);
    return afterSettled(ref, ref.watch(accountsProvider), [&] { return repository->summaries().segregationToday(); });
}

QFuture<std::map<qint64, qint64>> buildClientAccountCounts(state::Ref& ref)
{
    const auto repository = ref.watch(clientsRepositoryProvider);
    return afterSettled(ref, ref.watch(accountsProvider), [&] { return repository->accountCounts(); });
}

// Unlike the builders above, this one and the DPD totals ignore the current query and scope and
// call the repository's unfiltered summaries.
QFuture<CodeCounts> buildAccountsStatus(state::Ref& ref)
{
    ref.watchTables({QStringLiteral("collection_accounts")});
    return ref.watch(collectionsRepositoryProvider)->summaries().statusSummary();
}

QFuture<std::vector<DpdSummary>> buildAccountsDpd(state::Ref& ref)
{
    ref.watchTables({QStringLiteral("collection_accounts")});
    return ref.watch(collectionsRepositoryProvider)->summaries().dpdSummary();
}

QFuture<std::vector<User>> buildAssignableAgents(state::Ref& ref)
{
    // The agents list rebuilds when the users table changes.
    ref.watchTables({QStringLiteral("users")});
    return ref.watch(collectionsRepositoryProvider)->summaries().assignableAgents();
}

QFuture<std::vector<Client>> buildClients(state::Ref& ref)
{
    // The clients list rebuilds when the clients table changes.
    ref.watchTables({QStringLiteral("clients")});
    return ref.watch(clientsRepositoryProvider)->list();
}

}  // namespace virav::detail
