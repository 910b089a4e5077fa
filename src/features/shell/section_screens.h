#pragma once

#include "features/shell/nav_config.h"

class QWidget;

namespace virav {

namespace state {
class ProviderContainer;
}

// The screen of each section, made when the section is shown. A section without a screen of its
// own yet gets its placeholder page.
class SectionScreens {
public:
    SectionScreens() = delete;

    static QWidget* make(const NavItem& item, state::ProviderContainer& container, QWidget* parent);
};

}  // namespace virav
