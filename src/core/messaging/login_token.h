#pragma once

#include <QDateTime>
#include <QString>

#include <chrono>
#include <optional>

namespace virav {

// The Yeastar login token a service remembers, with the time it was obtained. The device lets a
// token lapse after a while; a token is reused only while it is younger than kLifetime.
class LoginToken {
public:
    static constexpr std::chrono::minutes kLifetime{25};

    // The remembered token when fewer than kLifetime whole minutes have passed since it was
    // obtained. A clock that went back before the login counts as stale: the age is unknown.
    std::optional<QString> freshAt(const QDateTime& now) const;

    void remember(QString token, QDateTime obtainedAt);
    void forget();

private:
    std::optional<QString> token_;
    QDateTime obtainedAt_;
};

}  // namespace virav
