#pragma once

#include "data/database/app_database.h"
#include "features/common/app_database_provider.h"
#include "features/common/session_provider.h"
#include "tables/users_table.h"

#include <exception>

namespace virav::test {

// Stands in for sign-in: the test decides who is signed in. Override sessionProvider with it:
//   sessionProvider.overrideWith([] { return std::make_unique<test::TestSession>(); })
class TestSession : public SessionController {
public:
    std::optional<User> build() override { return std::nullopt; }
    // The user's name is its uuid unless given. The engine checks who acts against the users
    // table, so a user that the test has not stored is stored now, live and active, with that role
    // (and given the role again at each sign-in); one the test stored is left as it is.
    void signIn(const QString& uuid, const QString& role, const QString& name = {})
    {
        User user;
        user.uuid = uuid;
        user.name = name.isEmpty() ? uuid : name;
        user.role = role;
        storeIfMissing(user);
        setState(user);
    }
    // A user as given, custom role included; stored as signIn stores one.
    void signInAs(const User& user)
    {
        storeIfMissing(user);
        setState(user);
    }
    void signOut() { setState(std::nullopt); }
    // As a real sign-in does: a write refused for the signed-in user's revoked account ends the session.
    void followRefusals() { watchRefusals(); }

private:
    void storeIfMissing(const User& user)
    {
        AppDatabase* database = nullptr;
        try {
            database = ref().read(appDatabaseProvider);
        } catch (const std::exception&) {
            return;  // a screen test without a database
        }
        if (!database)
            return;
        database->runAndWait([user](SqlConnection& c) {
            const QString username = QStringLiteral("session_") + user.uuid;
            if (c.selectFirst(QStringLiteral("SELECT id FROM users WHERE uuid = ?"), {user.uuid})) {
                // A row made here follows the role of the latest sign-in.
                c.execute(QStringLiteral("UPDATE users SET role = ? WHERE uuid = ? AND username = ?"),
                          {user.role, user.uuid, username});
                return;
            }
            auto row = UsersCompanion::insert(user.uuid, user.name, username, QStringLiteral("*"));
            row.role = user.role;
            c.insert(row);
        });
    }
};

}  // namespace virav::test
