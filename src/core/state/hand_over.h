#pragma once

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
template <class T>
class HandOver;

template <class T>
HandOver<T> handOver(QFuture<T> future)
{
    return HandOver<T>(std::move(future));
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

}  // namespace detail

template <class T>
class HandOver {
public:
    explicit HandOver(QFuture<T> future) : future_(std::move(future)) {}

    // continuation(...) on the receiver's thread, taking what QFuture::then's continuation takes:
    // the value (a failure passes by), nothing for QFuture<void>, or the settled QFuture<T>.
    template <class Continuation>
    auto then(QObject* receiver, Continuation&& continuation) const
    {
        return handOver(
            detail::relayTo(receiver, future_).then(QtFuture::Launch::Sync, std::forward<Continuation>(continuation)));
    }

    // handler(...) on the receiver's thread when the future failed, as QFuture::onFailed's. With
    // the receiver gone the outcome is cancelled, not passed through as QFuture::onFailed would.
    template <class Handler>
    HandOver<T> onFailed(QObject* receiver, Handler&& handler) const
    {
        return handOver(detail::relayTo(receiver, future_)
                            .then(QtFuture::Launch::Sync,
                                  [handler = std::forward<Handler>(handler)](QFuture<T> settled) mutable -> T {
                                      // Qt's own handling of the failure; the future is settled, so it runs at once.
                                      QFuture<T> handled = settled.onFailed(std::move(handler));
                                      if constexpr (std::is_void_v<T>)
                                          handled.waitForFinished();  // rethrows what the handler let through
                                      else
                                          return handled.result();
                                  }));
    }

    // For a future of a future: the inner one's outcome.
    auto unwrap() const
    {
        QFuture<T> outer = future_;  // QFuture::unwrap() is not const
        return handOver(outer.unwrap());
    }

    QFuture<T> future() const { return future_; }
    operator QFuture<T>() const { return future_; }  // NOLINT(google-explicit-constructor)

private:
    QFuture<T> future_;
};

}  // namespace virav
