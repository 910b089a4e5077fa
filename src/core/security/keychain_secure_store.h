#pragma once

#include "core/security/secure_store.h"

namespace virav {

// The operating system's secure store through QtKeychain (Secret Service on Linux, Credential
// Manager on Windows), under the service name "ViRAV". The library's plaintext fallback is never
// used: a platform without a reachable store makes every operation fail.
//
// Call it from a thread that runs an event loop (the UI thread): the jobs start and report through
// it. The futures do not depend on this object, which may be destroyed while they are pending.
class KeychainSecureStore final : public SecureStore {
public:
    KeychainSecureStore() = default;

    static QString serviceName();

    QFuture<std::optional<QString>> read(const QString& key) const override;
    QFuture<void> write(const QString& key, const QString& text) override;
    QFuture<void> remove(const QString& key) override;
};

}  // namespace virav
