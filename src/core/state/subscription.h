#pragma once

#include <QPointer>
#include <QtGlobal>

namespace virav::state {

class ProviderContainer;

// A listener registered with ProviderContainer::listen. Destroying it (or cancel()) removes the
// listener; a widget keeps it as a member so it never hears of changes after it is gone.
// Outliving the container is harmless.
class Subscription {
public:
    Subscription() = default;
    ~Subscription();
    Subscription(Subscription&& other) noexcept;
    Subscription& operator=(Subscription&& other) noexcept;
    Subscription(const Subscription&) = delete;
    Subscription& operator=(const Subscription&) = delete;

    void cancel();
    bool isActive() const;

private:
    friend class ProviderContainer;
    Subscription(ProviderContainer& container, quint64 listenerId);

    QPointer<ProviderContainer> container_;
    quint64 listenerId_ = 0;
};

}  // namespace virav::state
