#pragma once

#include "core/platform/clock.h"
#include "core/sync/sync_crypto.h"
#include "core/sync/sync_error.h"
#include "core/sync/sync_result.h"
#include "core/sync/sync_service.h"
#include "data/repositories/local_sync_store.h"
#include "data/repositories/sync_secrets.h"
#include "tables/sync_state_table.h"

#include <QByteArray>
#include <QFuture>
#include <QObject>
#include <QString>

#include <memory>
#include <optional>

namespace virav {

class AppDatabase;
class SecureStore;

// The one entry point of the sync screen: this PC's sync state, its secrets, "Sync now" and
// "Test connection". Call it from the UI thread; it must outlive the operations it starts.
class SyncRepository {
public:
    static inline const QString kNoServer = QStringLiteral("No server configured");
    static inline const QString kNoAddress = QStringLiteral("No server address saved yet.");
    static constexpr int kLastErrorLength = 200;

    SyncRepository(AppDatabase& database, SecureStore& secureStore, HubClient client = HubClient(),
                   platform::Clock clock = platform::systemClock(), PushLimits limits = {});
    ~SyncRepository();
    SyncRepository(const SyncRepository&) = delete;
    SyncRepository& operator=(const SyncRepository&) = delete;

    // The sync-state row, made first when there is none.
    QFuture<SyncStateData> state() const;
    // Stores the address trimmed and without any user name or password in it; a changed address
    // is audited under the actor. Changing it, like syncing, needs a stored, live, active user who
    // reaches the LAN Sync section (PermissionDeniedError otherwise, nothing changed or sent).
    QFuture<void> setServerUrl(const QString& address, const Actor& actor) const;

    // One synchronisation, with its outcome recorded in the sync-state row: on success the new
    // cursor and time and no error; on failure the error text (at most 200 characters), the rest
    // kept. A failure comes back as a failed result with the whole text and what was pushed and
    // pulled before it, never through the future; only a failure to record it does.
    QFuture<SyncResult> syncNow(const Actor& actor);

    // None when the hub answers; otherwise the message to show.
    QFuture<std::optional<QString>> testConnection();

    // The sealing object of the stored passphrase; none without one.
    QFuture<std::shared_ptr<const SyncCrypto>> crypto() const;

    const SyncSecrets& secrets() const { return secrets_; }

private:
    QFuture<std::shared_ptr<const SyncCrypto>> cryptoFor(const std::optional<QString>& passphrase) const;
    QFuture<SyncResult> recordSuccess(qint64 stateId, const SyncResult& result) const;
    QFuture<SyncResult> recordFailure(qint64 stateId, const QString& message,
                                      std::optional<int> httpStatus = std::nullopt, bool unreachable = false,
                                      SyncProgress progress = {}) const;

    AppDatabase& database_;
    SyncSecrets secrets_;
    platform::Clock clock_;
    LocalSyncStore store_;
    SyncService service_;
    // The sealing object of the latest passphrase, known by a digest of it; touched on the UI thread.
    struct KeyCache {
        QByteArray passphraseDigest;
        std::shared_ptr<const SyncCrypto> crypto;
    };
    std::shared_ptr<KeyCache> keyCache_ = std::make_shared<KeyCache>();
    std::unique_ptr<QObject> context_ = std::make_unique<QObject>();  // continuations die with the repository
};

}  // namespace virav
