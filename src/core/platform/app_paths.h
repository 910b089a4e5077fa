#pragma once

#include <QString>

namespace virav::platform {

inline constexpr char kApplicationName[] = "ViRAV";

// The per-user application-support directory: $XDG_DATA_HOME/ViRAV on Linux, the roaming
// AppData folder on Windows. Created when missing, for its owner alone (see makePrivatePath).
QString applicationSupportDirectory();

// The system temporary directory.
QString temporaryDirectory();

}  // namespace virav::platform
