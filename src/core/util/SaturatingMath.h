#pragma once
// Sums and differences of stored counts that stop at the 64-bit limits instead of wrapping:
// a corrupt or absurd record must not turn a total negative.

#include <QtGlobal>

#include <limits>

namespace SaturatingMath {

inline qint64 add(qint64 a, qint64 b)
{
    qint64 sum;
    if (__builtin_add_overflow(a, b, &sum))
        return b > 0 ? std::numeric_limits<qint64>::max() : std::numeric_limits<qint64>::min();
    return sum;
}

inline qint64 sub(qint64 a, qint64 b)
{
    qint64 difference;
    if (__builtin_sub_overflow(a, b, &difference))
        return b > 0 ? std::numeric_limits<qint64>::min() : std::numeric_limits<qint64>::max();
    return difference;
}

} // namespace SaturatingMath
