#include "features/sync/sync_page_controller.h"

#include "core/state/exception_message.h"
#include "core/sync/settled_future.h"
#include "features/sync/sync_providers.h"

namespace virav {
namespace {

using Tone = SyncMessage::Tone;

SyncMessage errorMessage(const std::exception_ptr& error)
{
    return {QStringLiteral("Error: ") + state::exceptionMessage(error), Tone::Error};
}

}  // namespace

QFuture<StoredSyncSecrets> SyncPageController::open()
{
    SyncPageState opened = state();
    opened.message.reset();
    setState(opened);
    const std::shared_ptr<SyncRepository> repository = ref().read(syncRepositoryProvider);
    return repository->secrets()
        .token()
        .then(context_.get(),
              [repository](const std::optional<QString>& token) {
                  return repository->secrets().passphrase().then([token](const std::optional<QString>& passphrase) {
                      return StoredSyncSecrets{token.value_or(QString()), passphrase.value_or(QString())};
                  });
              })
        .unwrap()
        .then(context_.get(), [this](QFuture<StoredSyncSecrets> read) {
            SyncPageState next = state();
            try {
                const StoredSyncSecrets stored = takeSettled(read);
                next.encrypted = !stored.passphrase.isEmpty();
                setState(next);
                return stored;
            } catch (...) {
                next.message = errorMessage(std::current_exception());
                setState(next);
                return StoredSyncSecrets{};
            }
        });
}

QFuture<void> SyncPageController::save(const SyncFields& fields)
{
    if (!begin(false))
        return QtFuture::makeReadyFuture();
    return saveFields(fields).then(context_.get(), [this](QFuture<void> saved) {
        try {
            takeSettled(saved);
            end(SyncMessage{kSaved, Tone::Success});
        } catch (...) {
            endWithError(std::current_exception());
        }
    });
}

QFuture<void> SyncPageController::testConnection(const SyncFields& fields)
{
    if (!begin(true))
        return QtFuture::makeReadyFuture();
    const std::shared_ptr<SyncRepository> repository = ref().read(syncRepositoryProvider);
    return saveFields(fields)
        .then(context_.get(), [repository] { return repository->testConnection(); })
        .unwrap()
        .then(context_.get(), [this](QFuture<std::optional<QString>> tested) {
            try {
                const std::optional<QString> problem = takeSettled(tested);
                end(problem ? SyncMessage{*problem, Tone::Error} : SyncMessage{kConnected, Tone::Success});
            } catch (...) {
                endWithError(std::current_exception());
            }
        });
}

QFuture<void> SyncPageController::syncNow(const SyncFields& fields)
{
    if (!begin(true))
        return QtFuture::makeReadyFuture();
    const std::shared_ptr<SyncRepository> repository = ref().read(syncRepositoryProvider);
    return saveFields(fields)
        .then(context_.get(), [repository] { return repository->syncNow(); })
        .unwrap()
        .then(context_.get(), [this](QFuture<SyncResult> synced) {
            try {
                end(resultMessage(takeSettled(synced)));
            } catch (...) {
                endWithError(std::current_exception());
            }
        });
}

SyncMessage SyncPageController::resultMessage(const SyncResult& result)
{
    if (!result.ok)
        return {QStringLiteral("Sync failed: ") + result.message, Tone::Error};
    QString text = QStringLiteral("Synced — pushed %1, pulled %2").arg(result.pushed).arg(result.pulled);
    if (result.skipped >= 1)
        text += QStringLiteral(", skipped %1").arg(result.skipped);
    text += QLatin1Char('.');
    if (result.unopened == 0)
        return {text, Tone::Success};
    text += QStringLiteral(" %1 sealed record(s) could not be opened: check that the passphrase is the same as on "
                           "the other PCs. They will come again with the next sync.")
                .arg(result.unopened);
    return {text, Tone::Warning};
}

QString SyncPageController::lastSyncText(const std::optional<QDateTime>& lastSyncAt)
{
    if (!lastSyncAt)
        return QStringLiteral("Never");
    return lastSyncAt->toLocalTime().toString(QStringLiteral("yyyy-MM-dd HH:mm"));
}

bool SyncPageController::begin(bool clearMessage)
{
    if (state().busy)
        return false;
    SyncPageState next = state();
    next.busy = true;
    if (clearMessage)
        next.message.reset();
    setState(next);
    return true;
}

QFuture<void> SyncPageController::saveFields(const SyncFields& fields)
{
    const std::shared_ptr<SyncRepository> repository = ref().read(syncRepositoryProvider);
    const bool encrypted = !fields.passphrase.trimmed().isEmpty();
    return repository->setServerUrl(fields.address.trimmed())
        .then(context_.get(), [repository, token = fields.token] { return repository->secrets().setToken(token); })
        .unwrap()
        .then(context_.get(),
              [repository, passphrase = fields.passphrase] { return repository->secrets().setPassphrase(passphrase); })
        .unwrap()
        .then(context_.get(), [this, encrypted] {
            SyncPageState next = state();
            next.encrypted = encrypted;
            setState(next);
        });
}

void SyncPageController::end(std::optional<SyncMessage> message)
{
    SyncPageState next = state();
    next.busy = false;
    next.message = std::move(message);
    setState(next);
}

void SyncPageController::endWithError(const std::exception_ptr& error)
{
    end(errorMessage(error));
}

}  // namespace virav
