#pragma once

#include "tables/collection_accounts_table.h"

#include <QWidget>

class QPushButton;

namespace virav::state {
class ProviderContainer;
}  // namespace virav::state

namespace virav {

class LoadStateView;
class TileListView;

// The Field Visit tab of the account dialog: the account's visits, newest first, and the button
// that opens the field dialog to record or schedule one.
class FieldVisitTab : public QWidget {
    Q_OBJECT

public:
    FieldVisitTab(state::ProviderContainer& container, const CollectionAccount& account, QWidget* parent = nullptr);

    void setAccount(const CollectionAccount& account) { account_ = account; }
    const TileListView& list() const { return *list_; }
    const LoadStateView& states() const { return *states_; }

private:
    void showVisits();
    void openFieldDialog();

    state::ProviderContainer& container_;
    CollectionAccount account_;
    TileListView* list_;
    LoadStateView* states_;
};

}  // namespace virav
