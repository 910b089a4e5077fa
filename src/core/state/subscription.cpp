/*
 * Ties a listener id to its container and removes that listener when the subscription is
 * cancelled, reassigned or destroyed.
 */
#include "core/state/subscription.h"

#include "core/state/provider_container.h"

#include <utility>

namespace virav::state {

Subscription::Subscription(ProviderContainer& container, quint64 listenerId)
    : container_(&container),
      listenerId_(listenerId)
{}

Subscription::~Subscription()
{
    cancel();
}

Subscription::Subscription(Subscription&& other) noexcept
    : container_(std::exchange(other.container_, nullptr)),
      listenerId_(std::exchange(other.listenerId_, 0))
{}

Subscription& Subscription::operator=(Subscription&& other) noexcept
{
    if (this != &other) {
        // Drops the listener held so far before taking over the other one, which is left inactive.
        cancel();
        container_ = std::exchange(other.container_, nullptr);
        listenerId_ = std::exchange(other.listenerId_, 0);
    }
    return *this;
}

void Subscription::cancel()
{
    // The QPointer is null once the container is gone, so nothing is removed then; exchange makes
    // repeated cancels do nothing.
    if (ProviderContainer* container = std::exchange(container_, nullptr))
        container->removeListener(listenerId_);
    listenerId_ = 0;
}

bool Subscription::isActive() const
{
    return !container_.isNull();
}

}  // namespace virav::state
