#pragma once

#include "core/security/secure_store.h"

#include <QHash>
#include <QPromise>

#include <bitset>
#include <memory>
#include <vector>

namespace virav::test {

// A SecureStore in memory whose futures are finished on return. It counts writes, so a test can
// tell that nothing was written, and can be told to fail chosen operations like an unreachable store.
class MemorySecureStore final : public SecureStore {
public:
    enum class Operation { Read, Write, Remove };

    QFuture<std::optional<QString>> read(const QString& key) const override;
    QFuture<void> write(const QString& key, const QString& text) override;
    QFuture<void> remove(const QString& key) override;

    // Looks at or sets an entry directly: not counted, never failing.
    std::optional<QString> entry(const QString& key) const;
    void setEntry(const QString& key, const QString& text);

    int writeCount() const { return writeCount_; }

    // From now on, `operation` finishes with a SecureStoreError for `reason` (or works again when
    // `failing` is false).
    void setFailing(Operation operation, bool failing = true,
                    SecureStoreError::Reason reason = SecureStoreError::Reason::Unavailable);

    // From now on, reads never finish, like a keyring waiting behind its unlock window.
    void setUnanswered() { unanswered_ = true; }

private:
    bool fails(Operation operation) const;

    QHash<QString, QString> entries_;
    int writeCount_ = 0;
    std::bitset<3> failing_;
    SecureStoreError::Reason reason_ = SecureStoreError::Reason::Unavailable;
    bool unanswered_ = false;
    // Kept unfinished for the store's life: a dropped promise would cancel its future.
    mutable std::vector<std::shared_ptr<QPromise<std::optional<QString>>>> pendingReads_;
};

}  // namespace virav::test
