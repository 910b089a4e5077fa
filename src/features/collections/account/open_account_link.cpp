/*
 * Looks up an account by its local id through the collections repository and opens its detail
 * dialog once the lookup finishes. The continuation runs in parent's context, so it does not run
 * if parent is destroyed first.
 */
#include "features/collections/account/open_account_link.h"

#include "core/state/hand_over.h"
#include "core/state/provider_container.h"
#include "features/collections/account/account_detail_dialog.h"
#include "features/collections/state/collections_repository_providers.h"

#include <QWidget>

namespace virav {

void openAccountById(state::ProviderContainer& container, QWidget* parent, qint64 accountId)
{
    handOver(container.read(collectionsRepositoryProvider)->query().accountById(accountId))
        .then(parent, [&container, parent](const std::optional<CollectionAccount>& account) {
            if (!account)
                return;
            auto* dialog = new AccountDetailDialog(container, *account, parent);
            // The dialog is owned by nobody else and deletes itself when closed.
            dialog->setAttribute(Qt::WA_DeleteOnClose);
            dialog->open();
        });
}

}  // namespace virav
