#pragma once

#include "core/state/subscription.h"

#include <QObject>

namespace virav::state {

// Keeps a subscription for as long as its parent object lives: the parent's destruction ends it.
class SubscriptionHolder final : public QObject {
public:
    SubscriptionHolder(Subscription subscription, QObject* parent);

private:
    Subscription subscription_;
};

}  // namespace virav::state
