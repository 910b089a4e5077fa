#pragma once

#include "features/common/session_provider.h"

namespace virav::bench {

// Signs in a user of the given role without a password: the screen benchmarks are about their
// screen, not the sign-in. Beside support/, which stays below the feature layer.
class BenchSession : public SessionController {
public:
    explicit BenchSession(QString role = QStringLiteral("super_admin")) : role_(std::move(role)) {}

    std::optional<User> build() override
    {
        User user;
        user.uuid = QStringLiteral("bench-") + role_;
        user.name = QStringLiteral("Bench ") + role_;
        user.role = role_;
        return user;
    }

private:
    QString role_;
};

}  // namespace virav::bench
