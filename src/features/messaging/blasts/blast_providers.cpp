/*
 * Builds the data the blast screens read. Each builder watches the session, database, clock or
 * tables it reads, so the provider rebuilds when any of them changes, and returns a future from a
 * repository query. The audience builder waits for the user's scope to settle before counting.
 */
#include "features/messaging/blasts/blast_providers.h"

#include "core/providers/clock_provider.h"
#include "core/state/provider_container.h"
#include "data/repositories/blast_audience.h"
#include "data/repositories/clients_repository.h"
#include "data/repositories/collections_query.h"
#include "data/repositories/message_templates.h"
#include "features/common/app_database_provider.h"
#include "features/common/async_inputs.h"
#include "features/common/session_provider.h"

namespace virav {

BlastOptions audienceFilters(BlastOptions options)
{
    // Options that differ only in their limit become equal here, so they key the same audience
    // member and share one count.
    options.limit.clear();
    return options;
}

namespace detail {

QFuture<AccountScope> buildBlastScope(state::Ref& ref)
{
    const std::optional<User> user = ref.watch(sessionProvider);
    // A user who needs no client assignments gets a scope at once; otherwise the user's client ids
    // are read first and turned into the scope on the build's context.
    if (!AccountScope::needsClientAssignments(user))
        return state::readyFuture(AccountScope::forUser(user, {}));
    return handOver(ClientsRepository(*ref.watch(appDatabaseProvider)).clientIdsForUser(user->uuid))
        .then(buildContext(ref),
              [user](const std::set<qint64>& clients) { return AccountScope::forUser(user, clients); });
}

QFuture<std::vector<Client>> buildBlastClients(state::Ref& ref)
{
    ref.watchTables<ClientsTable>();
    return ClientsRepository(*ref.watch(appDatabaseProvider)).list();
}

QFuture<QStringList> buildBlastCampaigns(state::Ref& ref, const std::optional<qint64>& clientId)
{
    ref.watchTables<CollectionAccountsTable>();
    return CollectionsQuery(*ref.watch(appDatabaseProvider), ref.watch(clockProvider)).distinctCampaigns(clientId);
}

QFuture<BlastAudienceSummary> buildBlastAudience(state::Ref& ref, const BlastOptions& filters)
{
    ref.watchTables<CollectionAccountsTable>();
    AppDatabase* database = ref.watch(appDatabaseProvider);
    const platform::Clock clock = ref.watch(clockProvider);
    // database and clock are captured by value so the count runs once the scope has settled, with
    // what this build watched.
    return withSettled(ref, ref.watch(blastScopeProvider), [database, clock, filters](const AccountScope& scope) {
        return BlastAudience(*database, clock).summary(filters, scope);
    });
}

QFuture<std::vector<MessageTemplate>> buildBlastTemplates(state::Ref& ref, const BlastTemplateKey& key)
{
    ref.watchTables<MessageTemplatesTable>();
    return MessageTemplatesRepository(*ref.watch(appDatabaseProvider)).templates(key.kind, key.clientId, true);
}

}  // namespace detail
}  // namespace virav
