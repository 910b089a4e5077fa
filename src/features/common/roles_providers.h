#pragma once

#include "core/state/future_provider.h"
#include "core/state/provider.h"
#include "data/repositories/roles_repository.h"
#include "features/common/app_database_provider.h"
#include "features/common/session_provider.h"
#include "tables/roles_table.h"
#include "tables/users_table.h"

#include <memory>
#include <optional>
#include <vector>

namespace virav {

inline const state::Provider<std::shared_ptr<RolesRepository>> rolesRepositoryProvider{
    "rolesRepositoryProvider",
    [](state::Ref& ref) { return std::make_shared<RolesRepository>(*ref.watch(appDatabaseProvider)); }};

// The live roles for the roles screens; dropped when no screen shows them.
inline const state::FutureProvider<std::vector<Role>> rolesListProvider{
    "rolesListProvider",
    [](state::Ref& ref) {
        ref.watchTables<RolesTable>();
        return ref.watch(rolesRepositoryProvider)->roles();
    },
    state::Lifetime::AutoDispose};

// The same list for the application's life (the user form's custom-role choice); it follows
// rolesListProvider, so refreshing that one refreshes this.
inline const state::Provider<state::AsyncValue<std::vector<Role>>> allRolesProvider{
    "allRolesProvider", [](state::Ref& ref) { return ref.watch(rolesListProvider); }};

// The signed-in user's custom role: recomputed whenever the session changes, and only then.
inline const state::FutureProvider<std::optional<Role>> currentRoleProvider{
    "currentRoleProvider", [](state::Ref& ref) -> QFuture<std::optional<Role>> {
        const std::optional<User>& user = ref.watch(sessionProvider);
        if (!user)
            return QtFuture::makeReadyFuture(std::optional<Role>());
        return ref.read(rolesRepositoryProvider)->roleByUuid(user->roleUuid);
    }};

}  // namespace virav
