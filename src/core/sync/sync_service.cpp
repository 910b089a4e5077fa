#include "core/sync/sync_service.h"

#include "core/sync/pull_answer.h"
#include "core/sync/push_body.h"
#include "core/sync/settled_future.h"
#include "core/sync/sync_error.h"

#include <QPromise>
#include <QThreadPool>
#include <QUrl>
#include <QtConcurrent/QtConcurrentRun>

#include <exception>
#include <type_traits>

namespace virav {
namespace {

const QString kPushPath = QStringLiteral("/sync/push");

// One synchronisation from start to end: each step starts asynchronous work and continues with
// the next step on this object's (the UI) thread. Owns itself; goes when its future is finished.
class SyncRun final : public QObject {
public:
    static QFuture<SyncResult> start(SyncLocalStore& store, const HubClient& client, PushLimits limits,
                                     SyncRequest request)
    {
        auto* run = new SyncRun(store, client, limits, std::move(request));
        QFuture<SyncResult> future = run->promise_.future();
        run->begin();
        return future;
    }

private:
    SyncRun(SyncLocalStore& store, const HubClient& client, PushLimits limits, SyncRequest request)
        : store_(store),
          client_(client),
          limits_(limits),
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
        collectNext();
    }

    // ---- push: batch after batch until nothing pending is left. The next batch is read while the
    // one before travels (it starts where that one ends, whatever becomes of its mark), and goes out
    // as soon as the hub took the one before, while that one is being marked. The pull waits for
    // every mark.

    void collectNext() { receiveBatch(store_.collectPending(PushPosition(), limits_)); }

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
        auto shared = std::make_shared<const PendingBatch>(std::move(batch));
        QFuture<PendingBatch> following = store_.collectPending(shared->next, limits_);
        auto body = QtConcurrent::run([shared, crypto = request_.crypto, deviceId = request_.deviceId] {
            return pushBody(deviceId, *shared, crypto.get());
        });
        next(std::move(body), [this, shared, following](QByteArray json) {
            next(client_.post(*hub_, kPushPath, json, request_.token), [this, shared, following](QByteArray answer) {
                HubClient::readAnswer(answer, QStringLiteral("the push"));
                mark(shared);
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

    void pullWhenMarked()
    {
        if (collected_ && marking_ == 0)
            pullNext();
    }

    // ---- pull: page after page while the hub says it has more; the next page is asked for and
    // read while the one before is written

    void pullNext() { receivePage(fetchPage(pullFrom_)); }

    // The page travels between threads behind a pointer: a continuation gets a copy of the
    // future's result, and a page can hold tens of thousands of rows.
    QFuture<std::shared_ptr<PullAnswer>> fetchPage(qint64 from) const
    {
        return client_.get(*hub_, SyncService::pullPath(from, request_.deviceId), request_.token)
            .then(QThreadPool::globalInstance(), [from, crypto = request_.crypto](const QByteArray& body) {
                return std::make_shared<PullAnswer>(PullAnswer::read(body, from, crypto.get()));
            });
    }

    void receivePage(QFuture<std::shared_ptr<PullAnswer>> page)
    {
        next(std::move(page), [this](std::shared_ptr<PullAnswer> answer) { apply(std::move(*answer)); });
    }

    void apply(PullAnswer answer)
    {
        // A page with rows that cannot be opened here keeps the cursor before it, for good in this
        // synchronisation: once the passphrase is right, the next one brings those rows.
        if (answer.unopened > 0)
            cursorHeld_ = true;
        const std::optional<qint64> cursor = cursorHeld_ ? std::nullopt : std::optional<qint64>(answer.serverSeq);
        if (cursor)
            result_.serverSeq = *cursor;
        result_.skipped += answer.skipped();
        result_.unopened += answer.unopened;
        const bool more = answer.hasMore && answer.serverSeq > pullFrom_;
        const qint64 nextFrom = answer.serverSeq;
        std::optional<QFuture<std::shared_ptr<PullAnswer>>> following;
        if (more)
            following = fetchPage(nextFrom);
        next(store_.applyPulled(std::move(answer.page), cursor),
             [this, nextFrom, following = std::move(following)](ApplyOutcome outcome) mutable {
                 result_.pulled += outcome.written;
                 result_.skipped += outcome.failed;
                 if (!following) {
                     finish();
                     return;
                 }
                 pullFrom_ = nextFrom;
                 receivePage(std::move(*following));
             });
    }

    // ---- plumbing

    // Continues with onValue(result) on this thread, or fails the run with what the future threw.
    template <class T, class OnValue>
    void next(QFuture<T> future, OnValue onValue)
    {
        future.then(this, [this, onValue = std::move(onValue)](QFuture<T> done) mutable {
            if (settled_)
                return;  // an earlier step failed; this one's work is dropped
            try {
                onValue(takeSettled(done));
            } catch (...) {
                fail(std::current_exception());
            }
        });
    }

    void finish()
    {
        settled_ = true;
        promise_.addResult(result_);
        promise_.finish();
        deleteLater();
    }

    void fail(std::exception_ptr error)
    {
        settled_ = true;
        promise_.setException(std::move(error));
        promise_.finish();
        deleteLater();
    }

    SyncLocalStore& store_;
    const HubClient client_;
    const PushLimits limits_;
    const SyncRequest request_;
    std::optional<HubAddress> hub_;
    qint64 pullFrom_;
    bool cursorHeld_ = false;
    bool collected_ = false;  // every pending row has been read for the push
    int marking_ = 0;         // batches the hub took whose mark has not ended
    bool settled_ = false;    // the promise has its result or its failure
    SyncResult result_;
    QPromise<SyncResult> promise_;
};

}  // namespace

SyncService::SyncService(SyncLocalStore& store, HubClient client, PushLimits limits)
    : store_(store),
      client_(client),
      limits_(limits)
{}

SyncService::~SyncService() = default;

QFuture<SyncResult> SyncService::syncOnce(SyncRequest request)
{
    return SyncRun::start(store_, client_, limits_, std::move(request));
}

QString SyncService::pullPath(qint64 since, const QString& deviceId)
{
    return QStringLiteral("/sync/pull?since=%1&device_id=%2")
        .arg(since)
        .arg(QString::fromLatin1(QUrl::toPercentEncoding(deviceId)));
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
    return client.get(*hub, QStringLiteral("/health"), std::nullopt)
        .then(context,
              [client, hub = *hub, probe, token, context](QFuture<QByteArray> health) -> QFuture<Answer> {
                  try {
                      health.waitForFinished();
                  } catch (...) {
                      return QtFuture::makeReadyFuture(Answer(kCannotReach));
                  }
                  return client.get(hub, probe, token).then(context, [token](QFuture<QByteArray> pulled) -> Answer {
                      try {
                          HubClient::readAnswer(takeSettled(pulled), QStringLiteral("the pull"));
                          return std::nullopt;
                      } catch (const SyncError& error) {
                          if (error.httpStatus() == 401)
                              return kWrongToken;
                          return kEndpointFailed + withoutSecrets(error.message(), {token});
                      }
                  });
              })
        .unwrap();
}

}  // namespace virav
