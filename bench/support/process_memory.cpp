/*
 * Reads this process's resident memory from /proc/self/status, and resets its peak through
 * /proc/self/clear_refs.
 */
#include "support/process_memory.h"

#include <QByteArray>
#include <QFile>

#include <malloc.h>

namespace virav::bench {
namespace {

long statusKiB(const char* key)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith(key))
            return line.mid(qstrlen(key)).trimmed().split(' ').first().toLong();
    }
    return -1;
}

}  // namespace

long residentKiB()
{
    return statusKiB("VmRSS:");
}

long peakResidentKiB()
{
    return statusKiB("VmHWM:");
}

void resetPeakResident()
{
    // Returning free heap first lowers the size the peak restarts from.
    malloc_trim(0);
    QFile clear(QStringLiteral("/proc/self/clear_refs"));
    if (clear.open(QIODevice::WriteOnly))
        clear.write("5");  // 5 resets VmHWM to the present VmRSS
}

}  // namespace virav::bench
