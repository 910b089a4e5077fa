#pragma once

#include <QByteArray>
#include <QString>

#include <array>

namespace virav {

// Seals texts in authenticated envelopes with AES-256-GCM under one 32-byte key. An envelope is
// the standard Base64 text of nonce (12 bytes) + ciphertext + tag (16 bytes); every envelope has a
// fresh random nonce. Immutable, so one instance may serve several threads at once.
//
// The work takes microseconds, so the functions are synchronous; asynchronous callers wrap them.
// Failures throw the types of core/security/security_errors.h.
class EncryptionService {
public:
    static constexpr int keySize = 32;
    static constexpr int nonceSize = 12;
    static constexpr int tagSize = 16;

    // Throws InvalidArgumentError unless `key` has exactly keySize bytes.
    explicit EncryptionService(const QByteArray& key);
    ~EncryptionService();

    EncryptionService(const EncryptionService&) = default;
    EncryptionService& operator=(const EncryptionService&) = default;

    // The key bytes of a stored key text: URL-safe or standard Base64, padded or not. Throws
    // FormatError for a text that is not Base64 and InvalidArgumentError for fewer than 32 bytes;
    // bytes after the first 32 are ignored.
    static QByteArray decodeKey(const QString& keyText);

    QString encrypt(const QString& plaintext) const;

    // Throws FormatError (not canonical standard Base64, or plaintext not UTF-8),
    // InvalidArgumentError (fewer than nonce + tag bytes) or AuthenticationError (tag mismatch).
    QString decrypt(const QString& envelope) const;

private:
    std::array<unsigned char, keySize> key_{};
};

}  // namespace virav
