#pragma once

#include "support/bench_timing.h"

#include <QByteArray>

#include <atomic>
#include <functional>
#include <mutex>
#include <vector>

struct sqlite3;

namespace virav {
class AppDatabase;
}

namespace virav::bench {

// The floor of a measurement: the very statements the application ran, recorded from the
// database worker's connection with their values in place, then run again one after another on a
// bare connection of their own to the same file, with nothing of the application around them.
class SqlFloor {
public:
    explicit SqlFloor(AppDatabase& database);
    ~SqlFloor();
    SqlFloor(const SqlFloor&) = delete;
    SqlFloor& operator=(const SqlFloor&) = delete;

    // The reads the worker runs while action runs, in the order it runs them.
    std::vector<QByteArray> record(const std::function<void()>& action);
    // Runs the statements to their last row, once to warm the caches and then runs times.
    Stats measure(const std::vector<QByteArray>& statements, int runs = 5);
    // Both: what action would cost if only its SQL ran.
    Stats floorOf(const std::function<void()>& action, int runs = 5) { return measure(record(action), runs); }

    // Called from the worker's connection for each statement it starts.
    void take(QByteArray sql);

private:
    AppDatabase& database_;
    sqlite3* bare_ = nullptr;
    std::atomic<bool> recording_{false};
    std::mutex mutex_;
    std::vector<QByteArray> taken_;
};

// Prints a row as printRow does, with the floor and the ratio beside it.
void printRowWithFloor(const char* what, const Stats& application, const Stats& floor, double aim);

}  // namespace virav::bench
