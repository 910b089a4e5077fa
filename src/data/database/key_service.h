#pragma once

#include <QFuture>
#include <QString>

namespace virav {

class SecureStore;

// Keeps the one 256-bit key of this PC in the secure store, creating it on the first launch.
class KeyService {
public:
    // `store` must outlive every future this service returns.
    explicit KeyService(SecureStore& store);

    static QString entryName();

    // The stored key text; a missing or empty entry is first replaced by a new key. Finishes with
    // the store's SecureStoreError when reading or writing fails. Call it on the application's
    // thread, which must serve its events until the future finishes.
    QFuture<QString> getOrCreateKey();

    // 32 random bytes in URL-safe Base64 without "=" padding: 43 characters.
    static QString generateKey();

private:
    SecureStore* store_;
};

}  // namespace virav
