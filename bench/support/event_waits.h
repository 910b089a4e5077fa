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
#include <type_traits>

namespace virav::bench {

// How long any single wait of a benchmark may take before the run is given up as hung.
inline constexpr std::chrono::seconds kBenchWaitDeadline{120};
// How long a job that prepares a run may take: generating a portfolio of millions of accounts or
// building its indexes takes minutes.
inline constexpr std::chrono::minutes kBenchSetupDeadline{60};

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
void waitForJob(const QFuture<T>& future, const char* what = "a database job",
                std::chrono::milliseconds deadline = kBenchWaitDeadline)
{
    QFutureWatcher<T> watcher;
    watcher.setFuture(future);
    waitUntil([&future] { return future.isFinished(); }, what, deadline);
}

// The result of a job, waited for as waitForJob waits; what the job threw is thrown here.
template <class T>
T jobResult(const QFuture<T>& future, const char* what = "a database job",
            std::chrono::milliseconds deadline = kBenchWaitDeadline)
{
    waitForJob(future, what, deadline);
    if constexpr (std::is_void_v<T>)
        QFuture<T>(future).waitForFinished();  // finished already; rethrows what the job threw
    else
        return future.result();
}

// A job on the database worker, waited for as waitForJob waits, within the setup deadline: the
// benchmarks' runAndWait.
template <class Database, class Job>
auto runJob(Database& database, Job job, const char* what = "a database job",
            std::chrono::milliseconds deadline = kBenchSetupDeadline)
{
    return jobResult(database.run(std::move(job)), what, deadline);
}

}  // namespace virav::bench
