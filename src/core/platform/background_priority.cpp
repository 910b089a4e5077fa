#include "core/platform/background_priority.h"

#include <QtGlobal>

#ifdef Q_OS_LINUX
#include <cerrno>

#include <sys/resource.h>
#include <unistd.h>
#endif

namespace virav::platform {
namespace {

#ifdef Q_OS_LINUX
// Five nice levels give a normal thread three times the CPU weight of a lowered one: enough that the
// consumer is hardly ever kept waiting, not so much that other programs' load starves the reading.
constexpr int kNiceSteps = 5;
#endif

}  // namespace

bool lowerThreadPriority()
{
#ifdef Q_OS_LINUX
    // On Linux each thread has a nice value of its own, named by its thread id.
    const id_t self = id_t(::gettid());
    errno = 0;
    const int current = getpriority(PRIO_PROCESS, self);
    if (current == -1 && errno != 0)
        return false;
    return setpriority(PRIO_PROCESS, self, current + kNiceSteps) == 0;
#else
    return false;
#endif
}

int threadPriorityLevel()
{
#ifdef Q_OS_LINUX
    errno = 0;
    const int current = getpriority(PRIO_PROCESS, id_t(::gettid()));
    return current == -1 && errno != 0 ? 0 : current;
#else
    return 0;
#endif
}

}  // namespace virav::platform
