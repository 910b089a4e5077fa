/*
 * Keeps a list of the threads that hold a turn, each with how deeply its turns nest, behind one
 * mutex, and wakes waiting threads through one condition variable. Turn enters with depth 1 and
 * leaves one level. Aside leaves the thread's whole depth at once and enters that depth again when
 * it ends. enter waits only when the calling thread holds nothing yet, so a nested turn never
 * blocks. Every full leave and every change of setReadingBehind notifies the waiters, so they
 * check allowed() again.
 */
#include "data/xlsx_reader/core_share.h"

#include <algorithm>

namespace virav {

CoreShare::CoreShare(int cores, std::chrono::milliseconds longestWait)
    : cores_(std::max(cores, 1)),
      longestWait_(longestWait)
{}

CoreShare::Turn::Turn(CoreShare* share) : share_(share)
{
    if (share_)
        share_->enter(1);
}

CoreShare::Turn::~Turn()
{
    if (share_)
        share_->leave(false);
}

CoreShare::Aside::Aside(CoreShare* share) : share_(share)
{
    if (share_)
        depth_ = share_->leave(true);
}

CoreShare::Aside::~Aside()
{
    // depth_ stays 0 when there was no share or the thread held no turn, so share_ is used here
    // only when it was non-null and something was given up.
    if (depth_ > 0)
        share_->enter(depth_);
}

void CoreShare::setReadingBehind(bool behind)
{
    {
        const std::lock_guard lock(mutex_);
        if (readingBehind_ == behind)
            return;
        readingBehind_ = behind;
    }
    changed_.notify_all();
}

int CoreShare::running() const
{
    const std::lock_guard lock(mutex_);
    return int(holders_.size());
}

int CoreShare::allowed() const
{
    // Read only under mutex_, from enter's wait predicate. With 4 cores this allows 3 turns while
    // reading is ahead and 4 once it is behind; with 1 core it allows 1 either way.
    return readingBehind_ ? cores_ : std::max(cores_ - 1, 1);
}

std::vector<CoreShare::Holder>::iterator CoreShare::holderOfThisThread()
{
    const std::thread::id self = std::this_thread::get_id();
    return std::find_if(holders_.begin(), holders_.end(),
                        [self](const Holder& holder) { return holder.first == self; });
}

void CoreShare::enter(int depth)
{
    std::unique_lock lock(mutex_);
    if (const auto held = holderOfThisThread(); held != holders_.end()) {
        held->second += depth;
        return;
    }
    // wait_for returns after longestWait_ even when the predicate is still false, so a thread may
    // join holders_ past allowed().
    changed_.wait_for(lock, longestWait_, [this] { return int(holders_.size()) < allowed(); });
    holders_.emplace_back(std::this_thread::get_id(), depth);
}

int CoreShare::leave(bool whole)
{
    int depth = 0;
    {
        const std::lock_guard lock(mutex_);
        const auto held = holderOfThisThread();
        if (held == holders_.end())
            return 0;
        depth = held->second;
        if (!whole && --held->second > 0)
            return depth;
        holders_.erase(held);
    }
    changed_.notify_all();
    return depth;
}

}  // namespace virav
