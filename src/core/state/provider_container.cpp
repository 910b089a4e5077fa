#include "core/state/provider_container.h"

#include "core/state/exception_message.h"
#include "core/state/state_error.h"
#include "core/state/subscription_holder.h"

#include <QDebug>
#include <QScopedValueRollback>
#include <QThread>

#include <algorithm>

namespace virav::state {

ProviderContainer::ProviderContainer(std::vector<Override> overrides, QObject* parent) : QObject(parent)
{
    for (const Override& replacement : overrides) {
        if (replacement.coversFamily())
            familyOverrides_.insert_or_assign(replacement.key().origin(), replacement.factory());
        else
            providerOverrides_.insert_or_assign(replacement.key(), replacement.factory());
    }
}

ProviderContainer::~ProviderContainer()
{
    destroying_ = true;
    // Dependents go before what they watch, so their cleanup can still rely on it; among
    // independent states the oldest goes first.
    while (!elements_.empty()) {
        std::vector<ElementBase*> leaves;
        for (const auto& entry : elements_) {
            if (entry.second->dependents_.empty())
                leaves.push_back(entry.second.get());
        }
        if (leaves.empty())
            break;  // dependencies never form a loop; the map's own destruction is the fallback
        std::sort(leaves.begin(), leaves.end(),
                  [](const ElementBase* a, const ElementBase* b) { return a->serial_ < b->serial_; });
        for (ElementBase* leaf : leaves)
            dispose(*leaf);
    }
}

void ProviderContainer::invalidate(const ProviderBase& provider)
{
    if (const auto found = elements_.find(provider.key()); found != elements_.end())
        invalidateElement(*found->second);
}

bool ProviderContainer::exists(const ProviderBase& provider) const
{
    return elements_.find(provider.key()) != elements_.end();
}

// ---------------------------------------------------------------- reads

ElementBase& ProviderContainer::elementFor(const ProviderBase& provider)
{
    Q_ASSERT_X(QThread::currentThread() == thread(), "ProviderContainer", "state is only used on the UI thread");
    if (const auto found = elements_.find(provider.key()); found != elements_.end())
        return *found->second;
    std::unique_ptr<ElementBase> created = createElement(provider);
    created->serial_ = nextSerial_++;
    ElementBase& element = *created;
    elements_.emplace(provider.key(), std::move(created));
    // Read and never listened to: an auto-dispose state goes at the next turn of the event loop.
    scheduleDisposeCheck(element);
    return element;
}

std::unique_ptr<ElementBase> ProviderContainer::createElement(const ProviderBase& provider)
{
    const ProviderKey& key = provider.key();
    if (const auto found = providerOverrides_.find(key); found != providerOverrides_.end())
        return found->second(*this, key);
    if (key.argument()) {
        if (const auto found = familyOverrides_.find(key.origin()); found != familyOverrides_.end())
            return found->second(*this, key);
    }
    if (provider.definition().needsOverride())
        throw MissingOverrideError(provider.name());
    return provider.definition().createElement(*this, key);
}

ElementBase& ProviderContainer::readElement(const ProviderBase& provider)
{
    ElementBase& element = elementFor(provider);
    ensureFresh(element);
    flush();
    // A listener called by the flush may have invalidated it again.
    ensureFresh(element);
    return element;
}

ElementBase& ProviderContainer::watchElement(ElementBase& dependent, const ProviderBase& provider)
{
    ElementBase& dependency = elementFor(provider);
    ensureFresh(dependency);
    // Linked only once the dependency is up to date, so its rebuild does not mark the dependent
    // that is reading it right now as stale.
    dependent.link(dependency);
    flush();
    return dependency;
}

// ---------------------------------------------------------------- changes

void ProviderContainer::invalidateElement(ElementBase& element)
{
    if (buildStack_.contains(element)) {
        element.staleAfterBuild_ = true;
        return;
    }
    markStale(element);
    flush();
}

void ProviderContainer::invalidateFamily(const void* familyOrigin)
{
    std::vector<ElementBase*> members;
    for (const auto& entry : elements_) {
        if (entry.first.origin() == familyOrigin)
            members.push_back(entry.second.get());
    }
    invalidateAll(std::move(members));
}

void ProviderContainer::tablesChanged(const QSet<QString>& tables)
{
    Q_ASSERT_X(QThread::currentThread() == thread(), "ProviderContainer", "state is only used on the UI thread");
    std::vector<ElementBase*> watching;
    for (const auto& entry : elements_) {
        if (entry.second->watchesAnyOf(tables))
            watching.push_back(entry.second.get());
    }
    invalidateAll(std::move(watching));
}

// All of them stale first, then one flush: a state that watches several of them still rebuilds once.
void ProviderContainer::invalidateAll(std::vector<ElementBase*> elements)
{
    std::sort(elements.begin(), elements.end(),
              [](const ElementBase* a, const ElementBase* b) { return a->serial_ < b->serial_; });
    for (ElementBase* element : elements) {
        if (buildStack_.contains(*element))
            element->staleAfterBuild_ = true;
        else
            markStale(*element);
    }
    flush();
}

void ProviderContainer::onElementChanged(ElementBase& element)
{
    Q_ASSERT_X(QThread::currentThread() == thread(), "ProviderContainer", "state is only used on the UI thread");
    propagateChange(element);
    flush();
}

// ---------------------------------------------------------------- listeners

quint64 ProviderContainer::registerListener(const ElementBase& element)
{
    const quint64 id = nextListenerId_++;
    listenerOwners_.emplace(id, element.key());
    return id;
}

void ProviderContainer::removeListener(quint64 listenerId)
{
    const auto owner = listenerOwners_.find(listenerId);
    if (owner == listenerOwners_.end())
        return;
    const auto found = elements_.find(owner->second);
    listenerOwners_.erase(owner);
    if (found == elements_.end())
        return;
    ElementBase& element = *found->second;
    element.removeListener(listenerId);
    if (!element.hasListeners())
        scheduleDisposeCheck(element);
}

void ProviderContainer::keepWhileAlive(Subscription subscription, QObject* context)
{
    // Owned by context: destroyed, and so unsubscribed, with it.
    new SubscriptionHolder(std::move(subscription), context);
}

// ---------------------------------------------------------------- the graph
//
// A change marks the direct dependents Stale (their cleanup runs at once) and everything further
// down MaybeStale. A MaybeStale element first brings what it watches up to date, in the order it
// watched them, and rebuilds only if one of them really changed; so a diamond rebuilds once and a
// rebuild that yields an equal value stops there.

void ProviderContainer::ensureFresh(ElementBase& element)
{
    if (buildStack_.contains(element))
        throw CircularDependencyError(buildStack_.cycleThrough(element));
    if (element.freshness_ == Freshness::Fresh)
        return;
    if (element.freshness_ == Freshness::MaybeStale) {
        const std::vector<ElementBase*> dependencies = element.dependencies_;
        for (ElementBase* dependency : dependencies) {
            ensureFresh(*dependency);
            if (element.freshness_ != Freshness::MaybeStale)
                break;
        }
        if (element.freshness_ == Freshness::MaybeStale)
            element.freshness_ = Freshness::Fresh;
        if (element.freshness_ == Freshness::Fresh)
            return;
    }
    rebuild(element);
}

void ProviderContainer::rebuild(ElementBase& element)
{
    const std::vector<ElementBase*> previous = element.unlinkDependencies();
    bool changed = false;
    {
        const BuildStack::Frame frame(buildStack_, element);
        changed = element.build();
    }
    element.freshness_ = Freshness::Fresh;
    if (const std::exception_ptr error = element.buildError(); error && buildStack_.isEmpty() && element.hasListeners())
        qWarning().noquote() << element.name() << "failed to build:" << exceptionMessage(error);
    for (ElementBase* dependency : previous) {
        if (std::find(element.dependencies_.begin(), element.dependencies_.end(), dependency) ==
            element.dependencies_.end())
            scheduleDisposeCheck(*dependency);
    }
    if (changed)
        propagateChange(element);
    if (std::exchange(element.staleAfterBuild_, false))
        markStale(element);
}

void ProviderContainer::markStale(ElementBase& element)
{
    if (buildStack_.contains(element)) {
        element.staleAfterBuild_ = true;
        return;
    }
    if (element.freshness_ == Freshness::Stale || element.freshness_ == Freshness::Unbuilt)
        return;
    element.freshness_ = Freshness::Stale;
    element.tearDown();
    if (element.hasListeners())
        updates_.addRebuild(element);
    const std::vector<ElementBase*> dependents = element.dependents_;
    for (ElementBase* dependent : dependents)
        markMaybeStale(*dependent);
}

void ProviderContainer::markMaybeStale(ElementBase& element)
{
    if (buildStack_.contains(element)) {
        element.staleAfterBuild_ = true;
        return;
    }
    if (element.freshness_ != Freshness::Fresh)
        return;
    element.freshness_ = Freshness::MaybeStale;
    if (element.hasListeners())
        updates_.addRebuild(element);
    const std::vector<ElementBase*> dependents = element.dependents_;
    for (ElementBase* dependent : dependents)
        markMaybeStale(*dependent);
}

void ProviderContainer::propagateChange(ElementBase& element)
{
    const std::vector<ElementBase*> dependents = element.dependents_;
    for (ElementBase* dependent : dependents)
        markStale(*dependent);
    if (element.hasPendingNotification())
        updates_.addNotification(element);
}

void ProviderContainer::flush()
{
    // Listeners run only between builds, and one flush at a time: changes they make join the
    // queue of the flush in progress.
    if (flushing_ || destroying_ || !buildStack_.isEmpty())
        return;
    const QScopedValueRollback<bool> guard(flushing_, true);
    for (;;) {
        if (ElementBase* element = updates_.takeRebuild()) {
            if (element->hasListeners())
                ensureFresh(*element);
        } else if (ElementBase* notified = updates_.takeNotification()) {
            notified->deliverNotification();
        } else {
            break;
        }
    }
    if (std::exchange(disposeCheckDeferred_, false))
        postDisposeCheck();
}

// ---------------------------------------------------------------- auto-dispose

void ProviderContainer::scheduleDisposeCheck(const ElementBase& element)
{
    if (!element.isAutoDispose() || destroying_)
        return;
    disposeCandidates_.push_back(element.key());
    postDisposeCheck();
}

void ProviderContainer::postDisposeCheck()
{
    // Deferred to the event loop so that "read, then listen" in one turn keeps the state.
    if (std::exchange(disposeCheckPosted_, true))
        return;
    QMetaObject::invokeMethod(
        this, [this] { processDisposeChecks(); }, Qt::QueuedConnection);
}

void ProviderContainer::processDisposeChecks()
{
    disposeCheckPosted_ = false;
    if (flushing_ || !buildStack_.isEmpty()) {
        // A nested event loop inside a listener or a build: elements are in use up the stack.
        disposeCheckDeferred_ = true;
        return;
    }
    while (!disposeCandidates_.empty()) {
        const ProviderKey key = disposeCandidates_.front();
        disposeCandidates_.pop_front();
        const auto found = elements_.find(key);
        if (found == elements_.end())
            continue;
        ElementBase& element = *found->second;
        if (element.isAutoDispose() && !element.hasListeners() && element.dependents_.empty())
            dispose(element);
    }
    flush();
}

void ProviderContainer::dispose(ElementBase& element)
{
    element.tearDown();
    // What it watched may now be unused in turn.
    for (ElementBase* dependency : element.unlinkDependencies())
        scheduleDisposeCheck(*dependency);
    updates_.forget(element);
    const ProviderKey key = element.key();
    elements_.erase(key);
}

}  // namespace virav::state
