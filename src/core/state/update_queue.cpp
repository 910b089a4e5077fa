/*
 * Keeps two first-in, first-out queues of element pointers, one for rebuilds and one for
 * notifications. Adding an element skips it when it is already waiting, taking pops the front or
 * gives null, and forget drops the element from both queues.
 */
#include "core/state/update_queue.h"

#include <algorithm>

namespace virav::state {

namespace {
void addOnce(std::deque<ElementBase*>& queue, ElementBase& element)
{
    // A linear search, so an element that is already queued keeps its earlier place.
    if (std::find(queue.begin(), queue.end(), &element) == queue.end())
        queue.push_back(&element);
}

ElementBase* takeFirst(std::deque<ElementBase*>& queue)
{
    if (queue.empty())
        return nullptr;
    ElementBase* first = queue.front();
    queue.pop_front();
    return first;
}
}  // namespace

void UpdateQueue::addRebuild(ElementBase& element)
{
    addOnce(rebuilds_, element);
}

void UpdateQueue::addNotification(ElementBase& element)
{
    addOnce(notifications_, element);
}

ElementBase* UpdateQueue::takeRebuild()
{
    return takeFirst(rebuilds_);
}

ElementBase* UpdateQueue::takeNotification()
{
    return takeFirst(notifications_);
}

void UpdateQueue::forget(const ElementBase& element)
{
    std::erase(rebuilds_, &element);
    std::erase(notifications_, &element);
}

}  // namespace virav::state
