#pragma once

#include "data/database/app_database.h"
#include "data/database/sql_connection.h"
#include "features/common/session_provider.h"
#include "support/event_waits.h"
#include "tables/users_table.h"

namespace virav::bench {

// The uuid of the bench's signed-in user of a role.
inline QString benchUserUuid(const QString& role)
{
    return QStringLiteral("bench-") + role;
}

// Signs in a user of the given role without a password: the screen benchmarks are about their
// screen, not the sign-in. Beside support/, which stays below the feature layer.
class BenchSession : public SessionController {
public:
    explicit BenchSession(QString role = QStringLiteral("super_admin")) : role_(std::move(role)) {}

    std::optional<User> build() override
    {
        User user;
        user.uuid = benchUserUuid(role_);
        user.name = QStringLiteral("Bench ") + role_;
        user.role = role_;
        return user;
    }

private:
    QString role_;
};

// Stores the account BenchSession signs in with, unless the file has it: writes check that their
// acting user is a live, active account.
inline void storeBenchUser(AppDatabase& db, const QString& role = QStringLiteral("super_admin"))
{
    runJob(db, [role](SqlConnection& c) {
        const QString uuid = benchUserUuid(role);
        if (c.selectFirst(QStringLiteral("SELECT id FROM users WHERE uuid = ?"), {uuid}))
            return;
        auto row = UsersCompanion::insert(uuid, QStringLiteral("Bench ") + role, uuid, QStringLiteral("*"));
        row.role = role;
        c.insert(row);
    });
}

}  // namespace virav::bench
