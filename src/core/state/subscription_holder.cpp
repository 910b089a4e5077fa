/*
 * Moves the subscription into a QObject child of `parent`, so deleting the parent also destroys
 * the holder and the subscription it owns.
 */
#include "core/state/subscription_holder.h"

namespace virav::state {

SubscriptionHolder::SubscriptionHolder(Subscription subscription, QObject* parent)
    : QObject(parent),
      subscription_(std::move(subscription))
{}

}  // namespace virav::state
