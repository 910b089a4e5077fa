#pragma once

#include "core/state/async_value.h"

#include <QFuture>
#include <QFutureInterface>

#include <memory>
#include <type_traits>
#include <utility>

namespace virav::state {

// A future that stays unfinished: the state of a provider that returns it loads (keeping its
// latest data) until the provider is built again.
template <class T>
QFuture<T> pendingFuture()
{
    QFutureInterface<T> pending;
    pending.reportStarted();
    return pending.future();
}

// For a future provider whose value is made from another's, when making it takes long enough to
// block the window: f(data) run on the thread pool over the input's latest data, shared and not
// copied. The provider loads while the input loads (keeping its own latest data), and fails with
// the input's error. The provider must watch input, so that it is built again when input settles.
template <class T, class F>
auto mapOnThreadPool(const AsyncValue<T>& input, F f) -> QFuture<std::invoke_result_t<F&, const T&>>
{
    using U = std::invoke_result_t<F&, const T&>;
    if (input.hasError() && !input.isLoading())
        return QtFuture::makeExceptionalFuture<U>(input.error());
    if (input.isLoading() || !input.hasValue())
        return pendingFuture<U>();
    return QtFuture::makeReadyFuture().then(
        QtFuture::Launch::Async, [data = input.sharedValue(), f = std::move(f)]() mutable { return f(*data); });
}

}  // namespace virav::state
