#pragma once

#include "core/state/provider.h"

namespace virav {

class SecureStore;

// The operating system's secure store, where the gateway and SMTP passwords live; the start-up
// registers the one it opened.
inline const state::Provider<SecureStore*> secureStoreProvider =
    state::Provider<SecureStore*>::mustBeOverridden("secureStoreProvider");

}  // namespace virav
