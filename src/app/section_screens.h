#pragma once

#include "features/shell/app_shell.h"
#include "features/shell/nav_config.h"

namespace virav {

namespace state {
class ProviderContainer;
}

// The screen of each section, made when the section is shown. Every section of the table has one:
// the switch over the sections does not compile with one left out.
class SectionScreens {
public:
    SectionScreens() = delete;

    // The factory the shell calls; it reads the container it is given, which outlives the shell.
    static AppShell::ScreenFactory factory(state::ProviderContainer& container);

    static QWidget* make(const NavItem& item, state::ProviderContainer& container, QWidget* parent);
};

}  // namespace virav
