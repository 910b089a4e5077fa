/*
 * Hands a secure-store key read to a worker thread and relays its outcome through a promise whose
 * future the caller holds. start() moves the context object onto the thread on first use, then
 * queues a lambda there that runs KeyService's read and forwards its key, error or cancellation to
 * the promise.
 */
#include "app/background_key_read.h"

#include "data/database/key_service.h"

#include <QPromise>

#include <memory>

namespace virav {

BackgroundKeyRead::BackgroundKeyRead(SecureStore& store) : store_(store)
{
    thread_.setObjectName(QStringLiteral("secure store"));
}

BackgroundKeyRead::~BackgroundKeyRead()
{
    thread_.quit();
    thread_.wait();
}

QFuture<QString> BackgroundKeyRead::start()
{
    auto promise = std::make_shared<QPromise<QString>>();
    promise->start();
    QFuture<QString> future = promise->future();
    // The thread starts once; later calls reuse it and queue another read on the same context.
    if (!thread_.isRunning()) {
        context_.moveToThread(&thread_);
        thread_.start();
    }
    // Queued, so the lambda runs on the worker's event loop rather than on the caller's thread.
    QMetaObject::invokeMethod(
        &context_,
        [store = &store_, promise] {
            // Passes on exactly what the read ended with: its key, its error, or its cancellation.
            const auto finish = [promise](QFuture<QString> done) {
                try {
                    done.waitForFinished();  // rethrows the store's error
                    // A read that finished without a value counts as cancelled, so the caller
                    // never reads a missing result.
                    if (done.isCanceled() || done.resultCount() == 0)
                        promise->future().cancel();
                    else
                        promise->addResult(done.result());
                } catch (...) {
                    promise->setException(std::current_exception());
                }
                promise->finish();
            };
            // getOrCreateKey can throw before it returns a future; that error reaches the promise
            // too.
            try {
                KeyService(*store).getOrCreateKey().then(QtFuture::Launch::Sync, finish);
            } catch (...) {
                promise->setException(std::current_exception());
                promise->finish();
            }
        },
        Qt::QueuedConnection);
    return future;
}

}  // namespace virav
