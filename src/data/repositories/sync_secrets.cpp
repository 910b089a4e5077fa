#include "data/repositories/sync_secrets.h"

#include "core/security/secure_store.h"
#include "core/state/hand_over.h"
#include "data/database/app_database.h"
#include "data/repositories/actor_permissions.h"

namespace virav {

SyncSecrets::SyncSecrets(AppDatabase& database, SecureStore& store) : database_(database), store_(store)
{}

QFuture<std::optional<QString>> SyncSecrets::read(const QString& key) const
{
    // The store answers on a thread of its own: handed over to the application's.
    return handOver(store_.read(key)).then(applicationReceiver(), [](const std::optional<QString>& stored) {
        return stored && !stored->isEmpty() ? stored : std::nullopt;
    });
}

QFuture<void> SyncSecrets::setToken(const QString& token, const Actor& actor) const
{
    return write(kTokenEntry, token, actor, QStringLiteral("the hub token"));
}

QFuture<void> SyncSecrets::setPassphrase(const QString& passphrase, const Actor& actor) const
{
    return write(kPassphraseEntry, passphrase, actor, QStringLiteral("the sync passphrase"));
}

QFuture<void> SyncSecrets::write(const QString& key, const QString& value, const Actor& actor,
                                 const QString& what) const
{
    SecureStore* const store = &store_;
    return database_.run([store, key, trimmed = value.trimmed(), actor, what](SqlConnection& c) {
        ActorPermissions::requireSection(c, actor, Section::Sync, QStringLiteral("Changing %1").arg(what));
        // The store answers on a thread of its own, never through this one, so the waits cannot
        // lock up; a store that fails throws from them, before anything is audited.
        const std::optional<QString> stored = store->read(key).result();
        if (stored.value_or(QString()) == trimmed)
            return;
        (trimmed.isEmpty() ? store->remove(key) : store->write(key, trimmed)).waitForFinished();
        AuditWriter::write(
            c, {QStringLiteral("update"), QStringLiteral("sync_settings"), std::nullopt,
                (trimmed.isEmpty() ? QStringLiteral("Removed %1.") : QStringLiteral("Changed %1.")).arg(what), actor});
    });
}

}  // namespace virav
