#pragma once

#include "data/database/app_database.h"

#include <future>

namespace virav::test {

// Holds the database worker until released, as a long schema upgrade or a slow sign-in would.
// Released at the latest when it goes out of scope.
class WorkerGate {
public:
    WorkerGate() = default;
    explicit WorkerGate(AppDatabase& database) { block(database); }
    ~WorkerGate() { release(); }
    WorkerGate(const WorkerGate&) = delete;
    WorkerGate& operator=(const WorkerGate&) = delete;

    void block(AppDatabase& database)
    {
        database.run([opened = opened_](SqlConnection&) { opened.wait(); });
    }
    void release()
    {
        if (!released_) {
            released_ = true;
            gate_.set_value();
        }
    }

private:
    std::promise<void> gate_;
    std::shared_future<void> opened_ = gate_.get_future().share();
    bool released_ = false;
};

}  // namespace virav::test
