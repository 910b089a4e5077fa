/*
 * Tests handOver, which wraps a QFuture so that continuations attached with a receiver QObject run
 * on that receiver's thread, and checks how values, failures, cancellation, receiver destruction
 * and unwrap() of a future of a future behave. Three helpers support the tests: already finished
 * futures, a finisher thread that finishes promises after a chosen busy wait, and a pump that
 * serves this thread's events until a future finishes. The racing tests repeat thousands of rounds
 * with varied delays. That way completion on another thread lands at many different points of the
 * hand-over.
 */
#include "core/state/hand_over.h"

#include <QEventLoop>
#include <QFutureWatcher>
#include <QPromise>
#include <QTest>
#include <QThread>
#include <QTimer>
#include <QtConcurrent>

#include <atomic>
#include <memory>
#include <stdexcept>
#include <thread>
#include <vector>

using namespace virav;

namespace {

// Returns a future that already holds its one result and is finished, so handOver sees a finished
// source at the moment it is called.
QFuture<int> finishedWith(int value)
{
    QPromise<int> promise;
    promise.start();
    promise.addResult(value);
    promise.finish();
    return promise.future();
}

// Returns a finished future that holds no result, only a std::runtime_error with the given
// message.
QFuture<int> failedWith(const char* message)
{
    QPromise<int> promise;
    promise.start();
    promise.setException(std::make_exception_ptr(std::runtime_error(message)));
    promise.finish();
    return promise.future();
}

// Finishes each promise it is given on a thread of its own, after a busy wait of a length the test
// chooses: swept over a range, the finish falls at every point of what the calling thread does
// meanwhile. The thread waits busily too, so that it starts at once.
class RacingFinisher {
public:
    // The serving thread starts as soon as the object is built and keeps spinning until the
    // destructor sets stopping_.
    RacingFinisher() : thread_([this] { serve(); }) {}
    // stopping_ is checked once per pass of serve(), so the join returns after at most the job
    // that is in progress.
    ~RacingFinisher()
    {
        stopping_ = true;
        thread_.join();
    }
    RacingFinisher(const RacingFinisher&) = delete;
    RacingFinisher& operator=(const RacingFinisher&) = delete;

    // The promise is started before its future is handed out, so the caller gets a running future
    // that the other thread alone finishes. The shared_ptr keeps the promise alive for as long as
    // job_ holds it.
    QFuture<void> finishSoon(int delay)
    {
        auto promise = std::make_shared<QPromise<void>>();
        promise->start();
        QFuture<void> future = promise->future();
        job_ = std::make_unique<Job>(Job{std::move(promise), delay});
        // Publishing the pointer is what hands the job over. It is stored only after job_ is
        // filled, so serve() always sees a complete Job.
        given_.store(job_.get());
        return future;
    }

    // Until the finisher has finished the last promise it was given.
    void waitUntilIdle() const
    {
        // busy_ is set before serve() takes the pointer out of given_, so a job that has been
        // taken stays covered by busy_ until its finish() returns. Seeing both flags false
        // therefore means the last promise is finished.
        while (given_.load() || busy_.load()) {
        }
    }

private:
    struct Job {
        std::shared_ptr<QPromise<void>> promise;
        int delay;
    };

    // Busy loop instead of a blocking wait, so that a newly given job is picked up without any
    // wake-up delay.
    void serve()
    {
        while (!stopping_.load()) {
            busy_.store(true);
            Job* job = given_.exchange(nullptr);
            if (job) {
                // The counter is atomic so the empty loop cannot be optimised away. The delay is
                // counted in steps, not in time.
                for (std::atomic<int> spin = 0; spin.load() < job->delay; spin.fetch_add(1)) {
                }
                job->promise->finish();
            }
            busy_.store(false);
        }
    }

    std::unique_ptr<Job> job_;  // the latest; freed only once the next is given, after its finish
    // The job waiting to be taken, or null. serve() empties it with exchange, so each job is taken
    // once.
    std::atomic<Job*> given_ = nullptr;
    // True for the whole of each pass of serve(), including the busy wait and the finish().
    std::atomic<bool> busy_ = false;
    std::atomic<bool> stopping_ = false;
    std::thread thread_;
};

// The future's outcome, with this thread's events served until it has one (or ten seconds pass).
template <class T>
QFuture<T> servedUntilFinished(QFuture<T> future)
{
    // The watcher's finished signal quits the loop, so exec() serves this thread's queued calls,
    // continuations included, until the future finishes. The single-shot timer stops the loop
    // after 10 s regardless. The future is returned in whatever state it is in, so callers must
    // still check isFinished().
    QFutureWatcher<T> watcher;
    QEventLoop loop;
    QObject::connect(&watcher, &QFutureWatcherBase::finished, &loop, &QEventLoop::quit);
    QTimer::singleShot(10000, &loop, &QEventLoop::quit);
    // The connections are made before setFuture, so a finish that happens during the attach cannot
    // be missed.
    watcher.setFuture(future);
    // If the future is already finished, no event loop is entered at all.
    if (!future.isFinished())
        loop.exec();
    return future;
}

}  // namespace

class TestHandOver : public QObject {
    Q_OBJECT

private slots:
    void theValueArrivesOnTheReceiversThread();
    void aFinishedFutureIsHandedOverAtOnce();
    void aFailurePassesByToTheFailureHandler_data();
    void aFailurePassesByToTheFailureHandler();
    void aReceiverGoneFirstIsNeverCalledAndItsFutureIsCancelled();
    void theReceiverMayGoInsideItsOwnContinuation();
    void aCancelledSourceCancelsTheContinuation();
    void aFutureOfAFutureUnwraps();
    void anUnwrappedFutureFinishingElsewhereRunsEachStepOnce();
    void unwrappingNeedsAReceiver();
    void receiversDyingWhileTheirFuturesFinishElsewhereAreNeverReached();
};

// The source runs on a pool thread and sleeps for 20 ms, so it finishes on another thread after
// then() has been attached. For example, it yields 7, the continuation turns that into 14, and it
// must run on the thread where the receiver lives.
void TestHandOver::theValueArrivesOnTheReceiversThread()
{
    QObject receiver;
    QThread* calledOn = nullptr;
    int seen = 0;
    QFuture<int> source = QtConcurrent::run([] {
        QThread::msleep(20);
        return 7;
    });
    QFuture<int> doubled = handOver(source).then(&receiver, [&](int value) {
        calledOn = QThread::currentThread();
        seen = value;
        return value * 2;
    });
    // QTRY_VERIFY serves this thread's events while it waits, which is what lets the queued
    // continuation run here.
    QTRY_VERIFY(doubled.isFinished());
    QCOMPARE(seen, 7);
    QCOMPARE(calledOn, QThread::currentThread());
    QCOMPARE(doubled.result(), 14);
}

void TestHandOver::aFinishedFutureIsHandedOverAtOnce()
{
    QObject receiver;
    int seen = 0;
    // The source is already finished, so the continuation runs inside then() itself: seen is
    // checked without any event loop turn.
    handOver(finishedWith(3)).then(&receiver, [&](int value) { seen = value; });
    QCOMPARE(seen, 3);
}

void TestHandOver::aFailurePassesByToTheFailureHandler_data()
{
    QTest::addColumn<bool>("finishedBeforehand");
    QTest::newRow("finished before the hand-over") << true;
    QTest::newRow("finishing on another thread") << false;
}

// The failure must skip the value continuation and reach onFailed, both when the source failed
// before handOver and when it fails on another thread 20 ms afterwards.
void TestHandOver::aFailurePassesByToTheFailureHandler()
{
    QFETCH(bool, finishedBeforehand);
    QObject receiver;
    bool continued = false;
    QString failure;
    QPromise<int> pending;
    pending.start();
    QFuture<int> source = finishedBeforehand ? failedWith("disk full") : pending.future();
    // A std::jthread joins in its destructor. Being declared after pending, it is destroyed first,
    // so the thread is done with pending before the promise goes away.
    std::jthread failing;
    if (!finishedBeforehand) {
        failing = std::jthread([&pending] {
            QThread::msleep(20);
            pending.setException(std::make_exception_ptr(std::runtime_error("disk full")));
            pending.finish();
        });
    }
    // The failure handler is also bound to the receiver. done finishes once the handler has run on
    // this thread.
    QFuture<void> done = handOver(source)
                             .then(&receiver, [&](int) { continued = true; })
                             .onFailed(&receiver, [&](const std::exception& error) { failure = error.what(); });
    QTRY_VERIFY(done.isFinished());
    QVERIFY(!continued);
    QCOMPARE(failure, QStringLiteral("disk full"));
}

// The receiver is destroyed before the source finishes. Neither the continuation nor the failure
// handler may run, and the resulting future must end up both finished and cancelled.
void TestHandOver::aReceiverGoneFirstIsNeverCalledAndItsFutureIsCancelled()
{
    auto receiver = std::make_unique<QObject>();
    QPromise<int> source;
    source.start();
    bool called = false;
    bool failureHandled = false;
    QFuture<void> continued =
        handOver(source.future()).then(receiver.get(), [&](int) { called = true; }).onFailed(receiver.get(), [&] {
            failureHandled = true;
        });
    receiver.reset();
    source.addResult(1);
    source.finish();
    // Gives anything that was queued toward the destroyed receiver one chance to be delivered
    // before the checks.
    QCoreApplication::processEvents();
    QVERIFY(!called);
    QVERIFY(!failureHandled);
    QVERIFY(continued.isFinished());
    QVERIFY(continued.isCanceled());
}

// The continuation deletes its own receiver. The pointer is captured by value so the lambda can
// delete it, and the chained future must still finish with the value seen.
void TestHandOver::theReceiverMayGoInsideItsOwnContinuation()
{
    auto* receiver = new QObject;
    QPromise<int> source;
    source.start();
    int seen = 0;
    QFuture<void> continued = handOver(source.future()).then(receiver, [&, receiver](int value) {
        seen = value;
        delete receiver;
    });
    // waitForFinished makes sure the source has finished on the pool thread before QTRY_VERIFY
    // starts serving events here.
    QtConcurrent::run([&source] {
        source.addResult(5);
        source.finish();
    }).waitForFinished();
    QTRY_VERIFY(continued.isFinished());
    QCOMPARE(seen, 5);
}

// Cancelling the source cancels the continuation, and even a continuation that takes the whole
// QFuture<int> is not called.
void TestHandOver::aCancelledSourceCancelsTheContinuation()
{
    QObject receiver;
    QPromise<int> source;
    source.start();
    bool called = false;
    QFuture<void> continued = handOver(source.future()).then(&receiver, [&](const QFuture<int>&) { called = true; });
    // Cancelling through the future and then finishing leaves the source finished in the cancelled
    // state, without a result.
    source.future().cancel();
    source.finish();
    QTRY_VERIFY(continued.isFinished());
    QVERIFY(!called);
    QVERIFY(continued.isCanceled());
}

// The continuation returns a QFuture<int>, so then() yields a future of a future. unwrap() gives a
// future that finishes only when the inner one does, even though the outer step has already run.
void TestHandOver::aFutureOfAFutureUnwraps()
{
    QObject receiver;
    QPromise<int> inner;
    inner.start();
    QFuture<int> unwrapped =
        handOver(finishedWith(1)).then(&receiver, [future = inner.future()](int) { return future; }).unwrap();
    QVERIFY(!unwrapped.isFinished());
    inner.addResult(9);
    inner.finish();
    QTRY_VERIFY(unwrapped.isFinished());
    QCOMPARE(unwrapped.result(), 9);
}

void TestHandOver::anUnwrappedFutureFinishingElsewhereRunsEachStepOnce()
{
    // The inner future is finished on another thread at every moment of the unwrapping. Qt 6.4
    // runs a continuation attached while another thread is inside QPromise::finish() twice, the
    // second time with its promise moved away: a crash on the finishing thread.
    constexpr int kRounds = 4000;
    constexpr int kLongestDelay = 4000;  // busy-wait steps: up to some microseconds
    QObject receiver;
    // One finisher thread is shared by every round. Each round's promise is finished by it.
    RacingFinisher finisher;
    int wrongRounds = 0;
    for (int round = 0; round < kRounds; ++round) {
        int innerSteps = 0;
        int outerSteps = 0;
        // Because 37 and 4000 share no factor, the 4000 rounds cover every delay from 0 to 3999
        // exactly once. For example, round 100 gives 3700 and round 109 gives 4033 % 4000 = 33.
        const int delay = (round * 37) % kLongestDelay;
        // Chain: a ready source, then a receiver-bound step that returns the finisher's future,
        // then unwrap, then a step that returns round. Each step counts its own calls, and the
        // pump serves events until the end of the chain finishes.
        QFuture<int> unwrapped = servedUntilFinished<int>(handOver(finishedWith(round))
                                                              .then(&receiver,
                                                                    [&finisher, &innerSteps, delay](int) {
                                                                        ++innerSteps;
                                                                        return finisher.finishSoon(delay);
                                                                    })
                                                              .unwrap()
                                                              .then(&receiver, [&outerSteps, round] {
                                                                  ++outerSteps;
                                                                  return round;
                                                              }));
        // Waiting for the finisher matters because the next finishSoon frees this round's job.
        // processEvents then delivers anything that is still queued before the round is judged.
        finisher.waitUntilIdle();
        QCoreApplication::processEvents();
        // Bad rounds are counted rather than compared inside the loop, so every round runs and a
        // single comparison reports the total.
        if (!unwrapped.isFinished() || unwrapped.result() != round || innerSteps != 1 || outerSteps != 1)
            ++wrongRounds;
    }
    QCOMPARE(wrongRounds, 0);
}

void TestHandOver::unwrappingNeedsAReceiver()
{
    // makeReadyFuture wraps a finished future in another finished one. Unwrapping it without a
    // receiver-bound then() must throw std::logic_error.
    QVERIFY_THROWS_EXCEPTION(std::logic_error, handOver(QtFuture::makeReadyFuture(finishedWith(1))).unwrap());
}

void TestHandOver::receiversDyingWhileTheirFuturesFinishElsewhereAreNeverReached()
{
    // Futures finish on pool threads while their receivers are destroyed here: a receiver that
    // went first must never be called, whatever the interleaving (ASan sees a call to a freed one).
    std::atomic<int> calledOnAGoneReceiver = 0;
    std::atomic<int> delivered = 0;
    for (int round = 0; round < 2000; ++round) {
        auto receiver = std::make_unique<QObject>();
        // alive is shared with the continuation and set to false just before the receiver is
        // destroyed on this thread. A continuation that reads false was therefore called after its
        // receiver was gone.
        auto alive = std::make_shared<bool>(true);
        QFuture<int> source = QtConcurrent::run([round] {
            // Sleeps of 0 to 49 µs, together with the 0 to 49 µs delay at the other end, shift
            // which side goes first from one round to the next.
            QThread::usleep(round % 50);
            return round;
        });
        handOver(source).then(receiver.get(), [&, alive](int) {
            if (!*alive)
                ++calledOnAGoneReceiver;
            ++delivered;
        });
        QThread::usleep((round * 7) % 50);
        // Two rounds out of three serve events first, so some deliveries happen while the receiver
        // is still alive.
        if (round % 3)
            QCoreApplication::processEvents();
        *alive = false;
        receiver.reset();
    }
    // Once every pool task is done, one more turn delivers late continuations, so any call on a
    // gone receiver is counted before the checks.
    QThreadPool::globalInstance()->waitForDone();
    QCoreApplication::processEvents();
    QCOMPARE(calledOnAGoneReceiver.load(), 0);
    // Ensures that some deliveries did happen, so a zero count of calls on gone receivers is not
    // empty.
    QVERIFY(delivered.load() > 0);
}

QTEST_GUILESS_MAIN(TestHandOver)
#include "tst_hand_over.moc"
