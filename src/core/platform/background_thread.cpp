#include "core/platform/background_thread.h"

#include <QThread>

#ifdef Q_OS_LINUX
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#endif

namespace virav::platform {

void lowerCurrentThreadPriority()
{
#ifdef Q_OS_LINUX
    // Qt's thread priorities do nothing under Linux's ordinary scheduler; a thread's own nice value
    // does, and Linux keeps one for each thread.
    constexpr int kSteps = 10;
    constexpr int kLowest = 19;
    const auto thread = static_cast<id_t>(gettid());
    errno = 0;
    const int current = getpriority(PRIO_PROCESS, thread);
    if (errno != 0)
        return;  // the thread runs as it did
    setpriority(PRIO_PROCESS, thread, std::min(current + kSteps, kLowest));
#else
    QThread::currentThread()->setPriority(QThread::LowPriority);
#endif
}

}  // namespace virav::platform
