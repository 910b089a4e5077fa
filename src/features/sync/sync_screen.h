#pragma once

#include "core/state/async_value.h"
#include "features/sync/sync_page_controller.h"
#include "tables/sync_state_table.h"

#include <QWidget>

class QLabel;
class QLineEdit;
class QPushButton;

namespace virav::state {
class ProviderContainer;
}  // namespace virav::state

namespace virav {

class BusySpinner;
class LoadStateView;

// The "LAN Sync" page: this PC's device id, the hub address, access token and passphrase, the
// "Save", "Test connection" and "Sync now" buttons with the outcome under them, and where the last
// synchronisation left things. The actions and their busy state belong to the sync page's state
// object, so an action outlives a page that is closed while it runs.
class SyncScreen : public QWidget {
    Q_OBJECT

public:
    explicit SyncScreen(state::ProviderContainer& container, QWidget* parent = nullptr);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* makeContent();
    QWidget* makeButtons();
    void showSyncState(const state::AsyncValue<SyncStateData>& value);
    void showPage(const SyncPageState& page);
    void placeSyncSpinner();
    SyncFields fields() const;

    state::ProviderContainer& container_;
    QWidget* card_ = nullptr;
    LoadStateView* loadState_ = nullptr;
    QLabel* deviceId_ = nullptr;
    QLineEdit* address_ = nullptr;
    QLineEdit* token_ = nullptr;
    QLineEdit* passphrase_ = nullptr;
    QLabel* lockIcon_ = nullptr;
    QLabel* encryption_ = nullptr;
    QPushButton* save_ = nullptr;
    QPushButton* test_ = nullptr;
    QPushButton* syncNow_ = nullptr;
    BusySpinner* syncSpinner_ = nullptr;
    QLabel* message_ = nullptr;
    QLabel* lastSync_ = nullptr;
    QLabel* cursor_ = nullptr;
    QWidget* lastErrorRow_ = nullptr;
    QLabel* lastError_ = nullptr;
    bool addressFilled_ = false;
};

}  // namespace virav
