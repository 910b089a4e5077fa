#pragma once

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <exception>
#include <functional>
#include <mutex>
#include <thread>
#include <utility>

namespace virav {

// Runs a producer on a thread of its own, at most `itemsAhead` items ahead of the thread that takes
// them, so that two stages of reading a file (inflating and parsing, parsing and making texts) run
// at the same time. The producer hands each item to `put`; the items arrive in that order, and a
// failure of the producer is thrown to the taker after the items made before it. Once the taker
// drops the ReadAhead, `put` throws Stopped so that the producer ends, and the destructor waits for
// it.
//
// A taker that has other work to do before it takes its first item may let the producer run further
// ahead meanwhile: past itemsAhead items, for as long as the items waiting weigh no more than an
// allowance, so that the two works overlap without holding more than that.
template <typename T>
class ReadAhead {
public:
    // What `put` throws once nobody takes the items any more; the producer lets it pass.
    struct Stopped {};

    using Put = std::function<void(T&&)>;
    using Producer = std::function<void(const Put& put)>;

    using Weigh = std::function<long long(const T&)>;

    ReadAhead(Producer producer, std::size_t itemsAhead)
        : producer_(std::move(producer)),
          itemsAhead_(itemsAhead),
          thread_([this] { run(); })
    {}

    // Until the first next(), also lets the producer go past itemsAhead items while those waiting
    // weigh no more than allowance.
    ReadAhead(Producer producer, std::size_t itemsAhead, Weigh weigh, long long allowance)
        : producer_(std::move(producer)),
          itemsAhead_(itemsAhead),
          weigh_(std::move(weigh)),
          allowance_(allowance),
          thread_([this] { run(); })
    {}

    ~ReadAhead()
    {
        {
            const std::lock_guard lock(mutex_);
            stopping_ = true;
        }
        changed_.notify_all();
        thread_.join();
    }

    ReadAhead(const ReadAhead&) = delete;
    ReadAhead& operator=(const ReadAhead&) = delete;

    // The next item, or false once the producer has ended; rethrows what the producer failed with.
    bool next(T& item)
    {
        std::unique_lock lock(mutex_);
        allowance_ = 0;
        changed_.wait(lock, [this] { return !ahead_.empty() || finished_; });
        if (ahead_.empty()) {
            if (error_)
                std::rethrow_exception(std::exchange(error_, nullptr));
            return false;
        }
        item = std::move(ahead_.front());
        ahead_.pop_front();
        if (weigh_)
            aheadWeight_ -= weigh_(item);
        lock.unlock();
        changed_.notify_all();
        return true;
    }

private:
    void put(T&& item)
    {
        const long long weight = weigh_ ? weigh_(item) : 0;
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [this, weight] {
            return stopping_ || ahead_.size() < itemsAhead_ || (allowance_ > 0 && aheadWeight_ + weight <= allowance_);
        });
        if (stopping_)
            throw Stopped();
        aheadWeight_ += weight;
        ahead_.push_back(std::move(item));
        lock.unlock();
        changed_.notify_all();
    }

    void run()
    {
        std::exception_ptr error;
        try {
            producer_([this](T&& item) { put(std::move(item)); });
        } catch (const Stopped&) {
        } catch (...) {
            error = std::current_exception();
        }
        {
            const std::lock_guard lock(mutex_);
            error_ = error;
            finished_ = true;
        }
        changed_.notify_all();
    }

    const Producer producer_;
    const std::size_t itemsAhead_;
    const Weigh weigh_;
    long long allowance_ = 0;  // 0 once the taker has begun
    long long aheadWeight_ = 0;
    std::mutex mutex_;
    std::condition_variable changed_;
    std::deque<T> ahead_;
    std::exception_ptr error_;
    bool finished_ = false;
    bool stopping_ = false;
    std::thread thread_;  // last: started once the state above exists
};

}  // namespace virav
