#pragma once

#include "core/security/secure_store.h"

#include <QFuture>
#include <QHash>
#include <QString>

#include <optional>

namespace virav::bench {

// A secure store held in memory, for benchmarks that time the database or the start-up rather
// than the keyring.
class MemorySecureStore final : public SecureStore {
public:
    QFuture<std::optional<QString>> read(const QString& key) const override
    {
        return QtFuture::makeReadyFuture(entries_.contains(key) ? std::optional<QString>(entries_.value(key))
                                                                : std::nullopt);
    }
    QFuture<void> write(const QString& key, const QString& text) override
    {
        entries_.insert(key, text);
        return QtFuture::makeReadyFuture();
    }
    QFuture<void> remove(const QString& key) override
    {
        entries_.remove(key);
        return QtFuture::makeReadyFuture();
    }

private:
    QHash<QString, QString> entries_;
};

}  // namespace virav::bench
