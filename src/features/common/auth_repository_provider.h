#pragma once

#include "core/state/provider.h"
#include "data/repositories/auth_repository.h"
#include "features/common/app_database_provider.h"

#include <memory>

namespace virav {

// The user repository over the database of appDatabaseProvider; rebuilt if that changes.
inline const state::Provider<std::shared_ptr<AuthRepository>> authRepositoryProvider{
    "authRepositoryProvider",
    [](state::Ref& ref) { return std::make_shared<AuthRepository>(*ref.watch(appDatabaseProvider)); }};

}  // namespace virav
