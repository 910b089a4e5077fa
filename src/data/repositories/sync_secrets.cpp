#include "data/repositories/sync_secrets.h"

#include "core/security/secure_store.h"
#include "core/state/hand_over.h"

namespace virav {

SyncSecrets::SyncSecrets(SecureStore& store) : store_(store)
{}

QFuture<std::optional<QString>> SyncSecrets::read(const QString& key) const
{
    // The store answers on a thread of its own: handed over to the application's.
    return handOver(store_.read(key)).then(applicationReceiver(), [](const std::optional<QString>& stored) {
        return stored && !stored->isEmpty() ? stored : std::nullopt;
    });
}

QFuture<void> SyncSecrets::write(const QString& key, const QString& value) const
{
    const QString trimmed = value.trimmed();
    if (trimmed.isEmpty())
        return store_.remove(key);
    return store_.write(key, trimmed);
}

}  // namespace virav
