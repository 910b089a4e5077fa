/*
 * Keeps one token with its login time: remember replaces both and forget clears both.
 */
#include "core/messaging/login_token.h"

namespace virav {

std::optional<QString> LoginToken::freshAt(const QDateTime& now) const
{
    if (!token_)
        return std::nullopt;
    const qint64 ageSeconds = obtainedAt_.secsTo(now);
    // Integer division floors the age: 1499 s is 24 whole minutes and still fresh, while 1500 s is
    // 25 and stale.
    const qint64 wholeMinutes = ageSeconds / 60;
    if (ageSeconds < 0 || wholeMinutes >= kLifetime.count())
        return std::nullopt;
    return token_;
}

void LoginToken::remember(QString token, QDateTime obtainedAt)
{
    token_ = std::move(token);
    obtainedAt_ = std::move(obtainedAt);
}

void LoginToken::forget()
{
    token_.reset();
    obtainedAt_ = {};
}

}  // namespace virav
