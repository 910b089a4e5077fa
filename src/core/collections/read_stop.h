#pragma once

#include <atomic>
#include <memory>

namespace virav {

// Lets whoever asked for a read say that it no longer wants the answer (a later keystroke asked
// again), so the database drops the read instead of finishing it for nobody while the newer one
// waits behind it. Copies share one flag; a default one is never requested.
class ReadStop {
public:
    void request() const { flag_->store(true, std::memory_order_relaxed); }
    bool requested() const { return flag_->load(std::memory_order_relaxed); }

private:
    std::shared_ptr<std::atomic<bool>> flag_ = std::make_shared<std::atomic<bool>>(false);
};

}  // namespace virav
