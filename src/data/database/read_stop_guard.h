#pragma once

#include "core/collections/read_stop.h"

namespace virav {

class SqlConnection;

// For the length of one read: once the stop is requested, the statement running on the connection
// ends soon after with a DatabaseError, and so does the guard's construction when it already was.
// The connection runs one job at a time, so only one guard is alive on it.
class ReadStopGuard {
public:
    ReadStopGuard(SqlConnection& connection, ReadStop stop);
    ~ReadStopGuard();
    ReadStopGuard(const ReadStopGuard&) = delete;
    ReadStopGuard& operator=(const ReadStopGuard&) = delete;

    // Ends a job at its start, before any of its work, when its read is no longer wanted: for the
    // steps a job must not cut short (a write) and so runs before its guard.
    static void giveUpIfRequested(const ReadStop& stop);

    // SQLite virtual machine steps between two looks at the stop: well under a millisecond.
    static constexpr int kStepsBetweenLooks = 1000;

private:
    SqlConnection& connection_;
    ReadStop stop_;
};

}  // namespace virav
