/*
 * Runs posted packaged tasks on one thread, in the order they were posted. post appends a task
 * under the mutex and wakes the loop. The loop takes one task at a time and runs it outside the
 * lock, so posting never waits on a running task.
 */
#include "data/database/database_worker.h"

namespace virav {

DatabaseWorker::DatabaseWorker() : thread_([this] { loop(); })
{}

DatabaseWorker::~DatabaseWorker()
{
    std::deque<std::packaged_task<void()>> dropped;
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
        dropped.swap(queue_);
    }
    wake_.notify_one();
    thread_.join();
    // The dropped tasks are destroyed here, which cancels the futures that wait on them.
}

void DatabaseWorker::post(std::packaged_task<void()> task)
{
    {
        std::lock_guard lock(mutex_);
        if (stopping_)
            return;
        queue_.push_back(std::move(task));
    }
    wake_.notify_one();
}

void DatabaseWorker::loop()
{
    for (;;) {
        std::packaged_task<void()> task;
        {
            std::unique_lock lock(mutex_);
            wake_.wait(lock, [this] { return stopping_ || !queue_.empty(); });
            // The destructor empties the queue under the same lock that sets stopping_, so once
            // stopping_ is seen no queued task remains to run.
            if (stopping_)
                return;
            task = std::move(queue_.front());
            queue_.pop_front();
        }
        task();
    }
}

}  // namespace virav
