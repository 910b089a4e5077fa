#pragma once

#include "core/messaging/blast_texts.h"
#include "core/messaging/messaging_service.h"
#include "core/state/notifier.h"
#include "data/repositories/audit_writer.h"
#include "data/repositories/blast_recorder.h"
#include "tables/collection_accounts_table.h"

#include <QObject>
#include <QString>
#include <QTimer>

#include <functional>
#include <memory>
#include <vector>

namespace virav {

// Where the application's one blast stands. A screen that opens shows it, whoever started it.
struct BlastProgress {
    enum class Phase { Idle, Sending, Done, Failed };

    Phase phase = Phase::Idle;
    QString channel;
    int total = 0;
    BlastCounts counts;
    BlastSkips skips;  // why the skipped ones were skipped
    bool stopRequested = false;
    QString message;  // the closing line when done, "Error: " and the failure when it failed

    bool sending() const { return phase == Phase::Sending; }
    bool operator==(const BlastProgress&) const = default;
};

// What one blast sends: decided when the user confirms, and kept whatever the screen does later.
struct BlastPlan {
    QString channel;  // "sms" or "email"; also the type of the activities written
    QString message;  // merged for each recipient
    std::vector<CollectionAccount> recipients;
    bool live = false;  // SMS through the gateway; otherwise history only
    int throttleMs = 0;
};

// What a blast works with besides its plan.
struct BlastServices {
    std::shared_ptr<MessagingService> gateway;  // needed when live
    Actor actor;
    std::function<QString()> subject;  // e-mail: read afresh for each note
};

// Runs the application's blasts one at a time: a second start while one runs is refused. For each
// recipient in order: a missing address or a refusal of the contact rule counts as skipped, by its
// cause, and writes nothing; otherwise the message is merged for the account, sent when live (one
// message at a time, the throttle between them), and recorded as an outgoing activity. Stop ends
// the run before the next recipient and cuts a throttle wait short. A failed write ends the run
// with its error instead of leaving it sending. The run lives in the state container, not in a
// screen.
class BlastRunController : public state::Notifier<BlastProgress> {
public:
    // Recipients written per database job when nothing is sent: progress and Stop between them.
    static constexpr int kOfflineBatch = 100;

    BlastProgress build() override;

    // False, and nothing starts, while a blast runs or when a live plan has no gateway.
    bool start(BlastPlan plan, BlastServices services);
    void stop();
    bool running() const { return state().sending(); }

private:
    void nextLive();
    void nextOfflineBatch();
    void afterLiveRecipient();
    void finish();
    void fail(const QString& message);
    void update(const std::function<void(BlastProgress&)>& change);
    bool skipWithoutAddress(const CollectionAccount& account);
    // Counts one recipient the contact rule refused, by the rule's cause.
    static void countRefusal(BlastProgress& progress, ComplianceResult::Refusal refusal);
    QString address(const CollectionAccount& account) const;
    QString noteText(const CollectionAccount& account) const;

    BlastPlan plan_;
    BlastServices services_;
    std::shared_ptr<const BlastRecorder> recorder_;
    std::size_t nextIndex_ = 0;
    // Continuations run on the UI thread and are dropped with the controller.
    std::unique_ptr<QObject> context_ = std::make_unique<QObject>();
    std::unique_ptr<QTimer> throttle_;
};

inline const state::NotifierProvider<BlastRunController> blastRunProvider{"blastRunProvider"};

}  // namespace virav
