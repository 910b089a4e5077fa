#pragma once

#include "core/sync/sync_error.h"

#include <QFuture>
#include <QUnhandledException>

#include <type_traits>

namespace virav {

// The value of a finished future for a continuation that takes the future itself: rethrows the
// future's failure (unwrapped, where the thread pool wrapped it), and fails a future that was
// cancelled without one (its work was dropped).
template <class T>
T takeSettled(QFuture<T>& future)
{
    try {
        future.waitForFinished();
    } catch (const QUnhandledException& wrapped) {
        if (wrapped.exception())
            std::rethrow_exception(wrapped.exception());
        throw;
    }
    if (future.isCanceled())
        throw SyncError(QStringLiteral("The synchronisation was interrupted."));
    // Not takeResult(): it resets the future's state, and a promise that is still finishing would
    // then run this continuation a second time.
    if constexpr (!std::is_void_v<T>)
        return future.result();
}

}  // namespace virav
