#pragma once

#include "data/database/tables/users_table.h"
#include "features/auth/session_provider.h"

namespace virav::test {

// Stands in for sign-in: the test decides who is signed in. Override sessionProvider with it:
//   sessionProvider.overrideWith([] { return std::make_unique<test::TestSession>(); })
class TestSession : public SessionController {
public:
    std::optional<User> build() override { return std::nullopt; }
    void signIn(const QString& uuid, const QString& role)
    {
        User user;
        user.uuid = uuid;
        user.name = uuid;
        user.role = role;
        setState(user);
    }
    void signOut() { setState(std::nullopt); }
};

}  // namespace virav::test
