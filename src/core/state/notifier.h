#pragma once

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

    NotifierProviderElement(ProviderContainer& container, const ProviderKey& key, const DefinitionOf<NotifierProviderElement>& definition)
        : StateElement<State>(container, key, definition), factory_(definition.builder())
    {
    }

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
        if (!notifier_) {
            notifier_ = factory_();
            static_cast<Notifier<State>&>(*notifier_).element_ = this;
        }
        return *notifier_;
    }

    Builder factory_;
    std::unique_ptr<N> notifier_;
};

// read() gives the notifier's state, ProviderContainer::notifier() the notifier itself.
//
//     inline const NotifierProvider<CounterNotifier> counterProvider{"counterProvider"};
template <class N>
class NotifierProvider final : public ProviderHandle<NotifierProvider<N>, NotifierProviderElement<N>> {
    using Base = ProviderHandle<NotifierProvider<N>, NotifierProviderElement<N>>;

public:
    using NotifierType = N;
    using Base::Base;

    // The container makes the notifier with N's default constructor.
    explicit NotifierProvider(QAnyStringView name, Lifetime lifetime = Lifetime::KeepAlive)
        : Base(name, [] { return std::make_unique<N>(); }, lifetime)
    {
    }

    // Members of a notifier family get their argument in N's constructor.
    template <class Arg>
    static std::function<std::unique_ptr<N>(const Arg&)> familyFactory()
        requires std::constructible_from<N, const Arg&>
    {
        return [](const Arg& argument) { return std::make_unique<N>(argument); };
    }
};

}  // namespace virav::state
