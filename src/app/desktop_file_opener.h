#pragma once

#include "core/platform/file_opener.h"

namespace virav {

// Opens a file in the application the desktop registers for its type, through the desktop
// services with the file's path alone.
class DesktopFileOpener : public platform::FileOpener {
public:
    bool openWithDefaultApp(const QString& path) override;
};

}  // namespace virav
