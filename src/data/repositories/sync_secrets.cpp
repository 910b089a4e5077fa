#include "data/repositories/sync_secrets.h"

#include "core/security/secure_store.h"

namespace virav {

SyncSecrets::SyncSecrets(SecureStore& store) : store_(store)
{}

QFuture<std::optional<QString>> SyncSecrets::read(const QString& key) const
{
    return store_.read(key).then(
        [](const std::optional<QString>& stored) { return stored && !stored->isEmpty() ? stored : std::nullopt; });
}

QFuture<void> SyncSecrets::write(const QString& key, const QString& value) const
{
    const QString trimmed = value.trimmed();
    if (trimmed.isEmpty())
        return store_.remove(key);
    return store_.write(key, trimmed);
}

}  // namespace virav
