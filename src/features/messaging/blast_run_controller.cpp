/*
 * Runs one blast as a chain of asynchronous steps on the UI thread. start stores the plan and
 * services, resets the cursor nextIndex_ and hands control to one of two loops. nextLive checks,
 * sends and records one recipient at a time and waits on the throttle timer before the next.
 * nextOfflineBatch checks and records up to kOfflineBatch recipients per database job. Every
 * continuation is bound to context_, and all progress lives in the notifier's state, changed
 * through update. A run ends in finish or fail, which both move the phase out of Sending, so
 * running() turns false.
 */
#include "features/messaging/blast_run_controller.h"

#include "core/collections/template_merge.h"
#include "core/collections/text_trim.h"
#include "core/providers/clock_provider.h"
#include "core/state/exception_message.h"
#include "core/state/hand_over.h"
#include "features/common/app_database_provider.h"

#include <QFuture>

namespace virav {

BlastProgress BlastRunController::build()
{
    // Nothing is watched: the state only changes through start, stop and the run itself.
    return {};
}

bool BlastRunController::start(BlastPlan plan, BlastServices services)
{
    // The gateway is required only for a live plan: an offline plan may come without one.
    if (running() || (plan.live && !services.gateway))
        return false;
    plan_ = std::move(plan);
    // Trimmed once, so every recipient's merge starts from the same text.
    plan_.message = trimText(plan_.message);
    services_ = std::move(services);
    // Built once per run from the database and clock read at start.
    recorder_ = std::make_shared<const BlastRecorder>(*ref().read(appDatabaseProvider), ref().read(clockProvider));
    nextIndex_ = 0;
    // A run that is still cleaning up after an earlier one has no continuations left to call.
    context_ = std::make_unique<QObject>();
    // A new single-shot timer for each run; its timeout reaches nextLive only while this run's
    // context_ lives, since context_ is the connection's context object.
    throttle_ = std::make_unique<QTimer>();
    throttle_->setSingleShot(true);
    QObject::connect(throttle_.get(), &QTimer::timeout, context_.get(), [this] { nextLive(); });

    BlastProgress progress;
    progress.phase = BlastProgress::Phase::Sending;
    progress.channel = plan_.channel;
    // The recipients are fixed at start, so total never changes during the run.
    progress.total = static_cast<int>(plan_.recipients.size());
    // A fresh BlastProgress zeroes the counts, skips, stopRequested and message left by an earlier
    // run before the first step reads them.
    setState(progress);
    if (plan_.live)
        nextLive();
    else
        nextOfflineBatch();
    return true;
}

void BlastRunController::stop()
{
    if (!running())
        return;
    // Only a flag: a step already in flight completes and the next step finds the flag and
    // finishes.
    update([](BlastProgress& p) { p.stopRequested = true; });
    // During a throttle wait nothing is in flight, so the wait is cut and nextLive runs at once;
    // it sees the flag and finishes.
    if (plan_.live && throttle_->isActive()) {
        throttle_->stop();
        nextLive();
    }
}

void BlastRunController::update(const std::function<void(BlastProgress&)>& change)
{
    // Copy, change, set: each update is one setState, so listeners get one notification per call.
    BlastProgress next = state();
    change(next);
    setState(std::move(next));
}

QString BlastRunController::address(const CollectionAccount& account) const
{
    // SMS reads the mobile number and any other channel the e-mail; a missing value gives an empty
    // string, which counts as no address.
    const auto& value = plan_.channel == BlastTexts::kSms ? account.mobile : account.email;
    return value.value_or(QString());
}

bool BlastRunController::skipWithoutAddress(const CollectionAccount& account)
{
    if (!address(account).isEmpty())
        return false;
    // Counted as processed as well as skipped, so processed still reaches total when addresses are
    // missing.
    update([](BlastProgress& p) {
        ++p.counts.skipped;
        ++p.counts.processed;
        ++p.skips.noAddress;
    });
    return true;
}

void BlastRunController::countRefusal(BlastProgress& progress, ComplianceResult::Refusal refusal)
{
    // Only the skip is counted here: each caller adds the processed count itself.
    ++progress.counts.skipped;
    switch (refusal) {
    case ComplianceResult::Refusal::KillSwitch:
        ++progress.skips.halted;
        return;
    case ComplianceResult::Refusal::DoNotContact:
        ++progress.skips.doNotContact;
        return;
    case ComplianceResult::Refusal::DailyCap:
        ++progress.skips.dailyCap;
        return;
    case ComplianceResult::Refusal::OutsideWindow:
    // A refusal that names no cause is counted with the outside-window skips.
    case ComplianceResult::Refusal::None:
        ++progress.skips.outsideWindow;
        return;
    }
}

QString BlastRunController::noteText(const CollectionAccount& account) const
{
    return TemplateMerge::merge(plan_.message, account, ref().read(clockProvider));
}

void BlastRunController::nextLive()
{
    // Skips address-less recipients synchronously, one update each, and stops early once stop is
    // asked. For example, with recipients 0 and 1 lacking an address and 2 having one, two skips
    // are counted and nextIndex_ stays at 2.
    while (nextIndex_ < plan_.recipients.size() && !state().stopRequested &&
           skipWithoutAddress(plan_.recipients[nextIndex_]))
        ++nextIndex_;
    if (nextIndex_ >= plan_.recipients.size() || state().stopRequested) {
        finish();
        return;
    }
    // Copied and the cursor advanced before any wait, since the continuations capture the account
    // by value.
    const CollectionAccount account = plan_.recipients[nextIndex_++];
    // Asked before the gateway: a sender refused here sends nothing.
    auto checking = recorder_->check(account.id, plan_.channel, services_.actor);
    handOver(std::move(checking)).then(context_.get(), [this, account](QFuture<ComplianceResult> checked) {
        try {
            const ComplianceResult check = checked.result();
            // A refused recipient goes straight to the next one, without a throttle wait, because
            // nothing was sent.
            if (!check.allowed) {
                update([refusal = check.refusal](BlastProgress& p) {
                    countRefusal(p, refusal);
                    ++p.counts.processed;
                });
                nextLive();
                return;
            }
        } catch (...) {
            // A failed check ends the run with its error, and nothing is sent for this recipient.
            fail(state::exceptionMessage(std::current_exception()));
            return;
        }
        const QString text = noteText(account);
        // gateway is set here: start refuses a live plan without one, and only live plans reach
        // nextLive.
        handOver(services_.gateway->sendSms(address(account), text))
            .then(context_.get(), [this, account, text](const SendResult& result) {
                QString note;
                // Every outcome, a failure too, is written as a note, so the history shows what
                // was tried.
                switch (result.state) {
                case SendState::Sent:
                    note = BlastTexts::sentNote(result.smsid, text);
                    break;
                case SendState::Offline:
                    note = BlastTexts::offlineNote(text);
                    break;
                case SendState::Failed:
                    note = BlastTexts::failedNote(result.detail, text);
                    break;
                }
                handOver(recorder_->record({account.id, note}, plan_.channel, services_.actor))
                    .then(context_.get(), [this, outcome = result.state](QFuture<void> written) {
                        try {
                            // Surfaces a failed write as an exception, which ends the run instead
                            // of counting the recipient.
                            written.waitForFinished();
                        } catch (...) {
                            fail(state::exceptionMessage(std::current_exception()));
                            return;
                        }
                        // Processed rises by one, and exactly one of sent, logged or failed rises
                        // with it.
                        update([outcome](BlastProgress& p) {
                            ++p.counts.processed;
                            if (outcome == SendState::Sent)
                                ++p.counts.sent;
                            else if (outcome == SendState::Offline)
                                ++p.counts.logged;
                            else
                                ++p.counts.failed;
                        });
                        // Counting only after the record is written keeps the progress from
                        // running ahead of the history.
                        afterLiveRecipient();
                    });
            });
    });
}

void BlastRunController::afterLiveRecipient()
{
    // A stop asked during the send ends the run here rather than after another pause; the pause
    // below clamps a negative throttle to none.
    if (state().stopRequested) {
        finish();
        return;
    }
    // The pause also follows the last message, so a blast started right after this one cannot
    // outrun the gateway either.
    throttle_->start(std::max(plan_.throttleMs, 0));
}

void BlastRunController::nextOfflineBatch()
{
    if (nextIndex_ >= plan_.recipients.size() || state().stopRequested) {
        finish();
        return;
    }
    // The subject is read again for each batch, so an edit made during an e-mail run reaches the
    // later batches; SMS notes have no subject.
    const bool sms = plan_.channel == BlastTexts::kSms;
    const QString subject = !sms && services_.subject ? trimText(services_.subject()) : QString();
    std::vector<BlastEntry> entries;
    int withoutAddress = 0;
    // Capped at the list's end: with 250 recipients the batches cover 0–99, 100–199 and 200–249.
    const std::size_t end = std::min(plan_.recipients.size(), nextIndex_ + kOfflineBatch);
    for (; nextIndex_ < end; ++nextIndex_) {
        const CollectionAccount& account = plan_.recipients[nextIndex_];
        // Address-less recipients write nothing; they are counted once the batch's results are
        // back, in the same update.
        if (address(account).isEmpty()) {
            ++withoutAddress;
            continue;
        }
        const QString text = noteText(account);
        entries.push_back({account.id, sms ? BlastTexts::offlineNote(text) : BlastTexts::emailNote(subject, text)});
    }
    // One job checks and writes the whole batch and returns one result per entry; a batch with no
    // entries is still sent and adds only its address-less count.
    handOver(recorder_->checkAndRecord(entries, plan_.channel, services_.actor))
        .then(context_.get(), [this, withoutAddress](QFuture<std::vector<ComplianceResult>> written) {
            std::vector<ComplianceResult> results;
            try {
                results = written.result();
            } catch (...) {
                fail(state::exceptionMessage(std::current_exception()));
                return;
            }
            update([&](BlastProgress& p) {
                p.counts.skipped += withoutAddress;
                p.skips.noAddress += withoutAddress;
                // For example, 100 recipients with 3 lacking an address give 97 results and raise
                // processed by 100.
                p.counts.processed += withoutAddress + static_cast<int>(results.size());
                for (const ComplianceResult& result : results) {
                    if (result.allowed)
                        ++p.counts.logged;
                    else
                        countRefusal(p, result.refusal);
                }
            });
            // The next batch starts only after this one is counted, which is where a stop takes
            // effect.
            nextOfflineBatch();
        });
}

void BlastRunController::finish()
{
    // Leaving Sending is what running() reads, so a new start is accepted after this.
    update([](BlastProgress& p) {
        p.phase = BlastProgress::Phase::Done;
        // A stopped blast says so, and how far it went: "done" would read as every recipient reached.
        p.message = p.stopRequested ? BlastTexts::stoppedLine(p.counts, p.total, p.skips)
                                    : BlastTexts::doneLine(p.counts, p.skips);
    });
}

void BlastRunController::fail(const QString& message)
{
    // Stopping the timer keeps a pending timeout from calling nextLive after the failure.
    throttle_->stop();
    update([&message](BlastProgress& p) {
        p.phase = BlastProgress::Phase::Failed;
        p.message = QStringLiteral("Error: ") + message;
    });
}

}  // namespace virav
