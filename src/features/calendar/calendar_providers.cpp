/*
 * Builds the calendar providers. The repository and the account query are made from the watched
 * database, and the query also from the clock. The month family's future watches six tables and
 * the session, so a committed write to any of them, or a change of user, rebuilds it.
 */
#include "features/calendar/calendar_providers.h"

#include "core/providers/clock_provider.h"
#include "core/state/ref.h"
#include "features/common/app_database_provider.h"
#include "features/common/session_actor.h"
#include "features/common/session_provider.h"
#include "tables/client_assignments_table.h"
#include "tables/collection_accounts_table.h"
#include "tables/field_visits_table.h"
#include "tables/leave_requests_table.h"
#include "tables/payment_arrangements_table.h"
#include "tables/users_table.h"

namespace virav::detail {

std::shared_ptr<const CalendarRepository> buildCalendarRepository(state::Ref& ref)
{
    return std::make_shared<const CalendarRepository>(*ref.watch(appDatabaseProvider));
}

std::shared_ptr<const CollectionsQuery> buildCalendarAccounts(state::Ref& ref)
{
    return std::make_shared<const CollectionsQuery>(*ref.watch(appDatabaseProvider), ref.watch(clockProvider));
}

QFuture<std::vector<CalendarEvent>> buildCalendarEvents(state::Ref& ref, const QDate& month)
{
    // The viewer's scope follows their role and client assignments as stored.
    ref.watchTables<CollectionAccountsTable, FieldVisitsTable, PaymentArrangementsTable, LeaveRequestsTable, UsersTable,
                    ClientAssignmentsTable>();
    // calendarSpan turns the month key into the start and end of the window the repository is
    // asked about.
    const DateWindow span = calendarSpan(month);
    // The actor comes from the watched session, so the events are scoped to whoever is signed in
    // now.
    return ref.watch(calendarRepositoryProvider)
        ->events(span.start, span.end, sessionActor(ref.watch(sessionProvider)));
}

}  // namespace virav::detail
