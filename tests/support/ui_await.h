#pragma once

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

}  // namespace virav::test
