#include "app/screen_link_wiring.h"

#include "core/state/state.h"
#include "features/collections/account/open_account_link.h"
#include "features/collections/workspace/accounts_query_controller.h"
#include "features/common/navigation_providers.h"
#include "features/messaging/templates/template_links.h"

namespace virav {

namespace {

void showClientAccountsInWorkspace(state::ProviderContainer& container, qint64 clientId)
{
    container.notifier(accountsQueryProvider).setClient(clientId);
    container.notifier(navSelectionProvider).select(QStringLiteral("accounts"));
}

}  // namespace

ScreenLinks ScreenLinkWiring::links()
{
    ScreenLinks links;
    links.openAccount = openAccountById;
    links.showClientAccounts = showClientAccountsInWorkspace;
    TemplateLinks::fill(links);
    return links;
}

}  // namespace virav
