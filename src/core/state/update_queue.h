#pragma once

#include <deque>

namespace virav::state {

class ElementBase;

// What a change left to do: rebuilds of listened providers and notifications of listeners. Each
// element is queued once, in the order the change reached it, so listeners are called in a
// fixed order.
class UpdateQueue {
public:
    void addRebuild(ElementBase& element);
    void addNotification(ElementBase& element);
    // nullptr when there is none.
    ElementBase* takeRebuild();
    ElementBase* takeNotification();
    // The element is going away.
    void forget(const ElementBase& element);

private:
    std::deque<ElementBase*> rebuilds_;
    std::deque<ElementBase*> notifications_;
};

}  // namespace virav::state
