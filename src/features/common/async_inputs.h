#pragma once

#include "core/state/async_value.h"
#include "core/state/ref.h"

#include <QFuture>
#include <QPromise>

#include <exception>
#include <memory>
#include <type_traits>

namespace virav {

namespace detail {
template <class F>
struct FutureValue;
template <class T>
struct FutureValue<QFuture<T>> {
    using Type = T;
};
}  // namespace detail

// The future of a provider whose input is still loading: unfinished until the provider rebuilds,
// which it does when the input it watches settles, or goes away. Loading is what the screen
// should show meanwhile; a query run now would use a stale input and run again at once.
template <class T>
QFuture<T> untilRebuilt(state::Ref& ref)
{
    auto promise = std::make_shared<QPromise<T>>();
    promise->start();
    // The promise lives until the next build; its end then cancels a future nobody follows.
    ref.onDispose([promise] {});
    return promise->future();
}

// call(value) once the watched input has its value; the input's failure is this provider's.
template <class In, class Call>
auto withSettled(state::Ref& ref, const state::AsyncValue<In>& input, Call call)
    -> std::invoke_result_t<Call&, const In&>
{
    using T = typename detail::FutureValue<std::invoke_result_t<Call&, const In&>>::Type;
    if (input.isLoading())
        return untilRebuilt<T>(ref);
    if (input.hasError())
        std::rethrow_exception(input.error());
    return call(input.value());
}

// call() once the watched trigger has settled, whatever its outcome: for providers that recompute
// after another one has, without using its value.
template <class Trigger, class Call>
auto afterSettled(state::Ref& ref, const state::AsyncValue<Trigger>& trigger, Call call) -> std::invoke_result_t<Call&>
{
    using T = typename detail::FutureValue<std::invoke_result_t<Call&>>::Type;
    if (trigger.isLoading())
        return untilRebuilt<T>(ref);
    return call();
}

}  // namespace virav
