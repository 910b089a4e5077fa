/*
 * Builds the template providers' values: each reads the database or the scope through ref.watch
 * and registers the tables it reads, so a change to those tables or to the scope rebuilds the
 * result.
 */
#include "features/common/template_providers.h"

#include "data/repositories/clients_repository.h"
#include "features/common/app_database_provider.h"

namespace virav::detail {

std::shared_ptr<const MessageTemplatesRepository> buildMessageTemplatesRepository(state::Ref& ref)
{
    return std::make_shared<const MessageTemplatesRepository>(*ref.watch(appDatabaseProvider));
}

QFuture<std::vector<MessageTemplate>> buildTemplates(state::Ref& ref, const QString& kind)
{
    ref.watchTables<MessageTemplatesTable>();
    const std::optional<qint64> scope = ref.watch(templateScopeProvider);
    return ref.watch(messageTemplatesRepositoryProvider)->templates(kind, scope, false);
}

QFuture<std::vector<Client>> buildTemplateScopeClients(state::Ref& ref)
{
    ref.watchTables<ClientsTable>();
    // A repository is made for each build over the watched database and is not kept.
    return ClientsRepository(*ref.watch(appDatabaseProvider)).list();
}

}  // namespace virav::detail
