#include "core/security/keychain_secure_store.h"

#include <QCoreApplication>
#include <QPromise>
#include <QThread>
#include <qt6keychain/keychain.h>

#include <condition_variable>
#include <memory>
#include <mutex>
#include <utility>

namespace virav {

namespace {

// ---------------------------------------------------------------- the one thread of the jobs

// The process's "secure store" thread, an object living there that the jobs are posted to, and
// the number of jobs that still exist. One for the process, because the library's queue is.
struct KeyringThread {
    std::mutex mutex;
    std::condition_variable idle;
    int jobs = 0;
    bool ended = false;
    std::unique_ptr<QThread> thread;
    QObject* context = nullptr;  // lives on `thread`, which deletes it when it finishes
};

KeyringThread& keyringThread()
{
    static KeyringThread instance;
    return instance;
}

// Returns once no job exists any more, or the thread has ended.
void waitForTheJobs()
{
    KeyringThread& keyring = keyringThread();
    std::unique_lock lock(keyring.mutex);
    keyring.idle.wait(lock, [&keyring] { return keyring.jobs == 0 || keyring.ended; });
}

// Runs while the application object goes: the jobs still under way end first, then the thread.
void endKeyringThread()
{
    waitForTheJobs();
    KeyringThread& keyring = keyringThread();
    std::unique_ptr<QThread> thread;
    {
        std::lock_guard lock(keyring.mutex);
        keyring.ended = true;
        keyring.context = nullptr;
        thread = std::move(keyring.thread);
    }
    keyring.idle.notify_all();
    if (!thread)
        return;
    thread->quit();
    thread->wait();
}

// The object on the running thread, started by the first call; null without an application
// object (the thread's event loop needs one) and once it has gone.
QObject* keyringContext()
{
    KeyringThread& keyring = keyringThread();
    std::lock_guard lock(keyring.mutex);
    if (keyring.ended || !QCoreApplication::instance())
        return nullptr;
    if (!keyring.thread) {
        keyring.thread = std::make_unique<QThread>();
        keyring.thread->setObjectName(QStringLiteral("secure store"));
        auto context = std::make_unique<QObject>();
        context->moveToThread(keyring.thread.get());
        QObject::connect(keyring.thread.get(), &QThread::finished, context.get(), &QObject::deleteLater);
        keyring.context = context.release();  // owned by the thread from here on
        keyring.thread->start();
        qAddPostRoutine(&endKeyringThread);
    }
    return keyring.context;
}

// Counts one job from its request to the deletion of its object; shared by everything that
// belongs to the job, so the count drops when the last of them goes, however the job ended.
class JobTicket {
public:
    JobTicket()
    {
        KeyringThread& keyring = keyringThread();
        std::lock_guard lock(keyring.mutex);
        ++keyring.jobs;
    }
    ~JobTicket()
    {
        KeyringThread& keyring = keyringThread();
        {
            std::lock_guard lock(keyring.mutex);
            --keyring.jobs;
        }
        keyring.idle.notify_all();
    }
    JobTicket(const JobTicket&) = delete;
    JobTicket& operator=(const JobTicket&) = delete;
};

// ---------------------------------------------------------------- jobs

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

// On the keyring thread: makes the job for `key`, lets `prepare(job)` set it up, starts it, and
// completes `promise` from its finished() signal with what `complete(job, promise)` reports or
// the exception it throws. The connection owns the job until then.
template <class T, class Job, class Prepare, class Complete>
void startJob(const QString& key, const Prepare& prepare, const Complete& complete,
              const std::shared_ptr<QPromise<T>>& promise, const std::shared_ptr<JobTicket>& ticket)
{
    std::shared_ptr<JobPtr<Job>> owner;
    try {
        owner = std::make_shared<JobPtr<Job>>(makeJob<Job>(key));
        prepare(**owner);
    } catch (...) {
        promise->setException(std::current_exception());
        promise->finish();
        return;
    }
    Job* const raw = owner->get();
    QObject::connect(raw, &QKeychain::Job::finished, raw, [owner, promise, complete, ticket](QKeychain::Job*) {
        try {
            complete(static_cast<const Job&>(**owner), *promise);
        } catch (...) {
            promise->setException(std::current_exception());
        }
        promise->finish();
        // The connection holding `owner` and the ticket goes with the job, which ends the cycle.
        owner->reset();
    });
    raw->start();
}

// Posts the job to the keyring thread; the future finishes there.
template <class T, class Job, class Prepare, class Complete>
QFuture<T> run(const QString& key, Prepare prepare, Complete complete)
{
    auto promise = std::make_shared<QPromise<T>>();
    promise->start();
    QFuture<T> future = promise->future();
    QObject* const context = keyringContext();
    if (!context) {
        promise->setException(std::make_exception_ptr(
            SecureStoreError(QStringLiteral("The secure store is not available: the application is not running."),
                             SecureStoreError::Reason::Unavailable)));
        promise->finish();
        return future;
    }
    // A request still queued when the thread ends is dropped with its promise, which cancels it.
    QMetaObject::invokeMethod(
        context,
        [key, prepare = std::move(prepare), complete = std::move(complete), promise,
         ticket = std::make_shared<JobTicket>()] { startJob<T, Job>(key, prepare, complete, promise, ticket); },
        Qt::QueuedConnection);
    return future;
}

}  // namespace

KeychainSecureStore::KeychainSecureStore()
{
    // Started now, so that the first request finds the thread running.
    keyringContext();
}

KeychainSecureStore::~KeychainSecureStore()
{
    waitForTheJobs();
}

QString KeychainSecureStore::serviceName()
{
    return QStringLiteral("ViRAV");
}

QFuture<std::optional<QString>> KeychainSecureStore::read(const QString& key) const
{
    return run<std::optional<QString>, QKeychain::ReadPasswordJob>(
        key, [](QKeychain::ReadPasswordJob&) {},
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
    return run<void, QKeychain::WritePasswordJob>(
        key, [text](QKeychain::WritePasswordJob& job) { job.setTextData(text); },
        [](const QKeychain::WritePasswordJob& job, QPromise<void>&) {
            if (job.error() != QKeychain::NoError)
                throw storeError(job, QStringLiteral("write"));
        });
}

QFuture<void> KeychainSecureStore::remove(const QString& key)
{
    return run<void, QKeychain::DeletePasswordJob>(
        key, [](QKeychain::DeletePasswordJob&) {},
        [](const QKeychain::DeletePasswordJob& job, QPromise<void>&) {
            if (job.error() != QKeychain::NoError && job.error() != QKeychain::EntryNotFound)
                throw storeError(job, QStringLiteral("remove"));
        });
}

}  // namespace virav
