#include "core/sync/sync_service.h"

#include "core/state/exception_message.h"
#include "core/state/hand_over.h"
#include "core/sync/pull_answer.h"
#include "core/sync/push_body.h"
#include "core/sync/settled_future.h"
#include "core/sync/sync_error.h"

#include <QDateTime>
#include <QDeadlineTimer>
#include <QPromise>
#include <QThreadPool>
#include <QUrl>
#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>
#include <exception>
#include <set>
#include <string>
#include <type_traits>
#include <utility>

namespace virav {
namespace {

const QString kPushPath = QStringLiteral("/sync/push");

// How a hub's log can stop being the one a PC's cursor belongs to.
enum class LogChange {
    Replaced,  // another identity: the file was wiped or replaced
    WentBack,  // the same identity, with numbers below what this PC holds: put back from an older copy
};

// Whether the position a push answer gives for the hub's log (its server_seq) lies below where
// this PC's cursor already stands: no log that only grows answers so. Absent, it says nothing.
bool pushSeqWentBack(const RowMap& answer, qint64 cursor)
{
    const auto found = answer.find("server_seq");
    if (cursor <= 0 || found == answer.end() || !found->is_number())
        return false;
    if (found->is_number_unsigned())
        return found->get<quint64>() < quint64(cursor);
    if (found->is_number_integer())
        return found->get<qint64>() < cursor;
    return found->get<double>() < double(cursor);
}

// What the hub's number of this PC's last row says against the one this file keeps.
enum class OwnRows {
    InStep,   // the same, or nothing kept yet to compare with
    Missing,  // later: the hub holds rows of this PC that this file may not (it went back to an older copy)
    Lost,     // earlier: the hub lost rows of this PC that it took (it went back to an older copy)
};

// Whose rows a pull asks for: the other PCs', or this PC's own alone.
enum class PulledRows { OthersOnly, OwnOnly };

OwnRows compareOwnRows(std::optional<qint64> known, qint64 hub)
{
    if (!known || hub == *known)
        return OwnRows::InStep;
    return hub > *known ? OwnRows::Missing : OwnRows::Lost;
}

// One synchronisation from start to end: each step starts asynchronous work and continues with
// the next step on this object's (the UI) thread. Owns itself; goes when its future is finished.
class SyncRun final : public QObject {
public:
    static QFuture<SyncResult> start(SyncLocalStore& store, const HubClient& client, PushLimits limits,
                                     std::chrono::milliseconds maxDuration, SyncRequest request)
    {
        auto* run = new SyncRun(store, client, limits, maxDuration, std::move(request));
        QFuture<SyncResult> future = run->promise_.future();
        run->begin();
        return future;
    }

private:
    SyncRun(SyncLocalStore& store, const HubClient& client, PushLimits limits, std::chrono::milliseconds maxDuration,
            SyncRequest request)
        : store_(store),
          client_(client),
          limits_(limits),
          maxDuration_(maxDuration),
          deadline_(maxDuration),
          request_(std::move(request)),
          pullFrom_(request_.cursor)
    {
        result_.ok = true;
        result_.serverSeq = request_.cursor;
        promise_.start();
    }

    void begin()
    {
        try {
            hub_.emplace(HubAddress::parse(request_.hubAddress));
        } catch (...) {
            fail(std::current_exception());
            return;
        }
        next(store_.ownRowsSeq(), [this](std::optional<qint64> known) {
            ownRowsSeq_ = known;
            collectNext();
        });
    }

    // ---- push: batch after batch until nothing pending is left. The next batch is read while the
    // one before travels (it starts where that one ends, whatever becomes of its mark), and goes out
    // as soon as the hub took the one before, while that one is being marked. The pull waits for
    // every mark.

    void collectNext() { receiveBatch(store_.collectPending(PushPosition(), limits_)); }

    // A hub that keeps asking for more work ends the synchronisation here; what was done stays.
    void checkTime() const
    {
        if (deadline_.hasExpired())
            throw SyncError(
                QStringLiteral("The synchronisation was stopped after %1. The next one goes on from "
                               "where this one stopped.")
                    .arg(maxDuration_ >= std::chrono::minutes(2)
                             ? QStringLiteral("%1 minutes")
                                   .arg(std::chrono::duration_cast<std::chrono::minutes>(maxDuration_).count())
                             : QStringLiteral("%1 seconds")
                                   .arg(std::chrono::duration_cast<std::chrono::seconds>(maxDuration_).count())));
    }

    void receiveBatch(QFuture<PendingBatch> collected)
    {
        next(std::move(collected), [this](PendingBatch batch) {
            if (batch.isEmpty()) {
                collected_ = true;
                pullWhenMarked();
                return;
            }
            push(std::move(batch));
        });
    }

    void push(PendingBatch batch)
    {
        checkTime();
        auto shared = std::make_shared<const PendingBatch>(std::move(batch));
        QFuture<PendingBatch> following = store_.collectPending(shared->next, limits_);
        auto body = QtConcurrent::run([shared, crypto = request_.crypto, deviceId = request_.deviceId] {
            return pushBody(deviceId, *shared, crypto.get());
        });
        next(std::move(body), [this, shared, following](QByteArray text) {
            next(client_.post(*hub_, kPushPath, text, request_.token), [this, shared, following](QByteArray answer) {
                const RowMap read = HubClient::readAnswer(answer, QStringLiteral("the push"));
                mark(shared);
                if (pushSeqWentBack(read, pullFrom_) || !followOwnRows(read)) {
                    // The rows of this batch go again too. With another identity the log was
                    // replaced rather than put back; the store tells.
                    const auto logId = read.find("log_id");
                    startOver(logId != read.end() && logId->is_string() && !logId->get_ref<const std::string&>().empty()
                                  ? std::optional<std::string>(logId->get<std::string>())
                                  : std::nullopt,
                              LogChange::WentBack);
                    return;
                }
                receiveBatch(following);
            });
        });
    }

    void mark(const std::shared_ptr<const PendingBatch>& batch)
    {
        ++marking_;
        next(store_.markSynced(batch), [this, batch](int) {
            result_.pushed += batch->rowCount();
            --marking_;
            pullWhenMarked();
        });
    }

    // What a push's answer says of this PC's rows in the hub's log: where its last row lay before
    // the push and lies after it. False when the hub lost rows of this PC that it took. The number
    // kept moves on only while the hub held no row of this PC's beyond it; otherwise the rows after
    // it are taken back once the pull is done.
    bool followOwnRows(const RowMap& answer)
    {
        const std::optional<qint64> before = PullAnswer::logPosition(answer, "device_prior_seq");
        const std::optional<qint64> after = PullAnswer::logPosition(answer, "device_seq");
        if (!before || !after)
            return true;  // a hub that does not say
        switch (compareOwnRows(ownRowsSeq_, *before)) {
        case OwnRows::Lost:
            return false;
        case OwnRows::Missing:
            takeBackFrom_ = takeBackFrom_.value_or(*ownRowsSeq_);
            return true;
        case OwnRows::InStep:
            break;
        }
        if (takeBackFrom_)
            return true;
        ownRowsSeq_ = *after;
        ++marking_;
        next(store_.setOwnRowsSeq(*after), [this] {
            --marking_;
            pullWhenMarked();
        });
        return true;
    }

    void pullWhenMarked()
    {
        if (!collected_ || marking_ != 0)
            return;
        if (finalPush_)
            finish();
        else
            pullNext();
    }

    // What the pull stamped again (a record that outlives a removal here goes back to the PCs
    // that applied it) leaves in this same synchronisation, not at the next one: the hub never
    // hands a PC its own rows, so no pull needs to follow.
    void pushWhatThePullLeft()
    {
        if (finalPush_) {
            finish();
            return;
        }
        finalPush_ = true;
        collected_ = false;
        collectNext();
    }

    // ---- pull: page after page while the hub says it has more; the next page is asked for and
    // read while the one before is written

    void pullNext() { receivePage(fetchPage(pullFrom_, PulledRows::OthersOnly)); }

    // The page travels between threads behind a pointer: a continuation gets a copy of the
    // future's result, and a page can hold tens of thousands of rows.
    QFuture<std::shared_ptr<PullAnswer>> fetchPage(qint64 from, PulledRows which)
    {
        QString path;
        if (which == PulledRows::OwnOnly) {
            path = SyncService::ownRowsPath(from, request_.deviceId);
        } else {
            path = SyncService::pullPath(from, request_.deviceId, pageRows_);
            pageRows_ = std::min(2 * pageRows_, SyncService::kLargestPageRows);
        }
        return handOver(client_.exchange(*hub_, path, nullptr, request_.token))
            .then(this,
                  [this](const HubReply& reply) {
                      if (reply.hubTime && !result_.hubClockOffset)
                          result_.hubClockOffset = QDateTime::currentDateTimeUtc().secsTo(*reply.hubTime);
                      return reply.body;
                  })
            .future()
            .then(QThreadPool::globalInstance(), [from, crypto = request_.crypto](const QByteArray& body) {
                return std::make_shared<PullAnswer>(
                    PullAnswer::read(body, from, crypto.get(), PullAnswer::RowForm::Packed));
            });
    }

    void receivePage(QFuture<std::shared_ptr<PullAnswer>> page)
    {
        next(std::move(page), [this](std::shared_ptr<PullAnswer> answer) { apply(std::move(*answer)); });
    }

    void apply(PullAnswer answer)
    {
        // Below a cursor, a position says that the log went back (the store tells, after the log's
        // identity); below the start, there is nothing it could have gone back to.
        if (answer.serverSeq < 0 && answer.page.since <= 0)
            throw SyncError(QStringLiteral("The hub answered a position below the start of its log (server_seq %1).")
                                .arg(answer.serverSeq));
        // Rows that cannot be opened are kept aside with the page: the cursor always moves on.
        const qint64 cursor = answer.serverSeq;
        // A page without rows ends the pull, whatever it says of more: a hub that keeps saying so
        // would otherwise be asked for ever.
        const bool more = answer.hasMore && answer.rows > 0 && answer.serverSeq > pullFrom_;
        std::optional<QFuture<std::shared_ptr<PullAnswer>>> following;
        if (answer.deviceSeq && !takeBackFrom_) {
            switch (compareOwnRows(ownRowsSeq_, *answer.deviceSeq)) {
            case OwnRows::Lost:
                startOver(answer.page.logId, LogChange::WentBack);
                return;
            case OwnRows::Missing:
                takeBackFrom_ = *ownRowsSeq_;
                break;
            case OwnRows::InStep:
                ownRowsSeq_ = *answer.deviceSeq;
                answer.page.ownRowsSeq = ownRowsSeq_;
                break;
            }
        }
        if (more) {
            checkTime();
            following = fetchPage(cursor, PulledRows::OthersOnly);
        }
        // Unopened rows are counted at the end, once each record is known to be still unopened.
        const int skipped = answer.skipped() - answer.unopened;
        const int neverHeld = answer.unopened - int(answer.page.held.size());
        const int refused = answer.refused;
        const int received = answer.rows;
        const std::optional<std::string> logId = answer.page.logId;
        next(store_.applyPulled(std::move(answer.page), cursor),
             [this, cursor, skipped, neverHeld, refused, received, logId,
              following = std::move(following)](ApplyOutcome outcome) mutable {
                 if (outcome.logReplaced || outcome.logWentBack) {
                     startOver(outcome.logReplaced ? logId : std::nullopt,
                               outcome.logReplaced ? LogChange::Replaced : LogChange::WentBack);
                     return;
                 }
                 result_.serverSeq = cursor;
                 result_.skipped += skipped + outcome.failed;
                 unopenedNeverHeld_ += neverHeld;
                 trackHeld(outcome);
                 result_.refused += refused;
                 result_.received += received;
                 result_.pulled += outcome.written;
                 takeNotices(outcome);
                 nameSkipped(std::move(outcome.skippedRecords));
                 if (!following) {
                     next(store_.endPull(), [this] { takeBackOwnRows(); });
                     return;
                 }
                 pullFrom_ = cursor;
                 receivePage(std::move(*following));
             });
    }

    // The hub's log is not the one the cursor belongs to: every row goes out again and the pull
    // starts again from its beginning, once in a synchronisation.
    void startOver(const std::optional<std::string>& logId, LogChange change)
    {
        if (startedOver_)
            throw SyncError(QStringLiteral("The hub's log changed during the synchronisation. Sync again."));
        startedOver_ = true;
        next(store_.startOverWithLog(logId), [this, change](bool identityChanged) {
            (change == LogChange::Replaced || identityChanged ? result_.logReplaced : result_.logWentBack) = true;
            // Every row goes out again: what the hub holds of this PC's is learnt anew.
            ownRowsSeq_.reset();
            takeBackFrom_.reset();
            pullFrom_ = 0;
            result_.serverSeq = 0;
            collected_ = false;
            finalPush_ = false;
            collectNext();
        });
    }

    // ---- this PC's own rows that the hub holds and this file may not: a file put back from an
    // older copy of itself lacks what it sent after that copy, and the hub never hands a PC its own
    // rows in an ordinary pull. Each is written like any pulled row: the later copy wins.

    void takeBackOwnRows()
    {
        if (!takeBackFrom_) {
            retryHeld();
            return;
        }
        next(fetchPage(*takeBackFrom_, PulledRows::OwnOnly),
             [this](std::shared_ptr<PullAnswer> answer) { applyOwnRows(std::move(*answer)); });
    }

    void applyOwnRows(PullAnswer answer)
    {
        const bool more = answer.hasMore && answer.rows > 0 && answer.serverSeq > *takeBackFrom_;
        // In step once the last page is written.
        if (!more && answer.deviceSeq)
            answer.page.ownRowsSeq = *answer.deviceSeq;
        const qint64 reached = answer.serverSeq;
        result_.skipped += answer.skipped() - answer.unopened;
        unopenedNeverHeld_ += answer.unopened - int(answer.page.held.size());
        result_.received += answer.rows;
        next(store_.applyPulled(std::move(answer.page), std::nullopt), [this, more, reached](ApplyOutcome outcome) {
            if (outcome.logReplaced)
                throw SyncError(QStringLiteral("The hub's log changed during the synchronisation. Sync again."));
            result_.pulled += outcome.written;
            result_.ownRowsTakenBack += outcome.written;
            result_.skipped += outcome.failed;
            takeNotices(outcome);
            trackHeld(outcome);
            nameSkipped(std::move(outcome.skippedRecords));
            if (!more) {
                retryHeld();
                return;
            }
            checkTime();
            takeBackFrom_ = reached;
            takeBackOwnRows();
        });
    }

    // ---- rows kept aside: once the passphrase has changed, those it opens are written

    void retryHeld()
    {
        if (!request_.retryHeld || !request_.crypto) {
            pushWhatThePullLeft();
            return;
        }
        next(store_.heldRows(), [this](std::vector<HeldRow> held) {
            if (held.empty()) {
                pushWhatThePullLeft();
                return;
            }
            auto opened = QtConcurrent::run([held = std::move(held), crypto = request_.crypto] {
                PulledPage page;
                for (const HeldRow& row : held) {
                    try {
                        RowMap plain = crypto->open(RowMap::parse(row.json));
                        if (page.tables.empty() || page.tables.back().table != row.table)
                            page.tables.push_back({row.table, {}});
                        page.tables.back().rows.push_back(std::move(plain));
                    } catch (const std::exception&) {
                        // still not this key's: it stays aside
                    }
                }
                return page;
            });
            next(std::move(opened), [this](PulledPage page) {
                if (page.tables.empty()) {
                    pushWhatThePullLeft();
                    return;
                }
                next(store_.applyPulled(std::move(page), std::nullopt), [this](ApplyOutcome outcome) {
                    result_.pulled += outcome.written;
                    result_.skipped += outcome.failed;
                    takeNotices(outcome);
                    trackHeld(outcome);
                    nameSkipped(std::move(outcome.skippedRecords));
                    pushWhatThePullLeft();
                });
            });
        });
    }

    // Sealed records this synchronisation could not open and kept aside, less those a later copy
    // replaced: after a passphrase change every record comes twice, under the old key and the
    // new one, and only a record with no readable copy is worth a word.
    void trackHeld(const ApplyOutcome& outcome)
    {
        for (const HeldRecord& record : outcome.held)
            unopenedHeld_.emplace(record.table, record.uuid);
        for (const HeldRecord& record : outcome.released)
            unopenedHeld_.erase({record.table, record.uuid});
    }

    void takeNotices(ApplyOutcome& outcome)
    {
        // Each written page tells who is kept as super administrator once it is written: what the
        // last one says holds at the end.
        std::erase_if(result_.userNotices,
                      [](const UserNotice& notice) { return notice.kind == UserNotice::Kind::SuperAdminKept; });
        for (UserNotice& notice : outcome.userNotices) {
            if (std::find(result_.userNotices.begin(), result_.userNotices.end(), notice) == result_.userNotices.end())
                result_.userNotices.push_back(std::move(notice));
        }
    }

    // A record is named once, as its latest copy was refused: the hub's log may hold several
    // copies of it, and a log that starts over brings it again.
    void nameSkipped(std::vector<SkippedRecord> records)
    {
        std::vector<SkippedRecord>& named = result_.skippedRecords;
        for (SkippedRecord& record : records) {
            const auto same = std::find_if(named.begin(), named.end(), [&record](const SkippedRecord& known) {
                return known.table == record.table && known.uuid == record.uuid;
            });
            if (same != named.end())
                *same = std::move(record);
            else if (int(named.size()) < kNamedSkipLimit)
                named.push_back(std::move(record));
        }
    }

    // ---- plumbing

    // The failure, telling what was done before it: a push the hub took stays taken, and the user
    // must not read that nothing went out.
    std::exception_ptr withProgress(std::exception_ptr error) const
    {
        if (result_.pushed == 0 && result_.pulled == 0)
            return error;
        const SyncProgress progress{result_.pushed, result_.pulled};
        try {
            std::rethrow_exception(error);
        } catch (const SyncError& stopped) {
            SyncError told(stopped);
            told.setProgress(progress);
            return std::make_exception_ptr(told);
        } catch (...) {
            SyncError told(state::exceptionMessage(error));
            told.setProgress(progress);
            return std::make_exception_ptr(told);
        }
    }

    // Continues with onValue(result) on this thread, or fails the run with what the future threw.
    template <class T, class OnValue>
    void next(QFuture<T> future, OnValue onValue)
    {
        handOver(std::move(future)).then(this, [this, onValue = std::move(onValue)](QFuture<T> done) mutable {
            if (settled_)
                return;  // an earlier step failed; this one's work is dropped
            try {
                if constexpr (std::is_void_v<T>) {
                    takeSettled(done);
                    onValue();
                } else {
                    onValue(takeSettled(done));
                }
            } catch (...) {
                fail(std::current_exception());
            }
        });
    }

    void finish()
    {
        result_.unopened = unopenedNeverHeld_ + int(unopenedHeld_.size());
        result_.skipped += result_.unopened;
        settled_ = true;
        promise_.addResult(result_);
        promise_.finish();
        deleteLater();
    }

    void fail(std::exception_ptr error)
    {
        settled_ = true;
        promise_.setException(withProgress(std::move(error)));
        promise_.finish();
        deleteLater();
    }

    SyncLocalStore& store_;
    const HubClient client_;
    const PushLimits limits_;
    const std::chrono::milliseconds maxDuration_;
    const QDeadlineTimer deadline_;
    const SyncRequest request_;
    std::optional<HubAddress> hub_;
    qint64 pullFrom_;
    int pageRows_ = SyncService::kFirstPageRows;  // what the next pulled page asks for
    std::optional<qint64> ownRowsSeq_;    // the hub's number of this PC's last row that this file is in step with
    std::optional<qint64> takeBackFrom_;  // this PC's rows after it are to be taken back from the hub
    bool startedOver_ = false;
    bool collected_ = false;     // every pending row has been read for the push
    bool finalPush_ = false;     // the push after the pull: what the pull stamped again
    int marking_ = 0;            // batches the hub took whose mark has not ended
    bool settled_ = false;       // the promise has its result or its failure
    int unopenedNeverHeld_ = 0;  // sealed rows without a record key to keep them by
    std::set<std::pair<QString, std::string>> unopenedHeld_;
    SyncResult result_;
    QPromise<SyncResult> promise_;
};

}  // namespace

SyncService::SyncService(SyncLocalStore& store, HubClient client, PushLimits limits,
                         std::chrono::milliseconds maxDuration)
    : store_(store),
      client_(client),
      limits_(limits),
      maxDuration_(maxDuration)
{}

SyncService::~SyncService() = default;

QFuture<SyncResult> SyncService::syncOnce(SyncRequest request)
{
    return SyncRun::start(store_, client_, limits_, maxDuration_, std::move(request));
}

QString SyncService::pullPath(qint64 since, const QString& deviceId)
{
    return QStringLiteral("/sync/pull?since=%1&device_id=%2")
        .arg(since)
        .arg(QString::fromLatin1(QUrl::toPercentEncoding(deviceId)));
}

QString SyncService::pullPath(qint64 since, const QString& deviceId, int rows)
{
    return pullPath(since, deviceId) + QStringLiteral("&limit=%1").arg(rows);
}

QString SyncService::ownRowsPath(qint64 since, const QString& deviceId)
{
    return pullPath(since, deviceId) + QStringLiteral("&own=1");
}

QString SyncService::failureText(const QString& message, std::optional<int> httpStatus, bool unreachable)
{
    if (unreachable)
        return kCannotReach;
    if (httpStatus == 401)
        return kWrongToken;
    if (httpStatus)
        return kEndpointFailed + message;
    return message;
}

QFuture<std::optional<QString>> SyncService::checkConnection(const QString& hubAddress,
                                                             const std::optional<QString>& token) const
{
    using Answer = std::optional<QString>;
    std::optional<HubAddress> hub;
    try {
        hub.emplace(HubAddress::parse(hubAddress));
    } catch (const SyncError&) {
        return QtFuture::makeReadyFuture(Answer(kCannotReach));
    }
    const HubClient client = client_;
    QObject* context = context_.get();
    // The probe asks for nothing: no hub has changes after the largest exact double.
    const QString probe = pullPath(9007199254740991LL, QStringLiteral("probe"));
    return handOver(client.get(*hub, QStringLiteral("/health"), std::nullopt))
        .then(
            context,
            [client, hub = *hub, probe, token, context](QFuture<QByteArray> health) -> QFuture<Answer> {
                try {
                    health.waitForFinished();
                } catch (...) {
                    return QtFuture::makeReadyFuture(Answer(kCannotReach));
                }
                return handOver(client.get(hub, probe, token)).then(context, [](QFuture<QByteArray> pulled) -> Answer {
                    try {
                        HubClient::readAnswer(takeSettled(pulled), QStringLiteral("the pull"));
                        return std::nullopt;
                    } catch (const SyncError& error) {
                        // The hub answered its health check: whatever the probe met is the
                        // sync endpoint's.
                        if (!error.httpStatus() && !error.unreachable())
                            return kEndpointFailed + error.message();
                        return failureText(error.message(), error.httpStatus(), error.unreachable());
                    }
                });
            })
        .unwrap();
}

}  // namespace virav
