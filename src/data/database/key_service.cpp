/*
 * Keeps this PC's database key in the secure store. getOrCreateKey reads the entry; when it is
 * missing or empty, it draws a new key, writes it, and yields it once the write succeeds. Each
 * store result is handed back to the application's thread before the next step runs. generateKey
 * and storedKeyBytes convert between random bytes, the stored text and the key bytes.
 */
#include "data/database/key_service.h"

#include "core/security/encryption_service.h"
#include "core/security/secure_store.h"
#include "core/security/security_errors.h"
#include "core/state/hand_over.h"

#include <QByteArray>

#include <openssl/crypto.h>
#include <openssl/rand.h>

#include <array>

namespace virav {

namespace {
constexpr int keyBytes = 32;
}

KeyService::KeyService(SecureStore& store) : store_(&store)
{}

QString KeyService::entryName()
{
    return QStringLiteral("virav_db_key");
}

QFuture<QString> KeyService::getOrCreateKey()
{
    // The store answers on a thread of its own: each step is handed over to the application's.
    // The steps capture the store, not `this`, so the service may go before the future.
    SecureStore* const store = store_;
    QObject* const application = applicationReceiver();
    return handOver(store->read(entryName()))
        .then(application,
              [store, application](const std::optional<QString>& existing) -> QFuture<QString> {
                  if (existing && !existing->isEmpty())
                      return QtFuture::makeReadyFuture(*existing);
                  const QString key = generateKey();
                  // The new key is yielded only after the write finishes, so a failed write fails
                  // the future instead of yielding a key the store never kept.
                  return handOver(store->write(entryName(), key)).then(application, [key] { return key; });
              })
        .unwrap();
}

QString KeyService::generateKey()
{
    std::array<unsigned char, keyBytes> random{};
    if (RAND_bytes(random.data(), keyBytes) != 1)
        throw CryptoError(QStringLiteral("Could not draw random bytes for the key."));
    QByteArray raw(reinterpret_cast<const char*>(random.data()), keyBytes);
    // The raw bytes are wiped with OPENSSL_cleanse in the array and again in the QByteArray once
    // the text has been made from them.
    OPENSSL_cleanse(random.data(), random.size());
    const QString key =
        QString::fromLatin1(raw.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
    OPENSSL_cleanse(raw.data(), static_cast<size_t>(raw.size()));
    return key;
}

QByteArray KeyService::storedKeyBytes(const QString& keyText)
{
    try {
        // Each decoder failure becomes a StoredKeyError with the decoder's message: a format error
        // maps to NotBase64, an invalid-argument error to TooShort.
        return EncryptionService::decodeKey(keyText);
    } catch (const FormatError& error) {
        throw StoredKeyError(StoredKeyError::Problem::NotBase64, error.message());
    } catch (const InvalidArgumentError& error) {
        throw StoredKeyError(StoredKeyError::Problem::TooShort, error.message());
    }
}

}  // namespace virav
