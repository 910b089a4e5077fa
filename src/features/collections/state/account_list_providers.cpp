/*
 * Builds the state behind the collections workspace: the page of accounts, a DPD breakdown that
 * yields both the count and the cards, and the lists and totals around the filters. Each builder
 * watches the tables it reads, so a committed change to them rebuilds it. It also watches the
 * providers it reads, so a new query or scope rebuilds it too. The page and the breakdown read
 * only under the scope that withSettled yields, and each hands the repository a stop that
 * disposing its build requests.
 */
#include "features/collections/state/account_list_providers.h"

#include "core/collections/read_stop.h"
#include "core/collections/sort_rule.h"
#include "core/collections/text_trim.h"

#include "features/collections/state/account_scope_providers.h"
#include "features/collections/state/collections_repository_providers.h"
#include "features/collections/workspace/accounts_query_controller.h"
#include "features/common/async_inputs.h"
#include "tables/clients_table.h"
#include "tables/collection_accounts_table.h"
#include "tables/collection_activities_table.h"
#include "tables/users_table.h"

namespace virav::detail {
namespace {

// A read this build started and a later build replaced is no longer wanted: typing on ends the
// scan of the previous keystroke, so the newer one does not wait behind it.
ReadStop stopOnRebuild(state::Ref& ref)
{
    const ReadStop stop;
    ref.onDispose([stop] { stop.request(); });
    return stop;
}

}  // namespace

QFuture<std::vector<CollectionAccount>> buildAccounts(state::Ref& ref)
{
    ref.watchTables<CollectionAccountsTable>();
    const AccountsQuery query = ref.watch(accountsQueryProvider);
    const auto repository = ref.watch(collectionsRepositoryProvider);
    return withSettled(ref, ref.watch(accountScopeProvider), [&](const AccountScope& scope) {
        // stopOnRebuild runs inside the callback, so its stop belongs to the ref of this build,
        // and the next query's build ends this read.
        return repository->query().accounts(query, scope, stopOnRebuild(ref));
    });
}

// For example, a search of "ann " on page 3 under another sort gives the same filter as "ann" on
// page 0 under the default sort.
AccountsQuery buildAccountsFilter(state::Ref& ref)
{
    // Trimmed as the filter trims it, so a blank typed after the text counts nothing again.
    const AccountsQuery query = ref.watch(accountsQueryProvider);
    return query.copyWith(
        {.search = trimText(query.search), .sortRule = SortRule::kDefault, .page = 0, .clearDpd = true});
}

QFuture<DpdBreakdown> buildDpdBreakdown(state::Ref& ref)
{
    ref.watchTables<CollectionAccountsTable>();
    const AccountsQuery filter = ref.watch(accountsFilterProvider);
    const auto repository = ref.watch(collectionsRepositoryProvider);
    // The job handed to onNextTurn copies the repository, filter and scope instead of referring to
    // this function's locals, and it takes its own stop.
    return withSettled(ref, ref.watch(accountScopeProvider), [&](const AccountScope& scope) {
        // The scan of every match waits for the page of the same keystroke, whichever of the two
        // the change reached first.
        return onNextTurn(ref, [repository, filter, scope, stop = stopOnRebuild(ref)] {
            return repository->summaries().dpdBreakdown(filter, scope, stop);
        });
    });
}

// The bucket comes from the full query, not from the filter, so picking a card changes only which
// count matchCount takes from the same breakdown, with no new scan.
state::AsyncValue<qint64> buildAccountsMatchCount(state::Ref& ref)
{
    const std::optional<QString> dpd = ref.watch(accountsQueryProvider).dpd;
    return ref.watch(dpdBreakdownProvider).map([&dpd](const DpdBreakdown& breakdown) {
        return breakdown.matchCount(dpd);
    });
}

// The query's DPD bucket is not read here, so the cards stay the same when one of them is picked.
state::AsyncValue<std::vector<DpdSummary>> buildDpdSummary(state::Ref& ref)
{
    return ref.watch(dpdBreakdownProvider).map([](const DpdBreakdown& breakdown) { return breakdown.cards(); });
}

std::optional<qint64> buildQueryClientId(state::Ref& ref)
{
    return ref.watch(accountsQueryProvider).clientId;
}

QFuture<QStringList> buildCampaigns(state::Ref& ref)
{
    ref.watchTables<CollectionAccountsTable>();
    // With no client in the query, clientId is empty and the campaigns are asked for with no
    // client.
    const std::optional<qint64> clientId = ref.watch(accountsQueryClientIdProvider);
    return ref.watch(collectionsRepositoryProvider)->query().distinctCampaigns(clientId);
}

QFuture<qint64> buildDueCount(state::Ref& ref)
{
    ref.watchTables<CollectionAccountsTable>();
    return ref.watch(collectionsRepositoryProvider)->summaries().dueCount();
}

QFuture<CodeCounts> buildTeamCounts(state::Ref& ref)
{
    ref.watchTables<CollectionAccountsTable>();
    return ref.watch(collectionsRepositoryProvider)->summaries().teamCounts();
}

// Rebuilds on committed changes to the activities table rather than to the accounts table.
QFuture<TodaySegregation> buildSegregationToday(state::Ref& ref)
{
    ref.watchTables<CollectionActivitiesTable>();
    return ref.watch(collectionsRepositoryProvider)->summaries().segregationToday();
}

// Read through the clients repository, yet reloaded on committed changes to the accounts table.
QFuture<std::map<qint64, qint64>> buildClientAccountCounts(state::Ref& ref)
{
    ref.watchTables<CollectionAccountsTable>();
    return ref.watch(clientsRepositoryProvider)->accountCounts();
}

QFuture<CodeCounts> buildAccountsStatus(state::Ref& ref)
{
    ref.watchTables<CollectionAccountsTable>();
    return ref.watch(collectionsRepositoryProvider)->summaries().statusSummary();
}

QFuture<std::vector<DpdSummary>> buildAccountsDpd(state::Ref& ref)
{
    ref.watchTables<CollectionAccountsTable>();
    return ref.watch(collectionsRepositoryProvider)->summaries().dpdSummary();
}

QFuture<std::vector<User>> buildAssignableAgents(state::Ref& ref)
{
    // Reloads whenever the users table changes.
    ref.watchTables<UsersTable>();
    return ref.watch(collectionsRepositoryProvider)->summaries().assignableAgents();
}

QFuture<std::vector<Client>> buildClients(state::Ref& ref)
{
    ref.watchTables<ClientsTable>();
    return ref.watch(clientsRepositoryProvider)->list();
}

}  // namespace virav::detail
