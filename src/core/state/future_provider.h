#pragma once

#include "core/state/async_element.h"
#include "core/state/provider_base.h"
#include "core/state/ref.h"

#include <QFuture>

#include <functional>

namespace virav::state {

template <class T>
class FutureProviderElement final : public AsyncElement<T> {
public:
    using Builder = std::function<QFuture<T>(Ref&)>;

    FutureProviderElement(ProviderContainer& container, const ProviderKey& key,
                          const DefinitionOf<FutureProviderElement>& definition)
        : AsyncElement<T>(container, key, definition),
          builder_(definition.builder())
    {}

    bool build() override
    {
        QFuture<T> future;
        try {
            future = builder_(this->ref());
        } catch (...) {
            return this->fail(std::current_exception());
        }
        return this->track(std::move(future));
    }

private:
    Builder builder_;
};

// A value that arrives later: QFuture<T> build(Ref&). The state is an AsyncValue<T>; a builder
// that throws gives an error state.
//
//     inline const FutureProvider<QList<Account>> accountsProvider{"accountsProvider",
//         [](Ref& ref) { return ref.watch(accountRepositoryProvider)->all(); }};
template <class T>
class FutureProvider final : public ProviderHandle<FutureProvider<T>, FutureProviderElement<T>> {
public:
    using ProviderHandle<FutureProvider<T>, FutureProviderElement<T>>::ProviderHandle;

    // Data at once, without a loading state.
    Override overrideWithValue(T value) const
    {
        return this->overrideWith([value](Ref&) { return readyFuture(value); });
    }
};

}  // namespace virav::state
