#pragma once

#include "core/finance/calendar_event.h"
#include "core/state/family.h"
#include "core/state/provider.h"
#include "data/repositories/calendar_repository.h"
#include "data/repositories/collections_query.h"

#include <QDate>

#include <memory>
#include <vector>

namespace virav {

namespace detail {
std::shared_ptr<const CalendarRepository> buildCalendarRepository(state::Ref& ref);
std::shared_ptr<const CollectionsQuery> buildCalendarAccounts(state::Ref& ref);
QFuture<std::vector<CalendarEvent>> buildCalendarEvents(state::Ref& ref, const QDate& month);
}  // namespace detail

inline const state::Provider<std::shared_ptr<const CalendarRepository>> calendarRepositoryProvider{
    "calendarRepositoryProvider", &detail::buildCalendarRepository};

// Where a calendar tile reads its account before opening it.
inline const state::Provider<std::shared_ptr<const CollectionsQuery>> calendarAccountsProvider{
    "calendarAccountsProvider", &detail::buildCalendarAccounts};

// The events of three whole months around the month of the key (its first day). A month once
// loaded is kept for the rest of the run, and read again after any committed write to the accounts,
// visits, arrangements, leave or users, so a new promise or visit shows without a restart.
inline const state::FutureProviderFamily<std::vector<CalendarEvent>, QDate> calendarEventsProvider{
    "calendarEventsProvider", &detail::buildCalendarEvents};

}  // namespace virav
