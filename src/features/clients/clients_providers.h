#pragma once

#include "core/state/future_provider.h"
#include "core/state/provider.h"
#include "data/repositories/audit_writer.h"
#include "data/repositories/clients_repository.h"
#include "data/repositories/collections_repository.h"
#include "data/repositories/compliance_settings_store.h"
#include "tables/clients_table.h"
#include "tables/users_table.h"

#include <map>
#include <memory>
#include <vector>

namespace virav::state {
class ProviderContainer;
}  // namespace virav::state

namespace virav {

namespace clients_detail {
std::shared_ptr<const ClientsRepository> buildClientsAdminRepository(state::Ref& ref);
std::shared_ptr<const CollectionsRepository> buildClientsCollections(state::Ref& ref);
std::shared_ptr<const ComplianceSettingsStore> buildComplianceStore(state::Ref& ref);
QFuture<std::vector<Client>> buildClientList(state::Ref& ref);
QFuture<std::map<qint64, qint64>> buildClientCardCounts(state::Ref& ref);
QFuture<std::vector<User>> buildClientStaff(state::Ref& ref);
}  // namespace clients_detail

// The engine the clients administration works through, over the one database; tests override
// them to fix the clock.
inline const state::Provider<std::shared_ptr<const ClientsRepository>> clientsAdminRepositoryProvider{
    "clientsAdminRepositoryProvider", &clients_detail::buildClientsAdminRepository};
inline const state::Provider<std::shared_ptr<const CollectionsRepository>> clientsCollectionsProvider{
    "clientsCollectionsProvider", &clients_detail::buildClientsCollections};
inline const state::Provider<std::shared_ptr<const ComplianceSettingsStore>> complianceStoreProvider{
    "complianceStoreProvider", &clients_detail::buildComplianceStore};

// Every client, active first, then by name; follows the clients table.
inline const state::FutureProvider<std::vector<Client>> clientListProvider{
    "clientListProvider", &clients_detail::buildClientList, state::Lifetime::AutoDispose};
// Live accounts per client id; follows the accounts table.
inline const state::FutureProvider<std::map<qint64, qint64>> clientCardCountsProvider{
    "clientCardCountsProvider", &clients_detail::buildClientCardCounts, state::Lifetime::AutoDispose};
// The users that are not deleted, by name; follows the users table.
inline const state::FutureProvider<std::vector<User>> clientStaffProvider{
    "clientStaffProvider", &clients_detail::buildClientStaff, state::Lifetime::AutoDispose};

}  // namespace virav
