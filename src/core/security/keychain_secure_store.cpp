#include "core/security/keychain_secure_store.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QPromise>
#include <QThread>
#include <qt6keychain/keychain.h>

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>
#include <utility>

namespace virav {

namespace {

// ---------------------------------------------------------------- the one thread of the jobs

// How long the end of the run waits for the jobs still under way, and then for the thread. A
// keyring whose unlock prompt nobody answers never finishes its job: the window has closed by then
// and nothing waits for the outcome, so such a job is abandoned rather than keeping the process.
constexpr std::chrono::seconds kJobsWaitAtExit{3};
constexpr std::chrono::seconds kThreadEndWait{2};

// The process's "secure store" thread, an object living there that the jobs are posted to, and
// the number of jobs that still exist. One for the process, because the library's queue is.
struct KeyringThread {
    std::mutex mutex;
    std::condition_variable idle;
    int jobs = 0;
    bool ended = false;
    // Set by the first wait for the jobs under way, so that the waits of one exit (the store's,
    // then the application object's) share one allowance; cleared once no job is left.
    std::optional<std::chrono::steady_clock::time_point> abandonAt;
    std::unique_ptr<QThread> thread;
    // Lives on `thread`, which deletes it when it finishes. Read and posted to under `mutex` only:
    // it is set to null, under the lock, before the thread is told to finish.
    QObject* context = nullptr;
};

KeyringThread& keyringThread()
{
    static KeyringThread instance;
    return instance;
}

// Returns once no job exists any more or the thread has ended, or when the jobs under way have had
// their allowance (then they are abandoned).
void waitForTheJobs()
{
    KeyringThread& keyring = keyringThread();
    std::unique_lock lock(keyring.mutex);
    if (keyring.jobs == 0 || keyring.ended)
        return;
    if (!keyring.abandonAt)
        keyring.abandonAt = std::chrono::steady_clock::now() + kJobsWaitAtExit;
    keyring.idle.wait_until(lock, *keyring.abandonAt, [&keyring] { return keyring.jobs == 0 || keyring.ended; });
}

// Runs while the application object goes: the jobs still under way end first (or are abandoned),
// then the thread.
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
    if (thread->wait(QDeadlineTimer(kThreadEndWait)))
        return;
    // Still inside the library after its loop was told to quit. Destroying a running thread object
    // would abort the process, so it is left to the end of the process, which is near.
    static_cast<void>(thread.release());
}

// Hands `work` to the thread's event loop, starting the thread with the first call. False, with
// `work` dropped, without an application object (the thread's event loop needs one) and once the
// thread has ended. Posted under the lock, so the object it is posted to cannot go meanwhile.
template <class Work>
bool postToKeyringThread(Work work)
{
    KeyringThread& keyring = keyringThread();
    std::lock_guard lock(keyring.mutex);
    if (keyring.ended || !QCoreApplication::instance())
        return false;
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
    // A request still queued when the thread ends is dropped with its promise, which cancels it.
    QMetaObject::invokeMethod(keyring.context, std::move(work), Qt::QueuedConnection);
    return true;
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
            if (--keyring.jobs == 0)
                keyring.abandonAt.reset();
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
    // The ticket is made before the lock is taken: its end takes the lock too.
    auto ticket = std::make_shared<JobTicket>();
    const bool posted = postToKeyringThread([key, prepare = std::move(prepare), complete = std::move(complete), promise,
                                             ticket] { startJob<T, Job>(key, prepare, complete, promise, ticket); });
    if (!posted) {
        promise->setException(std::make_exception_ptr(
            SecureStoreError(QStringLiteral("The secure store is not available: the application is not running."),
                             SecureStoreError::Reason::Unavailable)));
        promise->finish();
    }
    return future;
}

}  // namespace

KeychainSecureStore::KeychainSecureStore()
{
    // Started now, so that the first request finds the thread running.
    postToKeyringThread([] {});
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
