#pragma once

#include "tables/collection_activities_table.h"

#include <QWidget>

#include <set>
#include <vector>

namespace virav::state {
class ProviderContainer;
}  // namespace virav::state

namespace virav {

class LoadStateView;
class MessageBar;
class TileListView;

// The History tab of the account dialog: the account's activities, newest first, one tile each.
// An open promise to pay carries "PTP Kept" and "PTP Broken"; both are disabled while the mark
// is being written, so a double press writes once.
class ActivityTab : public QWidget {
    Q_OBJECT

public:
    ActivityTab(state::ProviderContainer& container, const QString& accountUuid, MessageBar& messageBar,
                QWidget* parent = nullptr);

    const TileListView& list() const { return *list_; }
    const LoadStateView& states() const { return *states_; }

private:
    void showActivities();
    QWidget* promiseButtons(const CollectionActivity& promise);
    void mark(const CollectionActivity& promise, bool kept);

    state::ProviderContainer& container_;
    const QString accountUuid_;
    MessageBar& messageBar_;
    TileListView* list_;
    LoadStateView* states_;
    std::set<qint64> marking_;  // promises whose kept / broken mark is being written
};

}  // namespace virav
