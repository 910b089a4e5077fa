/*
 * Reads the message templates of one kind for the current template scope, and reloads them on
 * committed changes to the templates table or a new scope.
 */
#include "features/collections/state/template_providers.h"

#include "features/collections/state/collections_repository_providers.h"
#include "tables/message_templates_table.h"

namespace virav::detail {

QFuture<std::vector<MessageTemplate>> buildTemplates(state::Ref& ref, const QString& kind)
{
    ref.watchTables<MessageTemplatesTable>();
    const std::optional<qint64> scope = ref.watch(templateScopeProvider);
    return ref.watch(collectionsRepositoryProvider)->templates().templates(kind, scope, false);
}

}  // namespace virav::detail
