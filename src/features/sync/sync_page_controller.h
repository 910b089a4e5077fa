#pragma once

#include "core/state/notifier.h"
#include "core/sync/sync_result.h"
#include "features/common/action_runner.h"

#include <QDateTime>
#include <QFuture>
#include <QObject>
#include <QString>

#include <memory>
#include <optional>

namespace virav {

// The line under the sync page's buttons: green for success, amber for a synchronisation that
// left sealed rows unopened, red for failures.
struct SyncMessage {
    enum class Tone { Success, Warning, Error };
    QString text;
    Tone tone = Tone::Success;
    bool operator==(const SyncMessage&) const = default;
};

struct SyncPageState {
    bool busy = false;       // an action runs: every button is disabled
    bool encrypted = false;  // a passphrase is stored (not: being typed)
    std::optional<SyncMessage> message;
    bool operator==(const SyncPageState&) const = default;
};

// The three fields of the sync page as typed.
struct SyncFields {
    QString address;
    QString token;
    QString passphrase;
};

// The secrets as stored, for the page's token and passphrase fields (empty when absent).
struct StoredSyncSecrets {
    QString token;
    QString passphrase;
};

// The sync page's actions and state. Lives as long as the application, so an action that outlives
// its page still completes, updates the sync state and leaves the busy flag set until then: a page
// opened meanwhile shows the buttons disabled, and no second synchronisation can start.
class SyncPageController : public state::Notifier<SyncPageState> {
public:
    SyncPageController();

    static inline const QString kSaved = QStringLiteral("Settings saved.");
    static inline const QString kConnected = QStringLiteral("Connected to the hub.");
    // More than this between this PC's clock and the hub's is shown in amber.
    static constexpr qint64 kClockSkewLimitSeconds = 120;

    SyncPageState build() override { return {}; }

    // A page opens: its message line starts empty; the stored secrets come back for its fields
    // and set the encryption flag.
    QFuture<StoredSyncSecrets> open();

    // Each button saves the three fields first (address, token, passphrase, in this order). An
    // action asked for while another runs does nothing.
    QFuture<void> save(const SyncFields& fields);
    QFuture<void> testConnection(const SyncFields& fields);
    QFuture<void> syncNow(const SyncFields& fields);

    // Refused records named one a line on the message line; the rest are counted.
    static constexpr int kNamedSkipsShown = 10;

    // "Synced — pushed 3, pulled 5." (", skipped 2" before the full stop when rows were skipped;
    // "8617 received, 0 changed" in place of "pulled" when rows arrived that changed nothing),
    // then what the user should know: a replaced hub log, records not taken, each named, in amber.
    // A failure is "Sync failed: " and the words of SyncService::failureText.
    static SyncMessage resultMessage(const SyncResult& result);
    // "Not taken: users "lea": a user with this user name exists on this PC."
    static QString skippedRecordText(const SkippedRecord& record);
    // "Never", or the local time as "yyyy-MM-dd HH:mm".
    static QString lastSyncText(const std::optional<QDateTime>& lastSyncAt);

private:
    bool begin(bool clearMessage);
    QFuture<void> saveFields(const SyncFields& fields);
    void finish(const SyncMessage& message);

    std::unique_ptr<QObject> context_ = std::make_unique<QObject>();  // continuations die with the controller
    ActionRunner* runner_;  // a child of context_: the busy flag and the outcome line
};

inline const state::NotifierProvider<SyncPageController> syncPageProvider{"syncPageProvider"};

}  // namespace virav
