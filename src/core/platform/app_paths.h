#pragma once

#include <QString>

namespace virav::platform {

inline constexpr char kApplicationName[] = "ViRAV";

// The per-user application-support directory: $XDG_DATA_HOME/ViRAV on Linux, the roaming
// AppData folder on Windows. Created when missing.
QString applicationSupportDirectory();

// The system temporary directory.
QString temporaryDirectory();

// Whether every user of the machine shares the temporary directory (Unix's /tmp), so that it is
// no place for one user's files; on Windows it is per user.
bool temporaryDirectoryIsShared();

// The per-user folder for what a program keeps between runs that is not data, such as logs:
// $XDG_STATE_HOME (when absolute), else ~/.local/state. Empty where there is none (Windows, or no
// home folder). Not created here.
QString userStateDirectory();

}  // namespace virav::platform
