#pragma once

#include "core/state/notifier_provider_handle.h"
#include "core/state/provider_base.h"
#include "core/state/ref.h"
#include "core/state/state_element.h"

#include <QtGlobal>

#include <concepts>
#include <functional>
#include <memory>

namespace virav::state {

template <class N>
class NotifierProviderElement;

// State with methods that change it. Derive, return the initial state from build() and call
// setState() from the methods. build() runs again (on the same object) whenever a provider it
// watched changes; the object lives as long as the provider's state.
template <class T>
class Notifier {
public:
    using State = T;

    Notifier() = default;
    virtual ~Notifier() = default;
    Notifier(const Notifier&) = delete;
    Notifier& operator=(const Notifier&) = delete;

    virtual T build() = 0;

protected:
    Ref& ref() const { return element().ref(); }
    const T& state() const { return element().state(); }
    // Dependents rebuild and listeners are told, unless next equals the current state.
    void setState(T next) { element().replaceState(std::move(next)); }

private:
    template <class N>
    friend class NotifierProviderElement;

    StateElement<T>& element() const
    {
        Q_ASSERT_X(element_, "Notifier", "a notifier is made by its provider, not by hand");
        return *element_;
    }

    StateElement<T>* element_ = nullptr;
};

template <class N>
class NotifierProviderElement final : public StateElement<typename N::State> {
    static_assert(std::derived_from<N, Notifier<typename N::State>>, "N must derive from Notifier<T>");

public:
    using State = typename N::State;
    using Builder = std::function<std::unique_ptr<N>()>;

    NotifierProviderElement(ProviderContainer& container, const ProviderKey& key,
                            const DefinitionOf<NotifierProviderElement>& definition)
        : StateElement<State>(container, key, definition),
          notifier_(definition.builder())
    {}

    N& notifier() { return ensureNotifier(); }

    bool build() override
    {
        try {
            return this->assign(ensureNotifier().build());
        } catch (...) {
            return this->assignError(std::current_exception());
        }
    }

private:
    N& ensureNotifier()
    {
        return notifier_.get([this](N& made) { static_cast<Notifier<State>&>(made).element_ = this; });
    }

    LazyNotifier<N> notifier_;
};

// read() gives the notifier's state, ProviderContainer::notifier() the notifier itself.
//
//     inline const NotifierProvider<CounterNotifier> counterProvider{"counterProvider"};
template <class N>
class NotifierProvider final : public NotifierProviderHandle<NotifierProvider<N>, N, NotifierProviderElement<N>> {
public:
    using NotifierProviderHandle<NotifierProvider<N>, N, NotifierProviderElement<N>>::NotifierProviderHandle;
};

}  // namespace virav::state
