#pragma once

#include "core/providers/clock_provider.h"
#include "core/state/family.h"
#include "core/state/future_provider.h"
#include "core/state/provider.h"
#include "data/repositories/team_repository.h"
#include "features/common/app_database_provider.h"
#include "features/common/session_provider.h"
#include "tables/leave_requests_table.h"
#include "tables/time_cards_table.h"
#include "tables/users_table.h"

#include <QFuture>

#include <memory>
#include <optional>
#include <vector>

namespace virav {

inline const state::Provider<std::shared_ptr<TeamRepository>> teamRepositoryProvider{
    "teamRepositoryProvider", [](state::Ref& ref) {
        return std::make_shared<TeamRepository>(*ref.watch(appDatabaseProvider), ref.watch(clockProvider));
    }};

// Everyone not deleted, active or not, by name: the name lookup and the manual card's choices.
inline const state::FutureProvider<std::vector<User>> staffProvider{
    "staffProvider",
    [](state::Ref& ref) {
        ref.watchTables<UsersTable>();
        return ref.watch(teamRepositoryProvider)->staff();
    },
    state::Lifetime::AutoDispose};

// Everyone's cards (no key) or one person's, newest clock-in first.
inline const state::FutureProviderFamily<std::vector<TimeCard>, std::optional<QString>> timeCardsProvider{
    "timeCardsProvider", [](state::Ref& ref, const std::optional<QString>& userUuid) {
        ref.watchTables<TimeCardsTable>();
        return ref.watch(teamRepositoryProvider)->timeCards(userUuid);
    }};

// The signed-in user's open card; none when nobody is signed in.
inline const state::FutureProvider<std::optional<TimeCard>> openCardProvider{
    "openCardProvider",
    [](state::Ref& ref) -> QFuture<std::optional<TimeCard>> {
        ref.watchTables<TimeCardsTable>();
        const std::optional<User>& user = ref.watch(sessionProvider);
        if (!user)
            return QtFuture::makeReadyFuture(std::optional<TimeCard>());
        return ref.watch(teamRepositoryProvider)->openCard(user->uuid);
    },
    state::Lifetime::AutoDispose};

// Closed cards' time per person, the most recently worked first.
inline const state::FutureProvider<std::vector<WorkedTime>> workedHoursProvider{
    "workedHoursProvider",
    [](state::Ref& ref) {
        ref.watchTables<TimeCardsTable>();
        return ref.watch(teamRepositoryProvider)->workedHours();
    },
    state::Lifetime::AutoDispose};

// Everyone's leave requests (no key) or one person's, newest filed first.
inline const state::FutureProviderFamily<std::vector<LeaveRequest>, std::optional<QString>> leaveProvider{
    "leaveProvider", [](state::Ref& ref, const std::optional<QString>& userUuid) {
        ref.watchTables<LeaveRequestsTable>();
        return ref.watch(teamRepositoryProvider)->leaveRequests(userUuid);
    }};

}  // namespace virav
