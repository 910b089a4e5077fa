#pragma once

#include "core/state/async_element.h"
#include "core/state/async_value.h"
#include "core/state/notifier_provider_handle.h"
#include "core/state/provider_base.h"
#include "core/state/ref.h"

#include <QFuture>
#include <QtGlobal>

#include <concepts>
#include <functional>
#include <memory>

namespace virav::state {

template <class N>
class AsyncNotifierProviderElement;

// Asynchronous state with methods that change it. build() returns the future of the initial
// value; methods set the state directly, or hand over a future with setStateFrom().
template <class T>
class AsyncNotifier {
public:
    using Value = T;
    using State = AsyncValue<T>;

    AsyncNotifier() = default;
    virtual ~AsyncNotifier() = default;
    AsyncNotifier(const AsyncNotifier&) = delete;
    AsyncNotifier& operator=(const AsyncNotifier&) = delete;

    virtual QFuture<T> build() = 0;

protected:
    Ref& ref() const { return element().ref(); }
    const AsyncValue<T>& state() const { return element().state(); }
    // Drops the result of a load still running: the state set here wins.
    void setState(AsyncValue<T> next) { element().replaceAsyncState(std::move(next)); }
    // Loading (the latest data stays) until the future finishes, then its data or error. Replaces
    // a load still running.
    void setStateFrom(QFuture<T> future) { element().follow(std::move(future)); }

private:
    template <class N>
    friend class AsyncNotifierProviderElement;

    AsyncElement<T>& element() const
    {
        Q_ASSERT_X(element_, "AsyncNotifier", "a notifier is made by its provider, not by hand");
        return *element_;
    }

    AsyncElement<T>* element_ = nullptr;
};

template <class N>
class AsyncNotifierProviderElement final : public AsyncElement<typename N::Value> {
    using Value = typename N::Value;
    static_assert(std::derived_from<N, AsyncNotifier<Value>>, "N must derive from AsyncNotifier<T>");

public:
    using Builder = std::function<std::unique_ptr<N>()>;

    AsyncNotifierProviderElement(ProviderContainer& container, const ProviderKey& key,
                                 const DefinitionOf<AsyncNotifierProviderElement>& definition)
        : AsyncElement<Value>(container, key, definition),
          notifier_(definition.builder())
    {}

    N& notifier() { return ensureNotifier(); }

    bool build() override
    {
        QFuture<Value> future;
        try {
            future = ensureNotifier().build();
        } catch (...) {
            return this->fail(std::current_exception());
        }
        return this->track(std::move(future));
    }

private:
    N& ensureNotifier()
    {
        return notifier_.get([this](N& made) { static_cast<AsyncNotifier<Value>&>(made).element_ = this; });
    }

    LazyNotifier<N> notifier_;
};

// read() gives the AsyncValue, ProviderContainer::notifier() the notifier itself.
//
//     inline const AsyncNotifierProvider<AccountListNotifier> accountListProvider{"accountListProvider"};
template <class N>
class AsyncNotifierProvider final
    : public NotifierProviderHandle<AsyncNotifierProvider<N>, N, AsyncNotifierProviderElement<N>> {
public:
    using NotifierProviderHandle<AsyncNotifierProvider<N>, N, AsyncNotifierProviderElement<N>>::NotifierProviderHandle;
};

}  // namespace virav::state
