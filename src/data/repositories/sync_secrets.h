#pragma once

#include <QFuture>
#include <QString>

#include <optional>

namespace virav {

class SecureStore;

// The hub's access token and the sealing passphrase, each in an entry of the operating system's
// secure store and nowhere else. Values are kept trimmed; an empty one removes the entry, and an
// empty entry reads as none. Reads finish on the application's thread, which must serve its
// events meanwhile; writes may finish on the store's own thread: hand them over (see handOver).
class SyncSecrets {
public:
    static inline const QString kTokenEntry = QStringLiteral("zovir_uvuv_udazo");
    static inline const QString kPassphraseEntry = QStringLiteral("udqbj_wioe_ydeuzsbbbr");

    explicit SyncSecrets(SecureStore& store);

    QFuture<std::optional<QString>> token() const { return read(kTokenEntry); }
    QFuture<std::optional<QString>> passphrase() const { return read(kPassphraseEntry); }
    QFuture<void> setToken(const QString& token) const { return write(kTokenEntry, token); }
    QFuture<void> setPassphrase(const QString& passphrase) const { return write(kPassphraseEntry, passphrase); }

    QFuture<std::optional<QString>> read(const QString& key) const;
    QFuture<void> write(const QString& key, const QString& value) const;

private:
    SecureStore& store_;
};

}  // namespace virav
