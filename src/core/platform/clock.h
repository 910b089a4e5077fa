#pragma once

#include <QDateTime>

#include <functional>

namespace virav::platform {

// The source of "now" for code that stores or compares times; tests pass a fixed one.
using Clock = std::function<QDateTime()>;

inline Clock systemClock()
{
    return [] { return QDateTime::currentDateTime(); };
}

}  // namespace virav::platform
