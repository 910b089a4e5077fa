#pragma once

#include "core/state/provider_base.h"
#include "core/state/ref.h"
#include "core/state/state_element.h"

#include <concepts>
#include <functional>

namespace virav::state {

template <class T>
class ProviderElement final : public StateElement<T> {
public:
    using Builder = std::function<T(Ref&)>;

    ProviderElement(ProviderContainer& container, const ProviderKey& key,
                    const DefinitionOf<ProviderElement>& definition)
        : StateElement<T>(container, key, definition),
          builder_(definition.builder())
    {}

    bool build() override
    {
        try {
            return this->assign(builder_(this->ref()));
        } catch (...) {
            return this->assignError(std::current_exception());
        }
    }

private:
    Builder builder_;
};

// A value computed from other state: T build(Ref&). T may be move-only or lack ==; without ==
// every rebuild counts as a change.
//
//     inline const Provider<int> answerProvider{"answerProvider", [](Ref&) { return 42; }};
template <class T>
class Provider final : public ProviderHandle<Provider<T>, ProviderElement<T>> {
public:
    using ProviderHandle<Provider<T>, ProviderElement<T>>::ProviderHandle;

    Override overrideWithValue(T value) const requires std::copy_constructible<T>
    {
        return this->overrideWith([value](Ref&) { return value; });
    }
};

}  // namespace virav::state
