#pragma once

#include <QString>

namespace virav {

// A byte count as "1000 B", "1.5 KB", "50.0 MB" or "1.00 GB" (binary units). The decimal separator
// is always a full stop, whatever the locale.
QString formatBytes(qint64 bytes);

}  // namespace virav
