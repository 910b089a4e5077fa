/*
 * Forwards each Ref call to the container or to the Ref's own element, so a builder reaches shared
 * state through its element.
 */
#include "core/state/ref.h"

#include "core/state/provider_container.h"

namespace virav::state {

Ref::Ref(ProviderContainer& container, ElementBase& element) : container_(container), element_(element)
{}

void Ref::onDispose(std::function<void()> callback)
{
    element_.addDisposeCallback(std::move(callback));
}

void Ref::watchTableNames(const QStringList& tables)
{
    element_.watchTables(tables);
}

void Ref::tablesChanged(const QSet<QString>& tables)
{
    container_.tablesChanged(tables);
}

void Ref::invalidateSelf()
{
    container_.invalidateElement(element_);
}

void Ref::invalidate(const ProviderBase& provider)
{
    container_.invalidate(provider);
}

ElementBase& Ref::watchElement(const ProviderBase& provider)
{
    // Passes this element as the dependent, so the container records the dependency for it.
    return container_.watchElement(element_, provider);
}

ElementBase& Ref::readElement(const ProviderBase& provider)
{
    return container_.readElement(provider);
}

}  // namespace virav::state
