#pragma once

#include "data/database/app_database.h"

#include <QFuture>
#include <QTest>

#include <stdexcept>
#include <type_traits>

namespace virav::test {

// Waits for a future whose continuation runs on the UI thread, serving events meanwhile;
// rethrows what it failed with.
template <class T>
T awaitOnUiThread(QFuture<T> future, int timeoutMs = 10000)
{
    if (!QTest::qWaitFor([&future] { return future.isFinished(); }, timeoutMs))
        throw std::runtime_error("the future did not finish in time");
    future.waitForFinished();
    if constexpr (!std::is_void_v<T>)
        return future.result();
}

// Lets queued continuations and deferred state work run.
inline void settle()
{
    QTest::qWait(0);
    QCoreApplication::processEvents();
}

// Waits until the database has done every job submitted before this call, and everything those
// jobs' results started on the UI thread (a refresh after a write submits reads, whose results may
// submit more): a barrier job runs after all of them, and its answer is served after theirs. Use
// it to show that something did not happen as well as that it did, instead of a fixed pause.
inline void drainDatabase(AppDatabase& db)
{
    constexpr int kRounds = 3;  // a write, the refresh it starts, and what that refresh reads next
    for (int round = 0; round < kRounds; ++round) {
        awaitOnUiThread(db.run([](SqlConnection&) {}));
        settle();
    }
}

}  // namespace virav::test
