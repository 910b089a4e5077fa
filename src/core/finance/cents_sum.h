#pragma once

#include <QtGlobal>

#include <stdexcept>

namespace virav {

// Adds two amounts of centavos; a sum beyond 64 bits fails instead of wrapping.
inline qint64 addCents(qint64 a, qint64 b)
{
    qint64 sum = 0;
    if (__builtin_add_overflow(a, b, &sum))
        throw std::overflow_error("The amounts add up to more than can be counted.");
    return sum;
}

}  // namespace virav
