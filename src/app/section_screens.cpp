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
    return [&container](const NavItem& item, QWidget* parent) { return make(item, container, parent); };
}

QWidget* SectionScreens::make(const NavItem& item, state::ProviderContainer& container, QWidget* parent)
{
    if (item.id == QStringLiteral("accounts"))
        return new AccountsScreen(container, parent);
    if (item.id == QStringLiteral("templates"))
        return new TemplatesScreen(container, parent);
    if (item.id == QStringLiteral("sms_blast"))
        return new BlastScreen(container, QStringLiteral("sms"), parent);
    if (item.id == QStringLiteral("email_blast"))
        return new BlastScreen(container, QStringLiteral("email"), parent);
    if (item.id == QStringLiteral("field"))
        return new FieldVisitsScreen(container, parent);
    if (item.id == QStringLiteral("reports"))
        return new ReportsScreen(container, parent);
    if (item.id == QStringLiteral("commission"))
        return new CommissionScreen(container, parent);
    if (item.id == QStringLiteral("expenses"))
        return new ExpensesScreen(container, parent);
    if (item.id == QStringLiteral("cashflow"))
        return new CashFlowScreen(container, parent);
    if (item.id == QStringLiteral("media"))
        return new MediaScreen(container, parent);
    if (item.id == QStringLiteral("dashboard"))
        return new DashboardScreen(container, parent);
    if (item.id == QStringLiteral("calendar"))
        return new CalendarScreen(container, parent);
    if (item.id == QStringLiteral("clients"))
        return new ClientsScreen(container, parent);
    if (item.id == QStringLiteral("sync"))
        return new SyncScreen(container, parent);
    if (item.id == QStringLiteral("time_cards"))
        return new TimeCardsScreen(container, parent);
    if (item.id == QStringLiteral("leave"))
        return new LeaveScreen(container, parent);
    if (item.id == QStringLiteral("users"))
        return new UsersScreen(container, parent);
    if (item.id == QStringLiteral("roles"))
        return new RolesScreen(container, parent);
    return new PlaceholderScreen(item.label, item.icon, QString(), parent);
}

}  // namespace virav
