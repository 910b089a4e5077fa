/*
 * Runs the sync screen's operations as chains of futures. Database work goes into AppDatabase::run
 * jobs, secrets come from SyncSecrets, and continuations run with context_ as their context, so
 * they stop when the repository is destroyed. syncNow checks permission and prepares the state row
 * in one job. It then gathers the token, passphrase, sealing object and key change into one
 * SyncRequest, hands it to SyncService and records the outcome through recordSuccess or
 * recordFailure. The sealing object is cached by a digest of its passphrase, so repeated syncs
 * with the same passphrase derive it once.
 */
#include "data/repositories/sync_repository.h"

#include "core/state/exception_message.h"
#include "core/state/hand_over.h"
#include "core/sync/hub_address.h"
#include "core/sync/settled_future.h"
#include "core/sync/sync_error.h"
#include "data/database/app_database.h"
#include "data/repositories/actor_permissions.h"
#include "data/repositories/device_place.h"
#include "data/repositories/pulled_page_pause.h"
#include "data/repositories/sync_state_row.h"

#include <QCryptographicHash>
#include <QtConcurrent/QtConcurrentRun>

namespace virav {
namespace {

using CryptoPtr = std::shared_ptr<const SyncCrypto>;

// The key derivation costs tens of milliseconds: off the UI thread.
QFuture<CryptoPtr> deriveCrypto(const QString& passphrase)
{
    return QtConcurrent::run(
        [passphrase] { return std::make_shared<const SyncCrypto>(SyncCrypto::fromPassphrase(passphrase)); });
}

QByteArray passphraseDigest(const QString& passphrase)
{
    // Only this digest goes into the key cache, so the same passphrase is recognised later without
    // the cache holding the passphrase itself.
    return QCryptographicHash::hash(passphrase.toUtf8(), QCryptographicHash::Sha256);
}

}  // namespace

// Members initialise in declaration order: clock_ is set before store_ takes it, and store_ before
// service_ takes it. Reordering the member declarations would hand them members not yet
// initialised.
SyncRepository::SyncRepository(AppDatabase& database, SecureStore& secureStore, HubClient client, platform::Clock clock,
                               PushLimits limits)
    : database_(database),
      secrets_(database, secureStore),
      clock_(std::move(clock)),
      store_(database, clock_),
      service_(store_, client, limits)
{}

SyncRepository::~SyncRepository() = default;

QFuture<SyncStateData> SyncRepository::state() const
{
    // The row is read before DevicePlace records anything, so the result is the row as found at
    // the start of the job.
    return database_.run([](SqlConnection& c) {
        SyncStateData row = SyncStateRow::read(c);
        DevicePlace::recordIfUnknown(c);
        return row;
    });
}

QFuture<void> SyncRepository::setServerUrl(const QString& address, const Actor& actor) const
{
    // Credentials are stripped on the calling thread, so the job never sees them. The second trim
    // removes whatever whitespace the stripping leaves at the ends.
    const QString stored = HubAddress::withoutCredentials(address.trimmed()).trimmed();
    // now is taken when the change is requested, not when the queued job runs.
    return database_.run([stored, actor, now = clock_()](SqlConnection& c) {
        // The permission check comes before the transaction opens, so a refused actor writes
        // nothing.
        ActorPermissions::requireSection(c, actor, Section::Sync, QStringLiteral("Changing the hub address"));
        Transaction transaction(c);
        const SyncStateData row = SyncStateRow::read(c);
        c.update(SyncStateCompanion{.serverUrl = stored, .updatedAt = now}, QStringLiteral("id = ?"), {row.id});
        // Only a real change is audited. Saving the same address again rewrites the row but adds
        // no audit entry.
        if (row.serverUrl != stored)
            AuditWriter::write(c, {QStringLiteral("update"), QStringLiteral("sync_settings"), std::nullopt,
                                   QStringLiteral("Hub address set to %1.").arg(AuditWriter::quoted(stored)), actor});
        transaction.commit();
    });
}

QFuture<std::shared_ptr<const SyncCrypto>> SyncRepository::crypto() const
{
    // unwrap flattens the future that cryptoFor returns from inside the continuation.
    return handOver(secrets_.passphrase())
        .then(context_.get(), [this](const std::optional<QString>& passphrase) { return cryptoFor(passphrase); })
        .unwrap();
}

// Derived once per passphrase: a synchronisation with nothing to move then costs no derivation.
QFuture<std::shared_ptr<const SyncCrypto>> SyncRepository::cryptoFor(const std::optional<QString>& passphrase) const
{
    // With no passphrase the result is a ready null object, and syncNow then adopts an empty
    // fingerprint.
    if (!passphrase)
        return QtFuture::makeReadyFuture(CryptoPtr());
    const QByteArray digest = passphraseDigest(*passphrase);
    // A cache hit needs both a cached object and an equal digest. A different passphrase derives
    // again and replaces the single cached entry.
    if (keyCache_->crypto && keyCache_->passphraseDigest == digest)
        return QtFuture::makeReadyFuture(keyCache_->crypto);
    return handOver(deriveCrypto(*passphrase))
        .then(context_.get(), [cache = keyCache_, digest](const CryptoPtr& crypto) {
            cache->passphraseDigest = digest;
            cache->crypto = crypto;
            return crypto;
        });
}

QFuture<SyncResult> SyncRepository::syncNow(const Actor& actor)
{
    QObject* const context = context_.get();
    // A file copied here from another PC takes a new device id first (see DevicePlace).
    struct Start {
        SyncStateData row;
        std::optional<QString> renewedFrom;
    };
    // now is the time of the request and is handed to DevicePlace if the device id is renewed.
    auto started = database_.run([actor, now = clock_()](SqlConnection& c) {
        ActorPermissions::requireSection(c, actor, Section::Sync, QStringLiteral("Synchronising"));
        // Without an address the page refuses, and nothing is written.
        SyncStateData row = SyncStateRow::read(c);
        // An empty address is reported from the UI side below, using this same row, so nothing is
        // paused, renewed or written.
        if (row.serverUrl.trimmed().isEmpty())
            return Start{std::move(row), std::nullopt};
        // A pull that stopped half-way, the process with it, left indexes paused: whole again first.
        PulledPagePause::endPull(c);
        std::optional<QString> renewedFrom = DevicePlace::renewIfMoved(c, now);
        // The row is read again because renewing can change it, its device id included, and the
        // request must carry the current values.
        return Start{SyncStateRow::read(c), std::move(renewedFrom)};
    });
    return handOver(std::move(started))
        .then(context,
              [this, context](const Start& start) -> QFuture<SyncResult> {
                  const SyncStateData& row = start.row;
                  // This failure carries cursor 0 and is not recorded in the state row.
                  if (row.serverUrl.trimmed().isEmpty())
                      return QtFuture::makeReadyFuture(SyncResult::failure(kNoServer, 0));
                  // The request is shared by the continuations below, and each one fills one part:
                  // the token, the sealing object, then whether held rows are retried.
                  auto request = std::make_shared<SyncRequest>(
                      SyncRequest{nullptr, row.deviceId, row.serverUrl, row.lastPulledSeq, std::nullopt, false});
                  return handOver(secrets_.token())
                      .then(context,
                            [this, request](const std::optional<QString>& token) {
                                request->token = token;
                                return secrets_.passphrase();
                            })
                      .unwrap()
                      .then(context, [this](const std::optional<QString>& passphrase) { return cryptoFor(passphrase); })
                      .unwrap()
                      .then(context,
                            [this, request](const CryptoPtr& crypto) {
                                request->crypto = crypto;
                                // A new or changed fingerprint marks every push-list row pending
                                // again and comes back true, which sets retryHeld.
                                return store_.adoptSealingKey(crypto ? crypto->fingerprint() : std::string());
                            })
                      .unwrap()
                      .then(context,
                            [this, request](bool newKey) {
                                request->retryHeld = newKey;
                                return service_.syncOnce(*request);
                            })
                      .unwrap()
                      .then(context,
                            [this, row, renewedFrom = start.renewedFrom](QFuture<SyncResult> done) {
                                try {
                                    SyncResult result = takeSettled(done);
                                    // The renewal is attached only to a success. recordSuccess
                                    // then forgets it, so the page learns of it once.
                                    result.renewedFromDeviceId = renewedFrom;
                                    return recordSuccess(row.id, result);
                                } catch (const SyncError& error) {
                                    // A SyncError keeps its status, reachability and progress. Any
                                    // other exception is recorded with the text
                                    // state::exceptionMessage gives, and with no status.
                                    return recordFailure(row.id, error.message(), error.httpStatus(),
                                                         error.unreachable(), error.progress());
                                } catch (...) {
                                    return recordFailure(row.id, state::exceptionMessage(std::current_exception()));
                                }
                            })
                      .unwrap();
              })
        .unwrap();
}

QFuture<SyncResult> SyncRepository::recordSuccess(qint64 stateId, const SyncResult& result) const
{
    return database_.run([stateId, result, now = clock_()](SqlConnection& c) {
        Transaction transaction(c);
        // The cursor moves to the hub's sequence from the result, and the stored error is cleared
        // in the same update.
        c.update(SyncStateCompanion{.lastPulledSeq = result.serverSeq,
                                    .lastSyncAt = std::optional<QDateTime>(now),
                                    .lastError = Value<std::optional<QString>>::null(),
                                    .updatedAt = now},
                 QStringLiteral("id = ?"), {stateId});
        if (result.renewedFromDeviceId)
            DevicePlace::forgetRenewal(c);  // told now, with this result
        transaction.commit();
        return result;
    });
}

QFuture<SyncResult> SyncRepository::recordFailure(qint64 stateId, const QString& message, std::optional<int> httpStatus,
                                                  bool unreachable, SyncProgress progress) const
{
    return database_.run([stateId, message, httpStatus, unreachable, progress, now = clock_()](SqlConnection& c) {
        // A pull that failed half-way leaves nothing paused behind it for the screens to read through.
        PulledPagePause::endPull(c);
        // Only the error and updatedAt are written, so the cursor and last sync time stay as they
        // were. The stored text is cut to kLastErrorLength characters, while the result keeps it
        // whole.
        c.update(
            SyncStateCompanion{.lastError = std::optional<QString>(message.left(kLastErrorLength)), .updatedAt = now},
            QStringLiteral("id = ?"), {stateId});
        // Pages pulled before the failure keep their cursor; the result tells where it stands.
        const auto cursor =
            c.selectFirst(QStringLiteral("SELECT last_pulled_seq FROM sync_state WHERE id = ?"), {stateId});
        SyncResult failed = SyncResult::failure(message, cursor ? cursor->integer(u"last_pulled_seq").value_or(0) : 0);
        failed.httpStatus = httpStatus;
        failed.unreachable = unreachable;
        // What was done before the failure stays done, and the page says so.
        failed.pushed = progress.pushed;
        failed.pulled = progress.pulled;
        return failed;
    });
}

QFuture<std::optional<QString>> SyncRepository::testConnection()
{
    QObject* const context = context_.get();
    return handOver(state())
        .then(context,
              [this, context](const SyncStateData& row) -> QFuture<std::optional<QString>> {
                  // Nothing is sent without an address, and the message comes back as a value, not
                  // as a failed future.
                  if (row.serverUrl.trimmed().isEmpty())
                      return QtFuture::makeReadyFuture(std::optional<QString>(kNoAddress));
                  return handOver(secrets_.token())
                      .then(context,
                            [this, url = row.serverUrl](const std::optional<QString>& token) {
                                // Only the address and token are used, so no sealing key is needed
                                // to check the connection.
                                return service_.checkConnection(url, token);
                            })
                      .unwrap();
              })
        .unwrap();
}

}  // namespace virav
