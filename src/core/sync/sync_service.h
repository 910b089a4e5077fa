#pragma once

#include "core/sync/hub_client.h"
#include "core/sync/sync_crypto.h"
#include "core/sync/sync_local_store.h"
#include "core/sync/sync_result.h"

#include <QFuture>
#include <QObject>
#include <QString>

#include <chrono>
#include <memory>
#include <optional>

namespace virav {

// What one synchronisation needs to know.
struct SyncRequest {
    std::shared_ptr<const SyncCrypto> crypto;  // none: rows travel plain
    QString deviceId;
    QString hubAddress;
    qint64 cursor = 0;  // the pull position saved after the last synchronisation
    std::optional<QString> token;
    bool retryHeld = false;  // the passphrase changed: try the rows kept aside again
};

// Exchanges records between this PC's database and the office hub. A synchronisation pushes the
// pending rows in batches, each marked synced after the hub took it, then pulls the hub's changes
// since the cursor page by page, each page written with its cursor in one transaction. Runs on
// the UI thread as a chain of continuations: database work runs on the database worker, JSON
// writing, sealing and opening on the thread pool, requests on the network client. The store
// must outlive every synchronisation started on it.
class SyncService {
public:
    // Longest a synchronisation may run: a hub that keeps saying it has more ends it here (the
    // next one goes on from the cursor it reached).
    static constexpr std::chrono::milliseconds kDefaultMaxDuration = std::chrono::minutes(30);

    explicit SyncService(SyncLocalStore& store, HubClient client = HubClient(), PushLimits limits = {},
                         std::chrono::milliseconds maxDuration = kDefaultMaxDuration);
    ~SyncService();
    SyncService(const SyncService&) = delete;
    SyncService& operator=(const SyncService&) = delete;

    // A successful result, or a SyncError (or a database error) through the future. On failure,
    // batches that the hub took stay marked and pages that were written stay written with their
    // cursor; the rest is as before.
    QFuture<SyncResult> syncOnce(SyncRequest request);

    // None when the hub answers its health check and a pull with this token; otherwise the
    // message that says what is wrong.
    QFuture<std::optional<QString>> checkConnection(const QString& hubAddress,
                                                    const std::optional<QString>& token) const;

    static QString pullPath(qint64 since, const QString& deviceId);
    // The same, asking for at most `rows` rows; a hub that knows no such limit answers as it would.
    static QString pullPath(qint64 since, const QString& deviceId, int rows);
    // The rows the first page of a pull asks for, and the most any later page asks for: each asks
    // twice as many as the one before. A page is written while the next one travels and is read,
    // so a small first page sets the database to work early, and larger ones follow as fast as
    // they are written.
    static constexpr int kFirstPageRows = 4000;
    static constexpr int kLargestPageRows = 1 << 20;
    // The pull of this PC's own rows after `since`, and no other's.
    static QString ownRowsPath(qint64 since, const QString& deviceId);

    static inline const QString kCannotReach =
        QStringLiteral("Cannot reach the hub. Check the address, and that this PC is on the office LAN.");
    static inline const QString kWrongToken = QStringLiteral("Wrong access token. It must match the hub exactly.");
    static inline const QString kEndpointFailed = QStringLiteral("Hub is reachable, but the sync endpoint failed: ");

    // What the sync page says of a failure, the same words for "Test connection" and "Sync now":
    // a hub that cannot be reached, a wrong token, a hub that refused the request, else the
    // failure's own text.
    static QString failureText(const QString& message, std::optional<int> httpStatus, bool unreachable);

private:
    SyncLocalStore& store_;
    HubClient client_;
    PushLimits limits_;
    std::chrono::milliseconds maxDuration_;
    std::unique_ptr<QObject> context_ = std::make_unique<QObject>();  // continuations die with the service
};

}  // namespace virav
