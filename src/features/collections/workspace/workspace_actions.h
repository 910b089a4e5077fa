#pragma once

#include "data/repositories/collections_bulk.h"
#include "tables/clients_table.h"
#include "tables/users_table.h"

#include <QFuture>
#include <QObject>
#include <QPointer>

#include <optional>
#include <vector>

class QDialog;
class QWidget;

namespace virav::state {
class ProviderContainer;
}  // namespace virav::state

namespace virav {

class ActionRunner;
class ConfirmDialog;
class MessageBar;
struct MasterlistClient;

// The bulk actions of the accounts workspace: importing a masterlist, dealing the filtered accounts
// to staff, clearing every account, and the dialer's calling list and result file. Each gathers
// the user's choices in a dialog over the screen, calls the engine as the signed-in user and tells
// the outcome in the screen's message bar; a failure shows "Error: …" there. Stored data that
// changes reaches the workspace by itself (state objects follow the tables a job changed).
//
// It is a child of the screen: when the screen closes, a running action stops at its next step
// (work the engine has started still runs to its end). One action runs at a time; starting
// another meanwhile does nothing. An action the signed-in user may not run does nothing either:
// import and clear-all need canManageDataProvider, distribution canAssignProvider, and the dialer
// bridge a signed-in user.
class WorkspaceActions : public QObject {
    Q_OBJECT

public:
    WorkspaceActions(state::ProviderContainer& container, QWidget& screen, MessageBar& bar);

    void importMasterlist();
    void distribute();
    void clearAll();
    void exportCallingList();
    void importDialerResults();

    bool isBusy() const;

    // The confirmations before stored accounts go, stating how many: every stored account, as the
    // engine removes them (soft-deleted ones included), not the rows on screen.
    static ConfirmDialog* replaceConfirmation(qint64 stored, QWidget* parent);
    static ConfirmDialog* clearAllConfirmation(qint64 stored, QWidget* parent);

signals:
    // From the start of an action to its end, whatever the outcome.
    void busyChanged(bool busy);

private:
    // Starts an action the user may run, unless one runs already.
    bool begin(bool allowed);

    void chooseMasterlistFile(const MasterlistClient& client, bool replace);
    void confirmReplacement(const QString& path, const MasterlistClient& client);
    void importFile(const QString& path, const MasterlistClient& client, bool replace);
    void offerDistribution(const std::vector<User>& staff);
    void runDistribution(const std::vector<DistributionTarget>& targets);
    void runClearing();
    void saveCallingList(const CallingList& list);

    state::ProviderContainer& container_;
    QPointer<QWidget> screen_;
    QPointer<MessageBar> bar_;
    ActionRunner* runner_;
};

}  // namespace virav
