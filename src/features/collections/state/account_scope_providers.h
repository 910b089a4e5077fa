#pragma once

#include "core/collections/account_scope.h"
#include "core/state/family.h"
#include "core/state/future_provider.h"
#include "core/state/provider.h"

#include <optional>
#include <set>

namespace virav {

namespace detail {
QFuture<AccountScope> buildAccountScope(state::Ref& ref);
QFuture<std::optional<std::set<qint64>>> buildAccessibleClientScope(state::Ref& ref);
bool buildCanManageData(state::Ref& ref);
bool buildCanAssign(state::Ref& ref);
}  // namespace detail

// What the signed-in user may see and do. Each watches only the signed-in user, so a change of
// client assignments reaches them at the next sign-in. An agent's scope needs no client
// assignments (the accounts assigned to the agent), and an agent's clients follow those accounts.
inline const state::FutureProvider<AccountScope> accountScopeProvider{"accountScopeProvider",
                                                                      &detail::buildAccountScope};
// The clients the user may pick from: an empty set for nobody, none (every client) for the super admin.
inline const state::FutureProvider<std::optional<std::set<qint64>>> accessibleClientScopeProvider{
    "accessibleClientScopeProvider", &detail::buildAccessibleClientScope};
inline const state::Provider<bool> canManageDataProvider{"canManageDataProvider", &detail::buildCanManageData};
inline const state::Provider<bool> canAssignProvider{"canAssignProvider", &detail::buildCanAssign};

}  // namespace virav
