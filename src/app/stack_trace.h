#pragma once

#include <QString>

namespace virav {

// The call stack of the calling thread, one frame per line, innermost first, without the frames
// of this function. C++ exceptions carry no trace of their own, so a handler records the stack
// where it caught the error. Empty where the platform offers no way to walk the stack.
QString captureStackTrace(int skipFrames = 0);

}  // namespace virav
