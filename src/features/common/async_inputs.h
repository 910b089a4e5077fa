#pragma once

#include "core/state/async_value.h"
#include "core/state/hand_over.h"
#include "core/state/ref.h"

#include <QFuture>
#include <QObject>
#include <QPromise>
#include <QTimer>

#include <exception>
#include <memory>
#include <type_traits>

namespace virav {

// An object that lives for this build of the provider, for the hand-overs of its steps (a
// database job finishes on the database's thread). It goes, and what it has not yet received is
// cancelled, when the provider is built again or goes away.
inline QObject* buildContext(state::Ref& ref)
{
    auto context = std::make_shared<QObject>();
    ref.onDispose([context] {});
    return context.get();
}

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

// The future of call(), which is called at the next turn of the event loop rather than now: the
// database reads that the same change starts in other providers, rebuilt later in this turn, are
// submitted first. For a long read (totals over every match) that should not hold up a short one
// someone waits for (the page of the same keystroke). Nothing is called when the provider rebuilds
// or goes away before then.
template <class Call>
auto onNextTurn(state::Ref& ref, Call call) -> std::invoke_result_t<Call&>
{
    using T = typename detail::FutureValue<std::invoke_result_t<Call&>>::Type;
    auto promise = std::make_shared<QPromise<T>>();
    promise->start();
    // Its end, at the next build or at disposal, cancels the call not yet made.
    QObject* const context = buildContext(ref);
    QTimer::singleShot(0, context, [promise, context, call = std::move(call)]() mutable {
        // The read finishes on the database's thread: its outcome is handed over here. A read
        // cancelled without a result, or a provider gone meanwhile, cancels this future too.
        handOver(call()).then(context, [promise](QFuture<T> done) {
            try {
                promise->addResult(done.result());
            } catch (...) {
                promise->setException(std::current_exception());
            }
            promise->finish();
        });
    });
    return promise->future();
}

}  // namespace virav
