#pragma once

#include "core/state/state.h"

#include <QString>

#include <optional>

namespace virav {

// The section the user picked, by id: none at first. It lives for the whole run, across sign-out
// and sign-in, so the next user comes back to it when it is visible to them. Any screen may set
// it to move the user to another section.
class NavSelectionController : public state::Notifier<std::optional<QString>> {
public:
    std::optional<QString> build() override { return std::nullopt; }
    void select(const QString& sectionId) { setState(sectionId); }
};

// Whether the sidebar is hidden (full view); the top bar and the accounts screen both toggle it.
class SidebarCollapsedController : public state::Notifier<bool> {
public:
    bool build() override { return false; }
    void toggle() { setState(!state()); }
};

inline const state::NotifierProvider<NavSelectionController> navSelectionProvider{"navSelectionProvider"};
inline const state::NotifierProvider<SidebarCollapsedController> sidebarCollapsedProvider{"sidebarCollapsedProvider"};

}  // namespace virav
