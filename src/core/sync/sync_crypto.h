#pragma once

#include "core/security/encryption_service.h"
#include "core/sync/sync_rows.h"

#include <QString>

#include <string>

namespace virav {

// Seals records under a key derived from the office's shared passphrase, so that the hub stores
// only ciphertext: a sealed row keeps `uuid`, `updated_at` and `deleted_at` readable (where the
// plain row has them) and carries the whole plain row, those three included, in `enc`, an
// AES-256-GCM envelope. Immutable and safe to share between threads.
class SyncCrypto {
public:
    // Fixed, and the same on every PC: PCs with the same passphrase derive the same key.
    static constexpr char kSaltLabel[] = "virav:sync:salt";
    static constexpr int kIterations = 120000;

    // PBKDF2-HMAC-SHA-256 of the passphrase's UTF-8 bytes. Costs tens of milliseconds: call it off
    // the UI thread. The passphrase is used as given (the secure store keeps it trimmed).
    static SyncCrypto fromPassphrase(const QString& passphrase);

    // Throws when the row cannot be written as JSON.
    RowMap seal(const RowMap& row) const;
    // The same from texts: the plain row's JSON text and that of its readable members, as a
    // pending row carries them; answers the sealed row's JSON text.
    std::string sealText(const std::string& plainJson, const std::string& readableJson) const;

    // The plain row of a sealed one. A row whose `enc` is missing, not a text or empty is returned
    // as it is. Throws (SyncError or SecurityError) when `enc` is not an envelope under this key
    // (another passphrase, altered data) or does not hold a JSON object.
    RowMap open(const RowMap& row) const;

    // True when the row carries a non-empty `enc` text.
    static bool isSealed(const RowMap& row);

    // Tells keys apart without revealing them: an HMAC of a fixed label under the key, in hex. The
    // same passphrase gives the same fingerprint on every PC.
    const std::string& fingerprint() const { return fingerprint_; }

private:
    SyncCrypto(EncryptionService cipher, std::string fingerprint);

    EncryptionService cipher_;
    std::string fingerprint_;
};

}  // namespace virav
