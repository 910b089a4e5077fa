#pragma once

#include "core/platform/file_opener.h"
#include "core/state/provider.h"

#include <memory>

namespace virav {

// Opens files with the desktop's default application; the application puts the desktop's opener
// here, tests a recorder.
inline const state::Provider<std::shared_ptr<platform::FileOpener>> fileOpenerProvider =
    state::Provider<std::shared_ptr<platform::FileOpener>>::mustBeOverridden("fileOpenerProvider");

}  // namespace virav
