#pragma once

#include "core/security/encryption_service.h"
#include "core/state/provider.h"

#include <memory>

namespace virav {

// The encryption service over this PC's stored key; the start-up registers it.
inline const state::Provider<std::shared_ptr<const EncryptionService>> encryptionServiceProvider =
    state::Provider<std::shared_ptr<const EncryptionService>>::mustBeOverridden("encryptionServiceProvider");

}  // namespace virav
