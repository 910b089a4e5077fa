#pragma once

#include "features/auth/session_provider.h"

namespace virav::bench {

// Signs in a super administrator without a password: the screen benchmarks are about their
// screen, not the sign-in. Beside support/, which stays below the feature layer.
class BenchSession : public SessionController {
public:
    std::optional<User> build() override
    {
        User user;
        user.uuid = QStringLiteral("bench-admin");
        user.name = QStringLiteral("Bench Admin");
        user.role = QStringLiteral("super_admin");
        return user;
    }
};

}  // namespace virav::bench
