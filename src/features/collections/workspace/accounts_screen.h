#pragma once

#include "core/state/subscription.h"
#include "tables/collection_accounts_table.h"

#include <QWidget>

namespace virav::state {
class ProviderContainer;
}  // namespace virav::state

namespace virav {

class AccountsFilterBar;
class AccountsHeader;
class AccountsTable;
class DpdCardsRow;
class MessageBar;

// The collectors' workspace: the accounts the signed-in user may see, one card per DPD bucket, the
// filters, and the paged table; with the entry points of the bulk actions and of each account. The
// screen writes nothing itself: filters go to the accounts query, work to the dialogs and actions.
class AccountsScreen : public QWidget {
    Q_OBJECT

public:
    explicit AccountsScreen(state::ProviderContainer& container, QWidget* parent = nullptr);

    MessageBar& messageBar() const { return *messageBar_; }
    AccountsTable& table() const { return *table_; }

signals:
    // A row opened with a click or Enter.
    void accountOpened(const CollectionAccount& account);

private:
    // Tab goes from the header's buttons through the cards and the filters to the table, then to
    // the page buttons.
    void orderTableAfterFilters();
    void connectBulkActions();
    // Shows the account detail dialog; the page is read again when it closes.
    void openAccount(const CollectionAccount& account);
    void showCards();

    state::ProviderContainer& container_;
    // The page of accounts is asked for before the header and the filters ask for their counts:
    // the database worker runs its jobs in the order they come, and the counts read every account
    // while the page reads a hundred, so the table shows at once and the counts follow.
    state::Subscription firstPage_;
    AccountsHeader* header_ = nullptr;
    DpdCardsRow* cards_ = nullptr;
    AccountsFilterBar* filters_ = nullptr;
    AccountsTable* table_ = nullptr;
    MessageBar* messageBar_ = nullptr;
};

}  // namespace virav
