#pragma once

#include "core/security/security_errors.h"

#include <QFuture>
#include <QString>

#include <optional>

namespace virav {

// A store of small secret texts by key, such as the operating system's keychain. Asynchronous
// because the platform stores are; a failing operation finishes its future with a SecureStoreError.
class SecureStore {
public:
    virtual ~SecureStore() = default;

    SecureStore(const SecureStore&) = delete;
    SecureStore& operator=(const SecureStore&) = delete;

    // std::nullopt when there is no entry under `key`; an entry holding "" gives an empty text,
    // so that a caller can tell a missing entry from an empty one.
    virtual QFuture<std::optional<QString>> read(const QString& key) const = 0;

    // Creates the entry or replaces its text.
    virtual QFuture<void> write(const QString& key, const QString& text) = 0;

    // Removing an entry that does not exist succeeds: the caller only wants it gone.
    virtual QFuture<void> remove(const QString& key) = 0;

protected:
    SecureStore() = default;
};

}  // namespace virav
