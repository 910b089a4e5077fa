#pragma once

#include <QCoreApplication>
#include <QFuture>
#include <QFutureWatcher>
#include <QObject>
#include <QPromise>
#include <QThread>

#include <exception>
#include <stdexcept>
#include <type_traits>
#include <utility>

namespace virav {

// Hands a future's outcome to code that belongs to an object, on that object's thread, and drops
// it when the object is gone first:
//
//     handOver(repository->load()).then(this, [this](const Rows& rows) { show(rows); })
//                                 .onFailed(this, [this](const std::exception& e) { ... });
//
// It reads like QFuture::then(context, ...), which it replaces: with Qt 6.4 that checks whether its
// context is alive on the thread that finishes the future and then posts to it, so an object
// destroyed on its own thread in between receives a call after it is freed. Here a watcher owned
// by the receiver learns of the outcome through its own thread's event queue, where the receiver
// cannot be destroyed meanwhile; when the receiver goes first, the watcher goes with it and the
// continuation's future is cancelled, as newer Qt does.
//
// Call it on the receiver's thread. A future already finished is handed over at once, as
// QFuture::then(context, ...) does when the context lives on the calling thread.
//
// It is also the one safe way to follow a future that another thread finishes (a database job,
// the secure store's answers). With Qt 6.4 a continuation attached by QFuture::then() or unwrap()
// while another thread is inside QPromise::finish() can run twice, the second time with a promise
// already moved away (a crash on the finishing thread). Attach such continuations only to a
// future finished on the attaching thread, or do all the steps in one job.
template <class T>
class HandOver;

template <class T>
HandOver<T> handOver(QFuture<T> future)
{
    return HandOver<T>(std::move(future));
}

// The receiver for the steps of an operation whose object may go before its future (a
// repository's, whose jobs capture what they need): the application. Its steps then run on the
// application's thread, which must serve its events until the future finishes, and are dropped
// when the application ends.
inline QObject* applicationReceiver()
{
    return QCoreApplication::instance();
}

namespace detail {

// Passes what the source future ended with (results, exception or cancellation) into promise and
// finishes it, which runs the continuations attached to the promise's future on this thread.
template <class T>
void settleFrom(QPromise<T>& promise, QFuture<T>& source)
{
    try {
        source.waitForFinished();  // rethrows what the source's work threw
        if (source.isCanceled()) {
            promise.future().cancel();
        } else if constexpr (!std::is_void_v<T>) {
            const int count = source.resultCount();
            for (int index = 0; index < count; ++index)
                promise.addResult(source.resultAt(index), index);
        }
    } catch (...) {
        promise.setException(std::current_exception());
    }
    promise.finish();
}

// Owned by the receiver: waits for the source on the receiver's thread and passes its outcome on.
// Destroyed with the receiver before the source finishes, it cancels what it would have passed on.
template <class T>
class FutureRelay final : public QObject {
public:
    FutureRelay(QFuture<T> source, QObject& receiver) : QObject(&receiver)
    {
        promise_.start();
        connect(&watcher_, &QFutureWatcherBase::finished, this, [this] { pass(); });
        watcher_.setFuture(std::move(source));
    }

    QFuture<T> relayed() { return promise_.future(); }

private:
    void pass()
    {
        // The continuations may destroy the receiver, and this relay with it: nothing here is
        // touched once they run.
        QPromise<T> promise = std::move(promise_);
        QFuture<T> source = watcher_.future();
        deleteLater();
        settleFrom(promise, source);
    }

    QPromise<T> promise_;
    QFutureWatcher<T> watcher_;
};

// The source's outcome, delivered on the receiver's thread while the receiver lives.
template <class T>
QFuture<T> relayTo(QObject* receiver, QFuture<T> source)
{
    if (!receiver)
        throw std::logic_error("a future was handed over to no object");
    if (receiver->thread() != QThread::currentThread())
        throw std::logic_error("a future is handed over on its receiver's thread");
    if (source.isFinished()) {
        QPromise<T> promise;
        promise.start();
        QFuture<T> relayed = promise.future();
        settleFrom(promise, source);
        return relayed;
    }
    return (new FutureRelay<T>(std::move(source), *receiver))->relayed();
}

// The T of a QFuture<T>.
template <class F>
struct FutureValue;
template <class T>
struct FutureValue<QFuture<T>> {
    using Type = T;
};

// The outcome of the future that `outer` ends with, both watched on the receiver's thread: Qt's
// own unwrap() attaches to the inner future wherever the outer one finished, while the inner one
// may be finishing on its own thread. Cancelled when the receiver goes first.
template <class Inner>
QFuture<Inner> unwrapOn(QObject* receiver, QFuture<QFuture<Inner>> outer)
{
    auto promise = std::make_shared<QPromise<Inner>>();
    promise->start();
    QFuture<Inner> unwrapped = promise->future();
    // Neither continuation runs for a cancelled future; the promise's end then cancels unwrapped.
    relayTo(receiver, std::move(outer))
        .then(QtFuture::Launch::Sync, [receiver, promise](QFuture<QFuture<Inner>> settled) {
            QFuture<Inner> inner;
            try {
                inner = settled.result();  // rethrows the outer future's failure
            } catch (...) {
                promise->setException(std::current_exception());
                promise->finish();
                return;
            }
            // The relay that runs this is the receiver's child: the receiver is alive here.
            relayTo(receiver, std::move(inner)).then(QtFuture::Launch::Sync, [promise](QFuture<Inner> done) {
                settleFrom(*promise, done);
            });
        });
    return unwrapped;
}

}  // namespace detail

template <class T>
class HandOver {
public:
    // `receiver`: the object the future was made for, whose thread finishes it; unwrap() hands the
    // inner future over to it.
    explicit HandOver(QFuture<T> future, QObject* receiver = nullptr) : future_(std::move(future)), receiver_(receiver)
    {}

    // continuation(...) on the receiver's thread, taking what QFuture::then's continuation takes:
    // the value (a failure passes by), nothing for QFuture<void>, or the settled QFuture<T>.
    template <class Continuation>
    auto then(QObject* receiver, Continuation&& continuation) const
    {
        auto next =
            detail::relayTo(receiver, future_).then(QtFuture::Launch::Sync, std::forward<Continuation>(continuation));
        return HandOver<typename detail::FutureValue<decltype(next)>::Type>(std::move(next), receiver);
    }

    // handler(...) on the receiver's thread when the future failed, as QFuture::onFailed's. With
    // the receiver gone the outcome is cancelled, not passed through as QFuture::onFailed would.
    template <class Handler>
    HandOver<T> onFailed(QObject* receiver, Handler&& handler) const
    {
        return HandOver<T>(detail::relayTo(receiver, future_)
                               .then(QtFuture::Launch::Sync,
                                     [handler = std::forward<Handler>(handler)](QFuture<T> settled) mutable -> T {
                                         // Qt's own handling of the failure; the future is settled, so it runs at once.
                                         QFuture<T> handled = settled.onFailed(std::move(handler));
                                         if constexpr (std::is_void_v<T>)
                                             handled.waitForFinished();  // rethrows what the handler let through
                                         else
                                             return handled.result();
                                     }),
                           receiver);
    }

    // For a future of a future made by then(receiver, ...): the inner one's outcome, handed over
    // to the same receiver, wherever the inner future finishes.
    auto unwrap() const
    {
        using Inner = typename detail::FutureValue<T>::Type;
        if (!receiver_)
            throw std::logic_error("a future of a future is unwrapped after then(receiver, ...)");
        return HandOver<Inner>(detail::unwrapOn<Inner>(receiver_, future_), receiver_);
    }

    QFuture<T> future() const { return future_; }
    operator QFuture<T>() const { return future_; }  // NOLINT(google-explicit-constructor)

private:
    QFuture<T> future_;
    QObject* receiver_;
};

}  // namespace virav
