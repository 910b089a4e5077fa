#pragma once

#include "core/security/secure_store.h"

namespace virav {

// The operating system's secure store through QtKeychain (Secret Service on Linux, Credential
// Manager on Windows), under the service name "ViRAV". The library's plaintext fallback is never
// used: a platform without a reachable store makes every operation fail.
//
// Every job is made, started, finished and deleted on one thread of the process, "secure store",
// whatever thread calls: the library keeps one queue of jobs for the whole process on the thread
// of its first job and reaches the jobs through queued calls, so a job made on another thread is
// started and released from under its owner. The thread starts with the first store and ends with
// the application object (the store needs one to exist while it is used).
//
// Any thread may call. The futures finish on the "secure store" thread: a caller that needs its
// own thread hands the outcome over to an object of that thread (`handOver(future).then(widget, ...)`). Destroying
// the store waits for the jobs still under way, a few seconds at most: a job the keyring never
// answers (a prompt nobody sees) is abandoned then, so the process still ends when its window
// closes. A continuation must not call a store that is gone.
class KeychainSecureStore final : public SecureStore {
public:
    KeychainSecureStore();
    ~KeychainSecureStore() override;

    static QString serviceName();

    QFuture<std::optional<QString>> read(const QString& key) const override;
    QFuture<void> write(const QString& key, const QString& text) override;
    QFuture<void> remove(const QString& key) override;
};

}  // namespace virav
