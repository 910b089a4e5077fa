#pragma once

#include "core/providers/secure_store_provider.h"
#include "core/state/future_provider.h"
#include "core/state/notifier.h"
#include "core/state/provider.h"
#include "data/repositories/sync_repository.h"
#include "features/common/app_database_provider.h"
#include "tables/sync_state_table.h"

#include <memory>

namespace virav {

// The sync repository over the application's database and secure store; made again only when
// one of those changes, so one synchronisation at a time shares its state.
inline const state::Provider<std::shared_ptr<SyncRepository>> syncRepositoryProvider{
    "syncRepositoryProvider", [](state::Ref& ref) {
        return std::make_shared<SyncRepository>(*ref.watch(appDatabaseProvider), *ref.watch(secureStoreProvider));
    }};

// This PC's sync-state row (made on first read), for as long as a page shows it; read again
// whenever the row is written (a save, a synchronisation).
inline const state::FutureProvider<SyncStateData> syncStateProvider{
    "syncStateProvider",
    [](state::Ref& ref) {
        ref.watchTables<SyncStateTable>();
        return ref.watch(syncRepositoryProvider)->state();
    },
    state::Lifetime::AutoDispose};

}  // namespace virav
