#pragma once

#include "core/state/state.h"

#include <QTest>

#include <stdexcept>

namespace virav::test {

// The value of an asynchronous provider once it has settled. Listens meanwhile, so that an
// auto-dispose provider stays alive while it loads; throws the provider's name when it does not
// settle in time.
template <class T>
T settled(state::ProviderContainer& container, const state::ProviderOf<state::AsyncValue<T>>& provider,
          int timeoutMs = 5000)
{
    const state::Subscription listening = container.listen(provider, [](const state::AsyncValue<T>&) {});
    if (!QTest::qWaitFor([&] { return !container.read(provider).isLoading(); }, timeoutMs))
        throw std::runtime_error(provider.name().toStdString() + " did not settle");
    return container.read(provider).value();
}

}  // namespace virav::test
