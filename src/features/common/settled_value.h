#pragma once

#include "core/state/async_value.h"
#include "core/state/provider_container.h"

#include <QFuture>
#include <QPromise>

#include <memory>

namespace virav {

// The value of an asynchronous state object once it has loaded, for an action that needs it
// before going on: at once when it is there already, otherwise when its load ends. A failed load
// fails the future. Meanwhile the wait keeps the state object alive as a listener would.
template <class T>
QFuture<T> settledValue(state::ProviderContainer& container, const state::ProviderOf<state::AsyncValue<T>>& provider)
{
    struct Wait {
        QPromise<T> promise;
        state::Subscription subscription;
        bool settled = false;
    };
    auto wait = std::make_shared<Wait>();
    wait->promise.start();
    QFuture<T> future = wait->promise.future();
    // The listener holds the wait and the wait holds the subscription: ending the subscription once
    // settled breaks that cycle.
    wait->subscription = container.listen(
        provider,
        [wait](const state::AsyncValue<T>& value) {
            if (wait->settled || value.isLoading())
                return;
            wait->settled = true;
            if (value.hasError())
                wait->promise.setException(value.error());
            else
                wait->promise.addResult(value.value());
            wait->promise.finish();
            wait->subscription.cancel();
        },
        true);
    if (wait->settled)
        wait->subscription.cancel();
    return future;
}

}  // namespace virav
