#pragma once

#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <vector>

namespace virav::bench {

using SteadyClock = std::chrono::steady_clock;

inline double millisecondsSince(SteadyClock::time_point start)
{
    return std::chrono::duration<double, std::milli>(SteadyClock::now() - start).count();
}

inline double secondsSince(SteadyClock::time_point start)
{
    return std::chrono::duration<double>(SteadyClock::now() - start).count();
}

inline long peakMemoryMiB()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss / 1024;  // kilobytes on Linux
}

struct Stats {
    double median = 0;
    double max = 0;
};

inline Stats stats(std::vector<double> samples)
{
    std::sort(samples.begin(), samples.end());
    return {samples[samples.size() / 2], samples.back()};
}

// Runs the action once to warm the caches, then runs times.
inline Stats measure(const std::function<void()>& action, int runs = 5)
{
    action();
    std::vector<double> samples;
    for (int i = 0; i < runs; ++i) {
        const auto start = SteadyClock::now();
        action();
        samples.push_back(millisecondsSince(start));
    }
    return stats(samples);
}

// Runs work on the first item to warm the caches, then once on each item, timing each run.
template <class Item, class Work>
Stats measureEach(const std::vector<Item>& items, Work work)
{
    work(items.front());
    std::vector<double> samples;
    for (const Item& item : items) {
        const auto start = SteadyClock::now();
        work(item);
        samples.push_back(millisecondsSince(start));
    }
    return stats(samples);
}

inline void printRow(const char* what, const Stats& s, double aim)
{
    std::printf("  %-52s %9.2f %9.2f   %s\n", what, s.median, s.max, s.max <= aim ? "ok" : "ABOVE AIM");
}

}  // namespace virav::bench
