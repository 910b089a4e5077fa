#include "app/section_screens.h"

#include "features/clients/clients_screen.h"
#include "features/collections/workspace/accounts_screen.h"
#include "features/shell/placeholder_screen.h"
#include "features/sync/sync_screen.h"

namespace virav {

AppShell::ScreenFactory SectionScreens::factory(state::ProviderContainer& container)
{
    return [&container](const NavItem& item, QWidget* parent) { return make(item, container, parent); };
}

QWidget* SectionScreens::make(const NavItem& item, state::ProviderContainer& container, QWidget* parent)
{
    if (item.id == QStringLiteral("accounts"))
        return new AccountsScreen(container, parent);
    if (item.id == QStringLiteral("clients"))
        return new ClientsScreen(container, parent);
    if (item.id == QStringLiteral("sync"))
        return new SyncScreen(container, parent);
    return new PlaceholderScreen(item.label, item.icon, QString(), parent);
}

}  // namespace virav
