/*
 * Fills the table of cross-feature links with the functions each feature area offers. The
 * templates feature fills its own entries through TemplateLinks::fill. The masterlist import needs
 * a lambda only to pass its arguments in the order runMasterlistImport takes them.
 */
#include "app/screen_link_wiring.h"

#include "core/state/state.h"
#include "features/clients/compliance_settings_dialog.h"
#include "features/collections/account/open_account_link.h"
#include "features/collections/workspace/accounts_query_controller.h"
#include "features/collections/workspace/masterlist_import_run.h"
#include "features/common/navigation_providers.h"
#include "features/messaging/templates/template_links.h"

namespace virav {

namespace {

// Sets the client filter on the accounts query, then switches navigation to the accounts section.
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
    links.importMasterlist = [](state::ProviderContainer& container, QWidget& screen, MessageBar& bar, qint64 clientId,
                                const QString& clientName, const std::optional<QString>& path) {
        return runMasterlistImport(screen, container, bar, clientId, clientName, path);
    };
    links.openComplianceSettings = openComplianceSettingsDialog;
    return links;
}

}  // namespace virav
