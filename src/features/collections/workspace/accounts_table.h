#pragma once

#include "tables/collection_accounts_table.h"

#include <QWidget>

namespace virav::state {
class ProviderContainer;
}  // namespace virav::state

namespace virav {

class AccountsTableModel;
class DataTableView;
class LoadStateView;
class PagerBar;

// The accounts card of the workspace: the current page of accountsProvider in a table under its
// pager line, or a spinner, "Error: …" or the empty state. Paging and sorting go through the
// accounts query controller; a row opens with a double click or Enter.
class AccountsTable : public QWidget {
    Q_OBJECT

public:
    explicit AccountsTable(state::ProviderContainer& container, QWidget* parent = nullptr);

    AccountsTableModel& model() const { return *model_; }
    DataTableView& view() const { return *view_; }
    const LoadStateView& states() const { return *states_; }

signals:
    void accountOpened(const CollectionAccount& account);

private:
    void showPage();
    void showPager();
    void onSortRequested(int column, Qt::SortOrder order);
    void showSortIndicator();

    state::ProviderContainer& container_;
    AccountsTableModel* model_;
    DataTableView* view_;
    PagerBar* pager_;
    LoadStateView* states_;
};

// What the accounts card shows when the page has no rows.
class AccountsEmptyState : public QWidget {
    Q_OBJECT

public:
    explicit AccountsEmptyState(state::ProviderContainer& container, QWidget* parent = nullptr);
};

}  // namespace virav
