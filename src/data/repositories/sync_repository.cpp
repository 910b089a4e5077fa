#include "data/repositories/sync_repository.h"

#include "core/state/exception_message.h"
#include "core/sync/hub_address.h"
#include "core/sync/settled_future.h"
#include "data/database/app_database.h"
#include "data/repositories/sync_state_row.h"

#include <QtConcurrent/QtConcurrentRun>

namespace virav {
namespace {

using CryptoPtr = std::shared_ptr<const SyncCrypto>;

// What a synchronisation has read from the secure store so far: the values to use, and the
// secrets that must not appear in a failure text.
struct SyncSettings {
    std::optional<QString> token;
    std::optional<QString> passphrase;
    CryptoPtr crypto;
};

// The key derivation costs tens of milliseconds: off the UI thread.
QFuture<CryptoPtr> cryptoFor(const std::optional<QString>& passphrase)
{
    if (!passphrase)
        return QtFuture::makeReadyFuture(CryptoPtr());
    return QtConcurrent::run([passphrase = *passphrase] {
        return std::make_shared<const SyncCrypto>(SyncCrypto::fromPassphrase(passphrase));
    });
}

}  // namespace

SyncRepository::SyncRepository(AppDatabase& database, SecureStore& secureStore, HubClient client, platform::Clock clock,
                               PushLimits limits)
    : database_(database),
      secrets_(secureStore),
      clock_(std::move(clock)),
      store_(database, clock_),
      service_(store_, client, limits)
{}

SyncRepository::~SyncRepository() = default;

QFuture<SyncStateData> SyncRepository::state() const
{
    return database_.run([](SqlConnection& c) { return SyncStateRow::read(c); });
}

QFuture<void> SyncRepository::setServerUrl(const QString& address) const
{
    const QString stored = HubAddress::withoutCredentials(address.trimmed()).trimmed();
    return database_.run([stored, now = clock_()](SqlConnection& c) {
        const SyncStateData row = SyncStateRow::read(c);
        c.update(SyncStateCompanion{.serverUrl = stored, .updatedAt = now}, QStringLiteral("id = ?"), {row.id});
    });
}

QFuture<std::shared_ptr<const SyncCrypto>> SyncRepository::crypto() const
{
    return secrets_.passphrase()
        .then(context_.get(), [](const std::optional<QString>& passphrase) { return cryptoFor(passphrase); })
        .unwrap();
}

QFuture<SyncResult> SyncRepository::syncNow()
{
    QObject* const context = context_.get();
    return state()
        .then(context,
              [this, context](const SyncStateData& row) -> QFuture<SyncResult> {
                  if (row.serverUrl.trimmed().isEmpty())
                      return QtFuture::makeReadyFuture(SyncResult::failure(kNoServer, 0));
                  auto settings = std::make_shared<SyncSettings>();
                  return secrets_.token()
                      .then(context,
                            [this, settings](const std::optional<QString>& token) {
                                settings->token = token;
                                return secrets_.passphrase();
                            })
                      .unwrap()
                      .then(context,
                            [settings](const std::optional<QString>& passphrase) {
                                settings->passphrase = passphrase;
                                return cryptoFor(passphrase);
                            })
                      .unwrap()
                      .then(context,
                            [this, settings, row](const CryptoPtr& crypto) {
                                return service_.syncOnce(
                                    {crypto, row.deviceId, row.serverUrl, row.lastPulledSeq, settings->token});
                            })
                      .unwrap()
                      .then(context,
                            [this, settings, row](QFuture<SyncResult> done) {
                                try {
                                    return recordSuccess(row.id, takeSettled(done));
                                } catch (...) {
                                    const QString text = state::exceptionMessage(std::current_exception());
                                    return recordFailure(row.id,
                                                         withoutSecrets(text, {settings->token, settings->passphrase}));
                                }
                            })
                      .unwrap();
              })
        .unwrap();
}

QFuture<SyncResult> SyncRepository::recordSuccess(qint64 stateId, const SyncResult& result) const
{
    return database_.run([stateId, result, now = clock_()](SqlConnection& c) {
        c.update(SyncStateCompanion{.lastPulledSeq = result.serverSeq,
                                    .lastSyncAt = std::optional<QDateTime>(now),
                                    .lastError = Value<std::optional<QString>>::null(),
                                    .updatedAt = now},
                 QStringLiteral("id = ?"), {stateId});
        return result;
    });
}

QFuture<SyncResult> SyncRepository::recordFailure(qint64 stateId, const QString& message) const
{
    return database_.run([stateId, message, now = clock_()](SqlConnection& c) {
        c.update(
            SyncStateCompanion{.lastError = std::optional<QString>(message.left(kLastErrorLength)), .updatedAt = now},
            QStringLiteral("id = ?"), {stateId});
        // Pages pulled before the failure keep their cursor; the result tells where it stands.
        const auto cursor =
            c.selectFirst(QStringLiteral("SELECT last_pulled_seq FROM sync_state WHERE id = ?"), {stateId});
        return SyncResult::failure(message, cursor ? cursor->integer(u"last_pulled_seq").value_or(0) : 0);
    });
}

QFuture<std::optional<QString>> SyncRepository::testConnection()
{
    QObject* const context = context_.get();
    return state()
        .then(context,
              [this, context](const SyncStateData& row) -> QFuture<std::optional<QString>> {
                  if (row.serverUrl.trimmed().isEmpty())
                      return QtFuture::makeReadyFuture(std::optional<QString>(kNoAddress));
                  return secrets_.token()
                      .then(context,
                            [this, url = row.serverUrl](const std::optional<QString>& token) {
                                return service_.checkConnection(url, token);
                            })
                      .unwrap();
              })
        .unwrap();
}

}  // namespace virav
