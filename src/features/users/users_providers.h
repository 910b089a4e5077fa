#pragma once

#include "core/state/future_provider.h"
#include "core/state/provider.h"
#include "data/repositories/audit_trail_repository.h"
#include "features/common/app_database_provider.h"
#include "features/common/auth_repository_provider.h"
#include "features/common/session_provider.h"
#include "tables/audit_logs_table.h"
#include "tables/users_table.h"

#include <memory>
#include <optional>
#include <vector>

namespace virav {

// Every account not deleted, in the order they were made: the users list and the roles' counts.
inline const state::FutureProvider<std::vector<User>> usersListProvider{
    "usersListProvider",
    [](state::Ref& ref) {
        ref.watchTables<UsersTable>();
        return ref.watch(authRepositoryProvider)->allUsers();
    },
    state::Lifetime::AutoDispose};

inline const state::Provider<std::shared_ptr<AuditTrailRepository>> auditTrailRepositoryProvider{
    "auditTrailRepositoryProvider",
    [](state::Ref& ref) { return std::make_shared<AuditTrailRepository>(*ref.watch(appDatabaseProvider)); }};

// The 30 latest audit entries, newest first.
inline const state::FutureProvider<std::vector<AuditLog>> auditTrailProvider{
    "auditTrailProvider",
    [](state::Ref& ref) {
        ref.watchTables<AuditLogsTable>();
        return ref.watch(auditTrailRepositoryProvider)->latest(30);
    },
    state::Lifetime::AutoDispose};

}  // namespace virav
