#include "core/state/hand_over.h"

#include <QPromise>
#include <QTest>
#include <QThread>
#include <QtConcurrent>

#include <atomic>
#include <memory>
#include <stdexcept>
#include <thread>
#include <vector>

using namespace virav;

namespace {

QFuture<int> finishedWith(int value)
{
    QPromise<int> promise;
    promise.start();
    promise.addResult(value);
    promise.finish();
    return promise.future();
}

QFuture<int> failedWith(const char* message)
{
    QPromise<int> promise;
    promise.start();
    promise.setException(std::make_exception_ptr(std::runtime_error(message)));
    promise.finish();
    return promise.future();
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
    void receiversDyingWhileTheirFuturesFinishElsewhereAreNeverReached();
};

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
    QTRY_VERIFY(doubled.isFinished());
    QCOMPARE(seen, 7);
    QCOMPARE(calledOn, QThread::currentThread());
    QCOMPARE(doubled.result(), 14);
}

void TestHandOver::aFinishedFutureIsHandedOverAtOnce()
{
    QObject receiver;
    int seen = 0;
    handOver(finishedWith(3)).then(&receiver, [&](int value) { seen = value; });
    QCOMPARE(seen, 3);
}

void TestHandOver::aFailurePassesByToTheFailureHandler_data()
{
    QTest::addColumn<bool>("finishedBeforehand");
    QTest::newRow("finished before the hand-over") << true;
    QTest::newRow("finishing on another thread") << false;
}

void TestHandOver::aFailurePassesByToTheFailureHandler()
{
    QFETCH(bool, finishedBeforehand);
    QObject receiver;
    bool continued = false;
    QString failure;
    QPromise<int> pending;
    pending.start();
    QFuture<int> source = finishedBeforehand ? failedWith("disk full") : pending.future();
    std::jthread failing;
    if (!finishedBeforehand) {
        failing = std::jthread([&pending] {
            QThread::msleep(20);
            pending.setException(std::make_exception_ptr(std::runtime_error("disk full")));
            pending.finish();
        });
    }
    QFuture<void> done = handOver(source)
                             .then(&receiver, [&](int) { continued = true; })
                             .onFailed(&receiver, [&](const std::exception& error) { failure = error.what(); });
    QTRY_VERIFY(done.isFinished());
    QVERIFY(!continued);
    QCOMPARE(failure, QStringLiteral("disk full"));
}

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
    QCoreApplication::processEvents();
    QVERIFY(!called);
    QVERIFY(!failureHandled);
    QVERIFY(continued.isFinished());
    QVERIFY(continued.isCanceled());
}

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
    QtConcurrent::run([&source] {
        source.addResult(5);
        source.finish();
    }).waitForFinished();
    QTRY_VERIFY(continued.isFinished());
    QCOMPARE(seen, 5);
}

void TestHandOver::aCancelledSourceCancelsTheContinuation()
{
    QObject receiver;
    QPromise<int> source;
    source.start();
    bool called = false;
    QFuture<void> continued = handOver(source.future()).then(&receiver, [&](const QFuture<int>&) { called = true; });
    source.future().cancel();
    source.finish();
    QTRY_VERIFY(continued.isFinished());
    QVERIFY(!called);
    QVERIFY(continued.isCanceled());
}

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

void TestHandOver::receiversDyingWhileTheirFuturesFinishElsewhereAreNeverReached()
{
    // Futures finish on pool threads while their receivers are destroyed here: a receiver that
    // went first must never be called, whatever the interleaving (ASan sees a call to a freed one).
    std::atomic<int> calledOnAGoneReceiver = 0;
    std::atomic<int> delivered = 0;
    for (int round = 0; round < 2000; ++round) {
        auto receiver = std::make_unique<QObject>();
        auto alive = std::make_shared<bool>(true);
        QFuture<int> source = QtConcurrent::run([round] {
            QThread::usleep(round % 50);
            return round;
        });
        handOver(source).then(receiver.get(), [&, alive](int) {
            if (!*alive)
                ++calledOnAGoneReceiver;
            ++delivered;
        });
        QThread::usleep((round * 7) % 50);
        if (round % 3)
            QCoreApplication::processEvents();
        *alive = false;
        receiver.reset();
    }
    QThreadPool::globalInstance()->waitForDone();
    QCoreApplication::processEvents();
    QCOMPARE(calledOnAGoneReceiver.load(), 0);
    QVERIFY(delivered.load() > 0);
}

QTEST_GUILESS_MAIN(TestHandOver)
#include "tst_hand_over.moc"
