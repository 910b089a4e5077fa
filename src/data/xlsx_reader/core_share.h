#pragma once

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

namespace virav {

// Shares the machine's cores between the threads that read a file and the one thread they feed
// (the inserts of an import). Left alone, the scheduler gives every runnable thread an equal slice:
// on two cores, three reading threads computing at once leave the consumer two thirds of a core,
// though it is the slowest stage and reading has time to spare. So while reading is ahead of the
// consumer (as it is at first), at most cores - 1 turns run at once (one at the least); once reading
// falls behind and the consumer waits for it, reading is the slowest stage and may use every core.
//
// A reading thread marks each stretch of computing with a Turn and steps Aside for anything that may
// wait on another thread, such as handing on what it made. A turn that has waited the longest wait
// starts anyway, so a wait left inside a turn slows the others down but never stops them.
class CoreShare {
public:
    static constexpr std::chrono::milliseconds kLongestWait{50};

    // cores below 1 count as 1.
    explicit CoreShare(int cores, std::chrono::milliseconds longestWait = kLongestWait);
    CoreShare(const CoreShare&) = delete;
    CoreShare& operator=(const CoreShare&) = delete;

    // Computing by the calling thread. Turns of one thread inside each other count once; without a
    // share, a turn does nothing.
    class Turn {
    public:
        explicit Turn(CoreShare* share);
        ~Turn();
        Turn(const Turn&) = delete;
        Turn& operator=(const Turn&) = delete;

    private:
        CoreShare* share_;
    };

    // The calling thread's turn, if it has one, given up until this ends, and then taken again.
    class Aside {
    public:
        explicit Aside(CoreShare* share);
        ~Aside();
        Aside(const Aside&) = delete;
        Aside& operator=(const Aside&) = delete;

    private:
        CoreShare* share_;
        int depth_ = 0;
    };

    // Whether reading is behind its consumer, which had to wait for it.
    void setReadingBehind(bool behind);
    // The turns running now, one per thread.
    int running() const;

private:
    using Holder = std::pair<std::thread::id, int>;  // a thread and how deep its turns go

    void enter(int depth);
    // The depth the calling thread held, 0 when it held no turn.
    int leave(bool whole);
    int allowed() const;
    std::vector<Holder>::iterator holderOfThisThread();

    const int cores_;
    const std::chrono::milliseconds longestWait_;
    mutable std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<Holder> holders_;
    bool readingBehind_ = false;
};

}  // namespace virav
