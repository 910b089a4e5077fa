#pragma once

#include "core/state/future_provider.h"
#include "core/state/provider.h"
#include "data/repositories/roles_repository.h"
#include "features/common/app_database_provider.h"
#include "features/common/session_provider.h"
#include "tables/roles_table.h"
#include "tables/users_table.h"

#include <QSet>
#include <QString>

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

// The sections the signed-in user's custom role grants in place of the built-in role's: none while
// the role is read, when reading it failed, and for no role or one inactive or unreadable, which
// leave the built-in role to decide. The sidebar and every right the screens offer read it, as the
// engine reads the stored role.
inline const state::Provider<std::optional<QSet<QString>>> customSectionsProvider{
    "customSectionsProvider", [](state::Ref& ref) -> std::optional<QSet<QString>> {
        const state::AsyncValue<std::optional<Role>>& role = ref.watch(currentRoleProvider);
        if (role.isLoading() || role.hasError() || !role.hasValue() || !role.value())
            return std::nullopt;
        return RolesRepository::grantedSections(role.value()->permissions, role.value()->isActive);
    }};

}  // namespace virav
