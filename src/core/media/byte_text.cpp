#include "core/media/byte_text.h"

namespace virav {

QString formatBytes(qint64 bytes)
{
    constexpr qint64 kKiB = 1024;
    constexpr qint64 kMiB = kKiB * 1024;
    constexpr qint64 kGiB = kMiB * 1024;
    // QString::number formats in the C locale, which is what keeps the full stop.
    if (bytes < kKiB)
        return QString::number(bytes) + QStringLiteral(" B");
    if (bytes < kMiB)
        return QString::number(double(bytes) / kKiB, 'f', 1) + QStringLiteral(" KB");
    if (bytes < kGiB)
        return QString::number(double(bytes) / kMiB, 'f', 1) + QStringLiteral(" MB");
    return QString::number(double(bytes) / kGiB, 'f', 2) + QStringLiteral(" GB");
}

}  // namespace virav
