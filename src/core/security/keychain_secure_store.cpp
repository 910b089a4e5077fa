#include "core/security/keychain_secure_store.h"

#include <QPromise>
#include <qt6keychain/keychain.h>

#include <memory>
#include <utility>

namespace virav {

namespace {

// A job may be destroyed neither from inside its own finished() signal nor while the backend still
// holds a callback to it, so it is released only after it has finished, through the event loop.
struct DeleteLater {
    void operator()(QObject* object) const { object->deleteLater(); }
};

template <class Job>
using JobPtr = std::unique_ptr<Job, DeleteLater>;

template <class Job>
JobPtr<Job> makeJob(const QString& key)
{
    JobPtr<Job> job(new Job(KeychainSecureStore::serviceName()));
    job->setAutoDelete(false);
    job->setInsecureFallback(false);
    job->setKey(key);
    return job;
}

SecureStoreError storeError(const QKeychain::Job& job, const QString& action)
{
    const bool locked = job.error() == QKeychain::AccessDenied || job.error() == QKeychain::AccessDeniedByUser;
    return SecureStoreError(
        QStringLiteral("Could not %1 \"%2\" in the secure store: %3").arg(action, job.key(), job.errorString()),
        locked ? SecureStoreError::Reason::Locked : SecureStoreError::Reason::Unavailable);
}

// Starts `job` and completes the returned future from its finished() signal, with what
// `complete(job, promise)` reports or the exception it throws. The operation owns the job until then.
template <class T, class Job, class Complete>
QFuture<T> run(JobPtr<Job> job, Complete complete)
{
    struct Operation {
        QPromise<T> promise;
        JobPtr<Job> job;
    };
    auto operation = std::make_shared<Operation>();
    operation->job = std::move(job);
    operation->promise.start();
    QFuture<T> future = operation->promise.future();

    Job* const raw = operation->job.get();
    QObject::connect(raw, &QKeychain::Job::finished, raw, [operation, complete](QKeychain::Job*) {
        try {
            complete(static_cast<const Job&>(*operation->job), operation->promise);
        } catch (...) {
            operation->promise.setException(std::current_exception());
        }
        operation->promise.finish();
        // The connection holding `operation` goes with the job, which ends the ownership cycle.
        operation->job.reset();
    });
    raw->start();
    return future;
}

}  // namespace

QString KeychainSecureStore::serviceName()
{
    return QStringLiteral("ViRAV");
}

QFuture<std::optional<QString>> KeychainSecureStore::read(const QString& key) const
{
    return run<std::optional<QString>>(
        makeJob<QKeychain::ReadPasswordJob>(key),
        [](const QKeychain::ReadPasswordJob& job, QPromise<std::optional<QString>>& promise) {
            switch (job.error()) {
            case QKeychain::NoError:
                promise.addResult(std::optional<QString>(job.textData()));
                return;
            case QKeychain::EntryNotFound:
                promise.addResult(std::optional<QString>());
                return;
            default:
                throw storeError(job, QStringLiteral("read"));
            }
        });
}

QFuture<void> KeychainSecureStore::write(const QString& key, const QString& text)
{
    auto job = makeJob<QKeychain::WritePasswordJob>(key);
    job->setTextData(text);
    return run<void>(std::move(job), [](const QKeychain::WritePasswordJob& finished, QPromise<void>&) {
        if (finished.error() != QKeychain::NoError)
            throw storeError(finished, QStringLiteral("write"));
    });
}

QFuture<void> KeychainSecureStore::remove(const QString& key)
{
    return run<void>(makeJob<QKeychain::DeletePasswordJob>(key),
                     [](const QKeychain::DeletePasswordJob& job, QPromise<void>&) {
                         if (job.error() != QKeychain::NoError && job.error() != QKeychain::EntryNotFound)
                             throw storeError(job, QStringLiteral("remove"));
                     });
}

}  // namespace virav
