/*
 * Hashes the bytes with OpenSSL's one-shot digest call and returns the result as hex text.
 */
#include "core/messaging/md5_hex.h"

#include "core/security/security_errors.h"

#include <QByteArray>

#include <openssl/evp.h>

#include <array>

namespace virav {

QString md5Hex(QByteArrayView bytes)
{
    std::array<unsigned char, EVP_MAX_MD_SIZE> digest{};
    unsigned int length = 0;
    if (EVP_Digest(bytes.data(), static_cast<size_t>(bytes.size()), digest.data(), &length, EVP_md5(), nullptr) != 1)
        throw CryptoError(QStringLiteral("MD5 is not available."));
    // length is what EVP_Digest wrote (16 bytes for MD5), so only those bytes of the larger buffer
    // become hex.
    const QByteArray raw(reinterpret_cast<const char*>(digest.data()), static_cast<qsizetype>(length));
    return QString::fromLatin1(raw.toHex());
}

}  // namespace virav
