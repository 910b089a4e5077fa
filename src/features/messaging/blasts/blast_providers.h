#pragma once

#include "core/collections/account_scope.h"
#include "core/messaging/blast_options.h"
#include "core/state/family.h"
#include "core/state/future_provider.h"
#include "data/repositories/audit_writer.h"
#include "data/repositories/blast_audience.h"
#include "tables/clients_table.h"
#include "tables/collection_accounts_table.h"
#include "tables/message_templates_table.h"

#include <QStringList>

#include <optional>
#include <vector>

namespace virav::state {
class ProviderContainer;
}  // namespace virav::state

namespace virav {

// The templates a blast screen offers: of the channel's kind, the client's own then the global
// ones (the global ones only without a client).
struct BlastTemplateKey {
    QString kind;
    std::optional<qint64> clientId;

    bool operator==(const BlastTemplateKey&) const = default;
};

namespace detail {
QFuture<AccountScope> buildBlastScope(state::Ref& ref);
QFuture<std::vector<Client>> buildBlastClients(state::Ref& ref);
QFuture<QStringList> buildBlastCampaigns(state::Ref& ref, const std::optional<qint64>& clientId);
QFuture<BlastAudienceSummary> buildBlastAudience(state::Ref& ref, const BlastOptions& filters);
QFuture<std::vector<MessageTemplate>> buildBlastTemplates(state::Ref& ref, const BlastTemplateKey& key);
}  // namespace detail

// What the signed-in user may reach with a blast.
inline const state::FutureProvider<AccountScope> blastScopeProvider{"blastScopeProvider", &detail::buildBlastScope,
                                                                    state::Lifetime::AutoDispose};
// Every client, inactive ones too, for the client filter.
inline const state::FutureProvider<std::vector<Client>> blastClientsProvider{
    "blastClientsProvider", &detail::buildBlastClients, state::Lifetime::AutoDispose};
// The campaigns of one client's live accounts (of every client for none).
inline const state::FutureProviderFamily<QStringList, std::optional<qint64>> blastCampaignsProvider{
    "blastCampaignsProvider", &detail::buildBlastCampaigns, state::Lifetime::AutoDispose};
// The audience of the filters (their limit is not part of them: see audienceFilters), within the
// user's scope; counted again after any committed change of the accounts.
inline const state::FutureProviderFamily<BlastAudienceSummary, BlastOptions> blastAudienceProvider{
    "blastAudienceProvider", &detail::buildBlastAudience, state::Lifetime::AutoDispose};
inline const state::FutureProviderFamily<std::vector<MessageTemplate>, BlastTemplateKey> blastTemplatesProvider{
    "blastTemplatesProvider", &detail::buildBlastTemplates, state::Lifetime::AutoDispose};

// The filters that decide the audience: the options without the limit, so typing a limit does not
// count again.
BlastOptions audienceFilters(BlastOptions options);

}  // namespace virav
