#pragma once

#include "features/common/screen_links.h"

namespace virav {

// The links between feature areas, as the application mounts them.
class ScreenLinkWiring {
public:
    ScreenLinkWiring() = delete;

    static ScreenLinks links();
};

}  // namespace virav
