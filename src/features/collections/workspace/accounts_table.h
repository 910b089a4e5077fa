#pragma once

#include "features/common/table_card.h"
#include "tables/collection_accounts_table.h"

#include <QWidget>

namespace virav::state {
class ProviderContainer;
}  // namespace virav::state

namespace virav {

class AccountsTableModel;

// The accounts card of the workspace: the current page of accountsProvider in a table under its
// pager line, or a spinner, "Error: …" or the empty state. Paging and sorting go through the
// accounts query controller; a row opens with a click or Enter.
class AccountsTable : public TableCard {
    Q_OBJECT

public:
    explicit AccountsTable(state::ProviderContainer& container, QWidget* parent = nullptr);

    AccountsTableModel& model() const { return *model_; }

signals:
    void accountOpened(const CollectionAccount& account);

private:
    AccountsTableModel* model_;
};

// What the accounts card shows when the page has no rows.
class AccountsEmptyState : public QWidget {
    Q_OBJECT

public:
    explicit AccountsEmptyState(state::ProviderContainer& container, QWidget* parent = nullptr);
};

}  // namespace virav
