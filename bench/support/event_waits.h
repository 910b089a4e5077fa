#pragma once

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QFuture>
#include <QFutureWatcher>
#include <QTimer>

#include <chrono>
#include <cstdio>
#include <cstdlib>

namespace virav::bench {

// How long any single wait of a benchmark may take before the run is given up as hung.
inline constexpr std::chrono::seconds kBenchWaitDeadline{120};

// Serves the event loop until the condition holds, sleeping between events rather than spinning.
// A wake-up tick bounds each sleep, so the deadline is seen even when nothing else happens; past
// it the benchmark stops with a message instead of hanging.
template <class Condition>
void waitUntil(Condition condition, const char* what, std::chrono::milliseconds deadline = kBenchWaitDeadline)
{
    const QDeadlineTimer giveUp(deadline);
    QTimer tick;
    tick.start(50);
    while (!condition()) {
        if (giveUp.hasExpired()) {
            std::fprintf(stderr, "benchmark gave up after %lld s waiting for %s\n",
                         static_cast<long long>(std::chrono::duration_cast<std::chrono::seconds>(deadline).count()),
                         what);
            std::exit(2);
        }
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
    }
}

// Serves the event loop until the job behind the future (a job of the database worker) is done,
// within the same deadline. The watcher's signal wakes the loop the moment the job ends, so the
// wait adds no tick to what is measured.
template <class T>
void waitForJob(const QFuture<T>& future, const char* what, std::chrono::milliseconds deadline = kBenchWaitDeadline)
{
    QFutureWatcher<T> watcher;
    watcher.setFuture(future);
    waitUntil([&future] { return future.isFinished(); }, what, deadline);
}

}  // namespace virav::bench
