/*
 * Maps each navigation section to its screen, built on demand with the shared provider container
 * and the parent the shell passes. factory() wraps make() in a callable that captures the
 * container by reference, so the container must outlive every call the shell makes through it. The
 * screens are created with new; with a parent given, that parent's Qt ownership deletes them.
 */
#include "app/section_screens.h"

#include "features/calendar/calendar_screen.h"
#include "features/clients/clients_screen.h"
#include "features/collections/workspace/accounts_screen.h"
#include "features/dashboard/dashboard_screen.h"
#include "features/finance/cash_flow_screen.h"
#include "features/finance/expenses_screen.h"
#include "features/media/media_screen.h"
#include "features/messaging/blasts/blast_screen.h"
#include "features/messaging/templates/templates_screen.h"
#include "features/reports/commission/commission_screen.h"
#include "features/reports/field_visits_screen.h"
#include "features/reports/reports_screen.h"
#include "features/shell/placeholder_screen.h"
#include "features/sync/sync_screen.h"
#include "features/team/leave_screen.h"
#include "features/team/time_cards_screen.h"
#include "features/users/roles_screen.h"
#include "features/users/users_screen.h"

namespace virav {

AppShell::ScreenFactory SectionScreens::factory(state::ProviderContainer& container)
{
    // The closure keeps only a reference; it copies nothing from the container.
    return [&container](const NavItem& item, QWidget* parent) { return make(item, container, parent); };
}

QWidget* SectionScreens::make(const NavItem& item, state::ProviderContainer& container, QWidget* parent)
{
    switch (item.section) {
    case Section::Dashboard:
        return new DashboardScreen(container, parent);
    case Section::Calendar:
        return new CalendarScreen(container, parent);
    case Section::Clients:
        return new ClientsScreen(container, parent);
    case Section::Accounts:
        return new AccountsScreen(container, parent);
    case Section::Templates:
        return new TemplatesScreen(container, parent);
    case Section::FieldVisits:
        return new FieldVisitsScreen(container, parent);
    // SMS and email blasts share one screen class, told apart only by the channel name passed in.
    case Section::SmsBlast:
        return new BlastScreen(container, QStringLiteral("sms"), parent);
    case Section::EmailBlast:
        return new BlastScreen(container, QStringLiteral("email"), parent);
    case Section::Expenses:
        return new ExpensesScreen(container, parent);
    case Section::Reports:
        return new ReportsScreen(container, parent);
    case Section::Commission:
        return new CommissionScreen(container, parent);
    case Section::CashFlow:
        return new CashFlowScreen(container, parent);
    case Section::Media:
        return new MediaScreen(container, parent);
    case Section::TimeCards:
        return new TimeCardsScreen(container, parent);
    case Section::Leave:
        return new LeaveScreen(container, parent);
    case Section::Users:
        return new UsersScreen(container, parent);
    case Section::Roles:
        return new RolesScreen(container, parent);
    case Section::Sync:
        return new SyncScreen(container, parent);
    }
    // Only a value outside the enum reaches here.
    return new PlaceholderScreen(item.label, item.icon, QString(), parent);
}

}  // namespace virav
