#pragma once

#include "core/state/build_stack.h"
#include "core/state/override.h"
#include "core/state/provider_base.h"
#include "core/state/provider_key.h"
#include "core/state/state_element.h"
#include "core/state/subscription.h"
#include "core/state/update_queue.h"

#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>

#include <concepts>
#include <deque>
#include <memory>
#include <optional>
#include <unordered_map>
#include <vector>

namespace virav::state {

template <class P, class Arg>
class Family;

// A listener callback for a state of type S: (next) or (previous, next).
template <class F, class S>
concept ListenerFor = std::invocable<F&, const S&> || std::invocable < F&,
        const std::optional<S>
&, const S& > ;

namespace detail {
template <class S, class F>
void invokeListener(F& callback, const std::optional<S>& previous, const S& next)
{
    if constexpr (std::invocable<F&, const std::optional<S>&, const S&>)
        callback(previous, next);
    else
        callback(next);
}
}  // namespace detail

// The one place of shared application state. Holds the state of every provider read through it,
// rebuilds what depends on a change and tells listeners. UI thread only.
//
// Dependents of a change rebuild at once when something listens to them, otherwise at their next
// read. Listeners are called after the state has settled, in the order the change reached them.
class ProviderContainer final : public QObject {
    Q_OBJECT

public:
    explicit ProviderContainer(std::vector<Override> overrides = {}, QObject* parent = nullptr);
    ~ProviderContainer() override;

    // The current state, built on first read. The reference stays valid until the state changes or
    // is disposed: copy what you keep. Rethrows the error of a synchronous provider whose build failed.
    template <class S>
    const S& read(const ProviderOf<S>& provider)
    {
        return static_cast<StateElement<S>&>(readElement(provider)).state();
    }

    // The notifier of a (async) notifier provider, built on first use.
    template <class P>
    typename P::NotifierType& notifier(const P& provider)
    {
        return static_cast<typename P::ElementType&>(readElement(provider)).notifier();
    }

    // Calls callback(next) or callback(previous, next) whenever the state changes, until the
    // returned subscription goes. With fireImmediately, also now, with no previous state.
    template <class S, ListenerFor<S> F>
    [[nodiscard]] Subscription listen(const ProviderOf<S>& provider, F callback, bool fireImmediately = false)
    {
        auto& element = static_cast<StateElement<S>&>(elementFor(provider));
        ensureFresh(element);
        const quint64 id = registerListener(element);
        element.addListener(id,
                            [listener = std::move(callback)](const std::optional<S>& previous, const S& next) mutable {
                                detail::invokeListener<S>(listener, previous, next);
                            });
        Subscription subscription(*this, id);
        if (fireImmediately)
            element.notifyListener(id);
        flush();
        return subscription;
    }

    // The same, for as long as context lives: the callback is never called once it is gone.
    template <class S, ListenerFor<S> F>
    void listen(const ProviderOf<S>& provider, QObject* context, F callback, bool fireImmediately = false)
    {
        Q_ASSERT(context);
        // The holder below ends the subscription with context; the check also covers changes made
        // while context is being destroyed, after its derived destructors ran.
        auto guarded = [alive = QPointer<QObject>(context),
                        listener = std::move(callback)](const std::optional<S>& previous, const S& next) mutable {
            if (alive)
                detail::invokeListener<S>(listener, previous, next);
        };
        keepWhileAlive(listen(provider, std::move(guarded), fireImmediately), context);
    }

    // Forces a rebuild: at once if something listens to the provider, otherwise at its next read.
    // Its dispose callbacks run now. A provider never read is left alone.
    void invalidate(const ProviderBase& provider);
    // Every member of the family that has state.
    template <class P, class Arg>
    void invalidate(const Family<P, Arg>& family)
    {
        invalidateFamily(family.origin());
    }

    // Every state whose last build watched one of these tables (Ref::watchTables) rebuilds, each
    // once however many of its tables changed: the database calls this after each committed job.
    void tablesChanged(const QSet<QString>& tables);

    template <class S>
    const S& refresh(const ProviderOf<S>& provider)
    {
        invalidate(provider);
        return read(provider);
    }

    // Whether the container holds state for the provider (it was read and not disposed).
    bool exists(const ProviderBase& provider) const;

private:
    friend class ElementBase;
    friend class Ref;
    friend class Subscription;
    using Freshness = ElementBase::Freshness;

    ElementBase& elementFor(const ProviderBase& provider);
    std::unique_ptr<ElementBase> createElement(const ProviderBase& provider);
    ElementBase& readElement(const ProviderBase& provider);
    ElementBase& watchElement(ElementBase& dependent, const ProviderBase& provider);
    void invalidateElement(ElementBase& element);
    void invalidateFamily(const void* familyOrigin);
    void invalidateAll(std::vector<ElementBase*> elements);
    void onElementChanged(ElementBase& element);

    quint64 registerListener(const ElementBase& element);
    void removeListener(quint64 listenerId);
    void keepWhileAlive(Subscription subscription, QObject* context);

    void ensureFresh(ElementBase& element);
    void rebuild(ElementBase& element);
    void markStale(ElementBase& element);
    void markMaybeStale(ElementBase& element);
    void propagateChange(ElementBase& element);
    void flush();

    void scheduleDisposeCheck(const ElementBase& element);
    void postDisposeCheck();
    void processDisposeChecks();
    void dispose(ElementBase& element);

    std::unordered_map<ProviderKey, Override::ElementFactory, ProviderKeyHash> providerOverrides_;
    std::unordered_map<const void*, Override::ElementFactory> familyOverrides_;
    std::unordered_map<ProviderKey, std::unique_ptr<ElementBase>, ProviderKeyHash> elements_;
    std::unordered_map<quint64, ProviderKey> listenerOwners_;
    BuildStack buildStack_;
    UpdateQueue updates_;
    std::deque<ProviderKey> disposeCandidates_;
    quint64 nextSerial_ = 1;
    quint64 nextListenerId_ = 1;
    bool flushing_ = false;
    bool disposeCheckPosted_ = false;
    bool disposeCheckDeferred_ = false;
    bool destroying_ = false;
};

}  // namespace virav::state
