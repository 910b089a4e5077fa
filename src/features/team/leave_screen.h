#pragma once

#include "core/state/subscription.h"
#include "tables/leave_requests_table.h"
#include "tables/users_table.h"

#include <QWidget>

#include <optional>

class QLabel;
class QPushButton;

namespace virav::state {
class ProviderContainer;
}  // namespace virav::state

namespace virav {

class ActionRunner;
class LoadStateView;
class MessageBar;
class TileListView;

// "Leave": everyone files leave for themself and follows it; a manager sees every request with the
// requester's name and approves or rejects the pending ones.
class LeaveScreen : public QWidget {
    Q_OBJECT

public:
    explicit LeaveScreen(state::ProviderContainer& container, QWidget* parent = nullptr);

    MessageBar& messageBar() const { return *messageBar_; }

private:
    QWidget* makeHeader();
    void followSession();
    void showRequests();
    QWidget* reviewButtons(const LeaveRequest& request);
    void review(qint64 id, bool approve);
    void openFileDialog();
    bool isManager() const;

    state::ProviderContainer& container_;
    std::optional<User> user_;
    state::Subscription requests_;
    state::Subscription staffWatch_;
    QWidget* page_ = nullptr;
    QLabel* subtitle_ = nullptr;
    QPushButton* file_ = nullptr;
    LoadStateView* states_ = nullptr;
    TileListView* list_ = nullptr;
    MessageBar* messageBar_ = nullptr;
    ActionRunner* runner_ = nullptr;
};

}  // namespace virav
