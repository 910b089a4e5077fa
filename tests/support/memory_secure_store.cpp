/*
 * Keeps the secure store in a hash. read, write and remove return futures that are already
 * finished, holding either the result or a SecureStoreError when that operation is set to fail.
 * Reads can instead be left pending for good. Failing operations are bits indexed by Operation and
 * share one reason.
 */
#include "support/memory_secure_store.h"

#include <exception>

namespace virav::test {

namespace {

// Returns a future already finished with a SecureStoreError that names the operation and the key.
template <class T>
QFuture<T> simulatedFailure(const char* operation, const QString& key, SecureStoreError::Reason reason)
{
    return QtFuture::makeExceptionalFuture<T>(std::make_exception_ptr(SecureStoreError(
        QStringLiteral("Simulated secure store failure: %1 \"%2\".").arg(QLatin1String(operation), key), reason)));
}

}  // namespace

QFuture<std::optional<QString>> MemorySecureStore::read(const QString& key) const
{
    // Unanswered takes precedence over failing. The promise is started and kept, so its future
    // stays running with no result.
    if (unanswered_) {
        pendingReads_.push_back(std::make_shared<QPromise<std::optional<QString>>>());
        pendingReads_.back()->start();
        return pendingReads_.back()->future();
    }
    if (fails(Operation::Read))
        return simulatedFailure<std::optional<QString>>("read", key, reason_);
    return QtFuture::makeReadyFuture(entry(key));
}

QFuture<void> MemorySecureStore::write(const QString& key, const QString& text)
{
    if (fails(Operation::Write))
        return simulatedFailure<void>("write", key, reason_);
    // Only writes that succeed are counted. A failing write changes neither the count nor the
    // entries.
    ++writeCount_;
    entries_.insert(key, text);
    return QtFuture::makeReadyFuture();
}

QFuture<void> MemorySecureStore::remove(const QString& key)
{
    if (fails(Operation::Remove))
        return simulatedFailure<void>("remove", key, reason_);
    entries_.remove(key);
    return QtFuture::makeReadyFuture();
}

std::optional<QString> MemorySecureStore::entry(const QString& key) const
{
    const auto found = entries_.constFind(key);
    if (found == entries_.cend())
        return std::nullopt;
    return *found;
}

void MemorySecureStore::setEntry(const QString& key, const QString& text)
{
    entries_.insert(key, text);
}

void MemorySecureStore::setFailing(Operation operation, bool failing, SecureStoreError::Reason reason)
{
    failing_.set(static_cast<std::size_t>(operation), failing);
    // The reason is shared, so setting it for one operation changes it for any operation already
    // failing. Turning a failure off also resets the reason, to Unavailable unless one is given.
    reason_ = reason;
}

bool MemorySecureStore::fails(Operation operation) const
{
    return failing_.test(static_cast<std::size_t>(operation));
}

}  // namespace virav::test
