#pragma once

#include "features/common/session_provider.h"
#include "tables/users_table.h"

namespace virav::test {

// Stands in for sign-in: the test decides who is signed in. Override sessionProvider with it:
//   sessionProvider.overrideWith([] { return std::make_unique<test::TestSession>(); })
class TestSession : public SessionController {
public:
    std::optional<User> build() override { return std::nullopt; }
    // The user's name is its uuid unless given.
    void signIn(const QString& uuid, const QString& role, const QString& name = {})
    {
        User user;
        user.uuid = uuid;
        user.name = name.isEmpty() ? uuid : name;
        user.role = role;
        setState(user);
    }
    void signOut() { setState(std::nullopt); }
};

}  // namespace virav::test
