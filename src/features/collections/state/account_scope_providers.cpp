#include "features/collections/state/account_scope_providers.h"

#include "core/collections/collections_capabilities.h"
#include "core/state/async_element.h"
#include "features/collections/state/collections_repository_providers.h"
#include "features/common/async_inputs.h"
#include "features/common/roles_providers.h"
#include "features/common/session_provider.h"
#include "tables/collection_accounts_table.h"
#include "tables/users_table.h"

namespace virav::detail {

QFuture<AccountScope> buildAccountScope(state::Ref& ref)
{
    const std::optional<User> user = ref.watch(sessionProvider);
    if (!AccountScope::needsClientAssignments(user))
        return state::readyFuture(AccountScope::forUser(user, {}));
    return handOver(ref.watch(clientsRepositoryProvider)->clientIdsForUser(user->uuid))
        .then(buildContext(ref),
              [user](const std::set<qint64>& clients) { return AccountScope::forUser(user, clients); });
}

QFuture<std::optional<std::set<qint64>>> buildAccessibleClientScope(state::Ref& ref)
{
    const std::optional<User> user = ref.watch(sessionProvider);
    if (AccountScope::worksOwnAccountsOnly(user)) {
        // Accounts dealt to the agent, here or on another PC, bring their clients along.
        ref.watchTables<CollectionAccountsTable>();
        return handOver(ref.watch(clientsRepositoryProvider)->clientIdsOfAccountsAssignedTo(user->uuid))
            .then(buildContext(ref),
                  [user](const std::set<qint64>& clients) { return AccountScope::accessibleClients(user, clients); });
    }
    if (!AccountScope::needsClientAssignments(user))
        return state::readyFuture(AccountScope::accessibleClients(user, {}));
    // The user's clients, and those of the accounts dealt to the user, which the scope shows too.
    ref.watchTables<CollectionAccountsTable>();
    const auto repository = ref.watch(clientsRepositoryProvider);
    // Jobs run in the order they are submitted: the dealt accounts' clients are read by the time
    // the assignments are.
    const QFuture<std::set<qint64>> dealt = repository->clientIdsOfAccountsAssignedTo(user->uuid);
    return handOver(repository->clientIdsForUser(user->uuid))
        .then(buildContext(ref), [user, dealt](std::set<qint64> clients) {
            const std::set<qint64> own = dealt.result();
            clients.insert(own.begin(), own.end());
            return AccountScope::accessibleClients(user, clients);
        });
}

bool buildCanManageData(state::Ref& ref)
{
    return CollectionsCapabilities::canManageData(ref.watch(sessionProvider));
}

bool buildCanAssign(state::Ref& ref)
{
    const std::optional<User> user = ref.watch(sessionProvider);
    return CollectionsCapabilities::canAssign(user, ref.watch(customSectionsProvider));
}

}  // namespace virav::detail
