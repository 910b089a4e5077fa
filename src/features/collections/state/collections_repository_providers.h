/*
 * Declares two repository providers. Each builds a const repository over the database from
 * appDatabaseProvider and shares one instance, through a shared pointer, with every watcher until
 * that database changes.
 */
#pragma once

#include "core/state/provider.h"
#include "data/repositories/clients_repository.h"
#include "data/repositories/collections_repository.h"
#include "features/common/app_database_provider.h"

#include <memory>

namespace virav {

// The repositories over the database of appDatabaseProvider; rebuilt only if that changes.
inline const state::Provider<std::shared_ptr<const CollectionsRepository>> collectionsRepositoryProvider{
    "collectionsRepositoryProvider",
    [](state::Ref& ref) { return std::make_shared<const CollectionsRepository>(*ref.watch(appDatabaseProvider)); }};

// Built like collectionsRepositoryProvider; the account scope and client list builders read
// clients through this one.
inline const state::Provider<std::shared_ptr<const ClientsRepository>> clientsRepositoryProvider{
    "clientsRepositoryProvider",
    [](state::Ref& ref) { return std::make_shared<const ClientsRepository>(*ref.watch(appDatabaseProvider)); }};

}  // namespace virav
