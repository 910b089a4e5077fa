/*
 * Walks the stack with execinfo's backtrace where that header exists, symbolises up to 64 frames
 * and numbers them from zero after the skipped ones.
 */
#include "app/stack_trace.h"

#include <QStringList>

#if __has_include(<execinfo.h>)
#include <execinfo.h>

#include <cstdlib>
#include <memory>
#endif

namespace virav {

QString captureStackTrace(int skipFrames)
{
#if __has_include(<execinfo.h>)
    constexpr int kMaxFrames = 64;
    void* frames[kMaxFrames];
    const int count = backtrace(frames, kMaxFrames);
    // backtrace_symbols returns one malloc'd block, freed once; a null return yields an empty
    // trace.
    const std::unique_ptr<char*, decltype(&std::free)> symbols(backtrace_symbols(frames, count), &std::free);
    if (!symbols)
        return {};
    QStringList lines;
    // Index 0 is this function, so starting at 1 + skipFrames drops it and the requested callers:
    // with skipFrames 1 and 10 frames, frames 2 to 9 print as #0 to #7.
    for (int i = 1 + skipFrames; i < count; ++i)
        lines << QStringLiteral("#%1 %2").arg(i - 1 - skipFrames).arg(QString::fromLocal8Bit(symbols.get()[i]));
    return lines.join(QLatin1Char('\n'));
#else
    Q_UNUSED(skipFrames);
    return {};
#endif
}

}  // namespace virav
