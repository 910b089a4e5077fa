/*
 * Derives one key from a passphrase with PBKDF2-HMAC-SHA256 over a fixed salt label, and a hex
 * fingerprint of that key as an HMAC-SHA256 of another fixed label. Sealing keeps a row's uuid,
 * updated_at and deleted_at in the clear and puts the whole row's JSON, encrypted by
 * EncryptionService, under "enc". Opening decrypts "enc" and parses it back, and accepts only an
 * object. A row counts as sealed only while "enc" is a non-empty string.
 */
#include "core/sync/sync_crypto.h"

#include "core/security/security_errors.h"
#include "core/sync/sync_error.h"

#include <openssl/evp.h>
#include <openssl/hmac.h>

#include <cstring>

namespace virav {
namespace {

// These stay readable so that a row that cannot be opened can still be held by its uuid and
// updated_at.
constexpr const char* kReadableMembers[] = {"uuid", "updated_at", "deleted_at"};

QByteArray deriveKey(const QString& passphrase)
{
    const QByteArray password = passphrase.toUtf8();
    QByteArray key(EncryptionService::keySize, Qt::Uninitialized);
    const int ok = PKCS5_PBKDF2_HMAC(password.constData(), int(password.size()),
                                     reinterpret_cast<const unsigned char*>(SyncCrypto::kSaltLabel),
                                     int(std::strlen(SyncCrypto::kSaltLabel)), SyncCrypto::kIterations, EVP_sha256(),
                                     int(key.size()), reinterpret_cast<unsigned char*>(key.data()));
    // PKCS5_PBKDF2_HMAC returns 1 on success; anything else leaves the key unfilled.
    if (ok != 1)
        throw CryptoError(QStringLiteral("Deriving the sync key failed."));
    return key;
}

std::string keyFingerprint(const QByteArray& key)
{
    static constexpr char kLabel[] = "virav:sync:key-fingerprint";
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    if (!HMAC(EVP_sha256(), key.constData(), int(key.size()), reinterpret_cast<const unsigned char*>(kLabel),
              std::strlen(kLabel), digest, &length))
        throw CryptoError(QStringLiteral("Deriving the sync key failed."));
    // A SHA-256 digest is 32 bytes, so the fingerprint is 64 hex characters.
    return QByteArray(reinterpret_cast<const char*>(digest), int(length)).toHex().toStdString();
}

}  // namespace

SyncCrypto::SyncCrypto(EncryptionService cipher, std::string fingerprint)
    : cipher_(std::move(cipher)),
      fingerprint_(std::move(fingerprint))
{}

SyncCrypto SyncCrypto::fromPassphrase(const QString& passphrase)
{
    const QByteArray key = deriveKey(passphrase);
    return SyncCrypto(EncryptionService(key), keyFingerprint(key));
}

RowMap SyncCrypto::seal(const RowMap& row) const
{
    RowMap readable = RowMap::object();
    for (const char* member : kReadableMembers) {
        // A member the row lacks is left out rather than written as null.
        if (const auto found = row.find(member); found != row.end())
            readable[member] = *found;
    }
    try {
        // dump() throws on a string that is not valid UTF-8, which surfaces as a SyncError.
        return RowMap::parse(sealText(row.dump(), readable.dump()));
    } catch (const nlohmann::json::exception&) {
        throw SyncError(QStringLiteral("A record could not be written as JSON for sealing."));
    }
}

std::string SyncCrypto::sealText(const std::string& plainJson, const std::string& readableJson) const
{
    RowMap sealed;
    try {
        sealed = RowMap::parse(readableJson);
    } catch (const nlohmann::json::exception&) {
        throw SyncError(QStringLiteral("A record's readable members are not JSON."));
    }
    // "enc" is set after parsing, so an "enc" among the readable members is overwritten.
    sealed["enc"] = cipher_.encrypt(QString::fromStdString(plainJson)).toStdString();
    return sealed.dump();
}

RowMap SyncCrypto::open(const RowMap& row) const
{
    // A plain row is returned unchanged, without decrypting.
    if (!isSealed(row))
        return row;
    const QString plain = cipher_.decrypt(QString::fromStdString(row["enc"].get_ref<const std::string&>()));
    RowMap opened;
    try {
        opened = RowMap::parse(plain.toStdString());
    } catch (const nlohmann::json::exception&) {
        throw SyncError(QStringLiteral("A sealed record does not hold JSON."));
    }
    // A sealed text holding an array, a number or a string is refused.
    if (!opened.is_object())
        throw SyncError(QStringLiteral("A sealed record does not hold a JSON object."));
    return opened;
}

bool SyncCrypto::isSealed(const RowMap& row)
{
    const auto found = row.find("enc");
    return found != row.end() && found->is_string() && !found->get_ref<const std::string&>().empty();
}

}  // namespace virav
