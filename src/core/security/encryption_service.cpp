/*
 * Encrypts and decrypts texts with AES-256-GCM through OpenSSL's EVP interface, packing nonce,
 * ciphertext and tag into one Base64 envelope. Both directions set up a cipher context through
 * startCipher, and a unique_ptr frees it on every exit path, throws included. decrypt decodes the
 * envelope strictly, splits it by the fixed nonce and tag sizes, and lets plaintext out only after
 * EVP_DecryptFinal_ex has verified the tag. The plaintext must then decode as strict UTF-8. The
 * key is copied into a fixed array and wiped when the service is destroyed.
 */
#include "core/security/encryption_service.h"

#include "core/security/security_errors.h"

#include <QStringDecoder>

#include <openssl/crypto.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/rand.h>

#include <algorithm>
#include <limits>
#include <memory>

namespace virav {

namespace {

// Lets unique_ptr free the context when the scope ends, including when a CryptoError is thrown
// partway through setup.
struct CipherContextFree {
    void operator()(EVP_CIPHER_CTX* context) const { EVP_CIPHER_CTX_free(context); }
};
using CipherContext = std::unique_ptr<EVP_CIPHER_CTX, CipherContextFree>;

enum class CipherDirection { Decrypt = 0, Encrypt = 1 };  // the values EVP_CipherInit_ex takes

CipherContext startCipher(CipherDirection direction, const unsigned char* key, const unsigned char* nonce)
{
    CipherContext context(EVP_CIPHER_CTX_new());
    if (!context)
        throw CryptoError(QStringLiteral("Could not create a cipher context."));
    const int mode = static_cast<int>(direction);
    // The cipher is chosen first with no key or nonce, so that the nonce length can be set before
    // the third call supplies both.
    if (EVP_CipherInit_ex(context.get(), EVP_aes_256_gcm(), nullptr, nullptr, nullptr, mode) != 1 ||
        EVP_CIPHER_CTX_ctrl(context.get(), EVP_CTRL_GCM_SET_IVLEN, EncryptionService::nonceSize, nullptr) != 1 ||
        EVP_CipherInit_ex(context.get(), nullptr, nullptr, key, nonce, mode) != 1)
        throw CryptoError(QStringLiteral("Could not initialise AES-256-GCM."));
    return context;
}

unsigned char* bytesOf(QByteArray& bytes)
{
    return reinterpret_cast<unsigned char*>(bytes.data());
}

const unsigned char* bytesOf(const QByteArray& bytes)
{
    return reinterpret_cast<const unsigned char*>(bytes.constData());
}

// A Base64 decoder that only accepts what a standard encoder writes: any altered character of an
// envelope must fail, including one that changes only the unused low bits of the last group.
QByteArray decodeCanonicalBase64(const QString& text)
{
    const QByteArray encoded = text.toUtf8();
    const auto result = QByteArray::fromBase64Encoding(encoded, QByteArray::AbortOnBase64DecodingErrors);
    // Re-encoding the decoded bytes and comparing catches non-canonical input: "QR==" decodes to
    // the byte 0x41 just as "QQ==" does, but re-encodes as "QQ==" and is refused.
    if (!result || result.decoded.toBase64() != encoded)
        throw FormatError(QStringLiteral("Envelope is not valid Base64."));
    return result.decoded;
}

// Stateless so that a sequence cut off at the end counts as malformed instead of pending; the BOM
// flag keeps a leading U+FEFF of the plaintext instead of dropping it.
QString decodeStrictUtf8(const QByteArray& bytes)
{
    QStringDecoder decoder(QStringConverter::Utf8,
                           QStringConverter::Flag::Stateless | QStringConverter::Flag::ConvertInitialBom);
    QString text = decoder.decode(bytes);
    if (decoder.hasError())
        throw FormatError(QStringLiteral("Decrypted text is not valid UTF-8."));
    return text;
}

}  // namespace

EncryptionService::EncryptionService(const QByteArray& key)
{
    if (key.size() != keySize)
        throw InvalidArgumentError(QStringLiteral("Encryption key must be exactly 32 bytes."));
    std::copy(key.cbegin(), key.cend(), key_.begin());
}

EncryptionService::~EncryptionService()
{
    // OPENSSL_cleanse overwrites the key bytes in a way the compiler may not remove as a dead
    // store.
    OPENSSL_cleanse(key_.data(), key_.size());
}

QByteArray EncryptionService::decodeKey(const QString& keyText)
{
    QByteArray encoded = keyText.toUtf8();
    // URL-safe '-' and '_' become '+' and '/', so both alphabets reach the standard decoder.
    encoded.replace('-', '+').replace('_', '/');
    // Padding is restored to a multiple of four: the 43 unpadded characters of a 32-byte key get
    // one '='.
    while (encoded.size() % 4 != 0)
        encoded.append('=');
    const auto result = QByteArray::fromBase64Encoding(encoded, QByteArray::AbortOnBase64DecodingErrors);
    if (!result)
        throw FormatError(QStringLiteral("Encryption key is not valid Base64."));
    if (result.decoded.size() < keySize)
        throw InvalidArgumentError(QStringLiteral("Encryption key must be at least 256 bits."));
    // A longer decoded key, say 48 bytes, is cut to its first 32.
    return result.decoded.left(keySize);
}

QString EncryptionService::encrypt(const QString& plaintext) const
{
    const QByteArray plain = plaintext.toUtf8();
    // The whole envelope must fit in an int, the length type EVP takes. Subtracting from the
    // maximum keeps the check itself from overflowing.
    if (plain.size() > std::numeric_limits<int>::max() - nonceSize - tagSize)
        throw InvalidArgumentError(QStringLiteral("Text is too long to encrypt."));
    const int plainSize = static_cast<int>(plain.size());

    // Layout: 12-byte nonce, then ciphertext as long as the plaintext, then a 16-byte tag; a
    // 5-byte text gives 33 bytes.
    QByteArray sealed(nonceSize + plainSize + tagSize, Qt::Uninitialized);
    unsigned char* const nonce = bytesOf(sealed);
    unsigned char* const ciphertext = nonce + nonceSize;
    unsigned char* const tag = ciphertext + plainSize;
    // The nonce is drawn straight into the envelope's first bytes, fresh for each call.
    if (RAND_bytes(nonce, nonceSize) != 1)
        throw CryptoError(QStringLiteral("Could not draw a random nonce."));

    const CipherContext context = startCipher(CipherDirection::Encrypt, key_.data(), nonce);
    int written = 0;
    int finalWritten = 0;
    // GCM adds no padding, so the ciphertext must be exactly as long as the plaintext, and the tag
    // can be read only after the final call.
    const bool sealedOk = EVP_EncryptUpdate(context.get(), ciphertext, &written, bytesOf(plain), plainSize) == 1 &&
                          EVP_EncryptFinal_ex(context.get(), ciphertext + written, &finalWritten) == 1 &&
                          written + finalWritten == plainSize &&
                          EVP_CIPHER_CTX_ctrl(context.get(), EVP_CTRL_GCM_GET_TAG, tagSize, tag) == 1;
    if (!sealedOk)
        throw CryptoError(QStringLiteral("AES-256-GCM encryption failed."));
    // Base64 output is ASCII, so the Latin-1 conversion keeps it unchanged.
    return QString::fromLatin1(sealed.toBase64());
}

QString EncryptionService::decrypt(const QString& envelope) const
{
    const QByteArray sealed = decodeCanonicalBase64(envelope);
    if (sealed.size() < nonceSize + tagSize)
        throw InvalidArgumentError(QStringLiteral("Envelope is shorter than a nonce and a tag (28 bytes)."));
    if (sealed.size() > std::numeric_limits<int>::max())
        throw InvalidArgumentError(QStringLiteral("Envelope is too long to decrypt."));
    // An envelope of exactly 28 bytes gives an empty ciphertext and decrypts to an empty text.
    const int cipherSize = static_cast<int>(sealed.size()) - nonceSize - tagSize;

    const unsigned char* const nonce = bytesOf(sealed);
    const unsigned char* const ciphertext = nonce + nonceSize;
    // EVP takes the expected tag through a non-const pointer, so it gets a copy.
    std::array<unsigned char, tagSize> tag{};
    std::copy_n(ciphertext + cipherSize, tagSize, tag.begin());

    QByteArray plain(cipherSize, Qt::Uninitialized);
    const CipherContext context = startCipher(CipherDirection::Decrypt, key_.data(), nonce);
    int written = 0;
    // The expected tag must be set before the final call, which compares it with the computed one.
    if (EVP_DecryptUpdate(context.get(), bytesOf(plain), &written, ciphertext, cipherSize) != 1 ||
        EVP_CIPHER_CTX_ctrl(context.get(), EVP_CTRL_GCM_SET_TAG, tagSize, tag.data()) != 1) {
        // What OpenSSL queued on this thread goes with the failure: a pool thread would keep it.
        ERR_clear_error();
        throw CryptoError(QStringLiteral("AES-256-GCM decryption failed."));
    }

    // The tag is checked here and only here: nothing of `plain` may leave unless it passes.
    int finalWritten = 0;
    if (EVP_DecryptFinal_ex(context.get(), bytesOf(plain) + written, &finalWritten) != 1) {
        ERR_clear_error();
        throw AuthenticationError(QStringLiteral("Envelope failed authentication: wrong key or altered envelope."));
    }
    // Authenticated bytes still pass through the strict decoder, which throws FormatError on any
    // malformed or truncated sequence.
    return decodeStrictUtf8(plain);
}

}  // namespace virav
