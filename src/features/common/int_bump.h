#pragma once

#include "core/state/notifier.h"

namespace virav {

// A counter whose only use is to be watched: bumping it recomputes everything that watches it.
class IntBump : public state::Notifier<int> {
public:
    int build() override { return 0; }
    void bump() { setState(state() + 1); }
};

}  // namespace virav
