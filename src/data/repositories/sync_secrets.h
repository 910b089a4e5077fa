#pragma once

#include "data/repositories/audit_writer.h"

#include <QFuture>
#include <QString>

#include <optional>

namespace virav {

class AppDatabase;
class SecureStore;

// The hub's access token and the sealing passphrase, each in an entry of the operating system's
// secure store and nowhere else. Values are kept trimmed; an empty one removes the entry, and an
// empty entry reads as none. Reads finish on the application's thread, which must serve its
// events meanwhile.
//
// A change needs a stored, live, active user who reaches the LAN Sync section
// (PermissionDeniedError otherwise, the entry untouched); a change that alters the entry writes
// its audit entry under that user, never the secret itself. Check, change and entry are one job
// on the database worker, which waits there for the store: the refusal reaches the session as any
// other refused write does.
class SyncSecrets {
public:
    static inline const QString kTokenEntry = QStringLiteral("zovir_uvuv_udazo");
    static inline const QString kPassphraseEntry = QStringLiteral("udqbj_wioe_ydeuzsbbbr");

    SyncSecrets(AppDatabase& database, SecureStore& store);

    QFuture<std::optional<QString>> token() const { return read(kTokenEntry); }
    QFuture<std::optional<QString>> passphrase() const { return read(kPassphraseEntry); }
    QFuture<void> setToken(const QString& token, const Actor& actor) const;
    QFuture<void> setPassphrase(const QString& passphrase, const Actor& actor) const;

private:
    QFuture<std::optional<QString>> read(const QString& key) const;
    QFuture<void> write(const QString& key, const QString& value, const Actor& actor, const QString& what) const;

    AppDatabase& database_;
    SecureStore& store_;
};

}  // namespace virav
