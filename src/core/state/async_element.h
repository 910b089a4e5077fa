#pragma once

#include "core/state/async_value.h"
#include "core/state/state_element.h"
#include "core/state/state_error.h"

#include <QFuture>
#include <QFutureWatcher>
#include <QObject>
#include <QPromise>

#include <memory>
#include <type_traits>

namespace virav::state {

namespace detail {
// A watcher may be dropped from inside its own finished signal: disconnect it now, delete it later.
struct DisconnectAndDeleteLater {
    void operator()(QObject* object) const
    {
        object->disconnect();
        object->deleteLater();
    }
};
}  // namespace detail

// A future that has already finished with value.
template <class T>
QFuture<T> readyFuture(T value)
{
    QPromise<T> promise;
    promise.start();
    promise.addResult(std::move(value));
    promise.finish();
    return promise.future();
}

// An element whose state is an AsyncValue<T> that follows one future at a time. Only the latest
// future counts: the result of one that was replaced, or that finishes after the state was
// invalidated or disposed, is dropped.
template <class T>
class AsyncElement : public StateElement<AsyncValue<T>> {
    static_assert(std::is_copy_constructible_v<T>, "the latest value is kept while reloading, so it must be copyable");

public:
    using StateElement<AsyncValue<T>>::StateElement;

    // State set by hand wins over a load still running.
    void replaceAsyncState(AsyncValue<T> next)
    {
        watcher_.reset();
        this->replaceState(std::move(next));
    }

    void follow(QFuture<T> future)
    {
        if (track(std::move(future)))
            this->announceChange();
    }

protected:
    // Loading (keeping the latest data) until the future finishes; data or error at once if it
    // already has. Returns whether the state changed.
    bool track(QFuture<T> future)
    {
        watcher_.reset();
        if (future.isFinished())
            return this->assign(settled(future));
        watcher_.reset(new QFutureWatcher<T>);
        QObject::connect(watcher_.get(), &QFutureWatcherBase::finished, watcher_.get(), [this] { onFinished(); });
        watcher_->setFuture(future);
        return this->assign(current().reloading());
    }

    bool fail(std::exception_ptr error)
    {
        watcher_.reset();
        return this->assign(current().failed(std::move(error)));
    }

    void endBuild() override { watcher_.reset(); }

private:
    AsyncValue<T> current() const
    {
        const auto& stored = this->storedState();
        return stored ? *stored : AsyncValue<T>::loading();
    }

    AsyncValue<T> settled(QFuture<T>& future) const
    {
        try {
            future.waitForFinished();  // rethrows what the job threw
            if (future.isCanceled() || future.resultCount() == 0)
                throw StateError(QStringLiteral("%1 was cancelled").arg(this->name()));
            // Moved, not copied: this element is the future's one reader, and a list of tens of
            // thousands of rows would otherwise be copied on the window's thread.
            return AsyncValue<T>::data(future.isValid() ? future.takeResult() : future.result());
        } catch (...) {
            return current().failed(std::current_exception());
        }
    }

    void onFinished()
    {
        QFuture<T> future = watcher_->future();
        watcher_.reset();
        if (this->assign(settled(future)))
            this->announceChange();
    }

    std::unique_ptr<QFutureWatcher<T>, detail::DisconnectAndDeleteLater> watcher_;
};

}  // namespace virav::state
