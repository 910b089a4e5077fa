#include "features/shell/section_screens.h"

#include "features/shell/placeholder_screen.h"

namespace virav {

QWidget* SectionScreens::make(const NavItem& item, state::ProviderContainer& container, QWidget* parent)
{
    Q_UNUSED(container);  // the section screens read their state from it as they arrive
    return new PlaceholderScreen(item.label, item.icon, QString(), parent);
}

}  // namespace virav
