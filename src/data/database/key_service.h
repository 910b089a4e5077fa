#pragma once

#include "core/security/security_errors.h"

#include <QByteArray>
#include <QFuture>
#include <QString>

namespace virav {

class SecureStore;

// The key text found in the secure store cannot serve as a key: it is not Base64, or it holds
// fewer than 32 bytes. The message is the decoder's.
class StoredKeyError : public SecurityError {
public:
    enum class Problem { NotBase64, TooShort };

    StoredKeyError(Problem problem, const QString& message) : SecurityError(message), problem_(problem) {}

    Problem problem() const { return problem_; }

private:
    Problem problem_;
};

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

    // The 32 key bytes of a key text read from the store (EncryptionService::decodeKey); throws
    // StoredKeyError for a text that cannot be a key.
    static QByteArray storedKeyBytes(const QString& keyText);

private:
    SecureStore* store_;
};

}  // namespace virav
