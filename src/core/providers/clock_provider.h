#pragma once

#include "core/platform/clock.h"
#include "core/state/provider.h"

namespace virav {

// "Now" for the state objects that start from the current date; tests override it with a fixed time.
inline const state::Provider<platform::Clock> clockProvider{"clockProvider",
                                                            [](state::Ref&) { return platform::systemClock(); }};

}  // namespace virav
