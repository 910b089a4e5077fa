#pragma once

#include "core/state/family.h"
#include "core/state/future_provider.h"
#include "core/state/notifier.h"
#include "core/state/provider.h"
#include "data/repositories/message_templates.h"
#include "tables/clients_table.h"
#include "tables/message_templates_table.h"

#include <QString>

#include <memory>
#include <optional>
#include <vector>

namespace virav {

// The client whose templates the templates manager shows; none for the templates meant for every
// client. Watches nothing, so the choice survives moving between sections and signing out and in.
class TemplateScopeController : public state::Notifier<std::optional<qint64>> {
public:
    std::optional<qint64> build() override { return std::nullopt; }
    void set(std::optional<qint64> clientId) { setState(clientId); }
};

inline const state::NotifierProvider<TemplateScopeController> templateScopeProvider{"templateScopeProvider"};

namespace detail {
std::shared_ptr<const MessageTemplatesRepository> buildMessageTemplatesRepository(state::Ref& ref);
QFuture<std::vector<MessageTemplate>> buildTemplates(state::Ref& ref, const QString& kind);
QFuture<std::vector<Client>> buildTemplateScopeClients(state::Ref& ref);
}  // namespace detail

// The template side of the collections engine over the database of appDatabaseProvider.
inline const state::Provider<std::shared_ptr<const MessageTemplatesRepository>> messageTemplatesRepositoryProvider{
    "messageTemplatesRepositoryProvider", &detail::buildMessageTemplatesRepository};

// The live templates of a kind ("letter" or "sms") in the chosen scope, never mixed: the global
// ones for no client, only the client's own for a client. Every kind already loaded recomputes
// when the scope changes; a template write invalidates the member of its kind.
inline const state::FutureProviderFamily<std::vector<MessageTemplate>, QString> templatesProvider{
    "templatesProvider", &detail::buildTemplates};

// Every client, inactive ones too, as the scope selector offers them: a client that stopped
// endorsing accounts may still have templates to tidy.
inline const state::FutureProvider<std::vector<Client>> templateScopeClientsProvider{
    "templateScopeClientsProvider", &detail::buildTemplateScopeClients, state::Lifetime::AutoDispose};

}  // namespace virav
