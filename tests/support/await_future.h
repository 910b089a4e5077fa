#pragma once

#include <QFuture>

#include <type_traits>

namespace virav::test {

// Waits for a repository job; rethrows what the job threw.
template <class T>
T await(QFuture<T> future)
{
    future.waitForFinished();
    if constexpr (!std::is_void_v<T>)
        return future.result();
}

}  // namespace virav::test
