#pragma once

#include "core/access/app_role.h"
#include "core/platform/clock.h"
#include "data/repositories/audit_writer.h"
#include "tables/users_table.h"

#include <QFuture>
#include <QString>

#include <functional>
#include <optional>
#include <stdexcept>
#include <vector>

namespace virav {

class AppDatabase;
class SqlConnection;

// The installation setting that gives the first super-admin account its password.
inline constexpr char kSeedPasswordVariable[] = "VIRAV_SEED_PASSWORD";
using SeedPasswordSource = std::function<std::optional<QString>()>;
SeedPasswordSource environmentSeedPassword();

// The first super-admin account cannot be made: the seed password is missing, or not 8 lower-case
// letters and digits. The message says which, never what the value was.
class SeedPasswordError : public std::runtime_error {
public:
    enum class Problem { Missing, Malformed };

    SeedPasswordError(Problem problem, const QString& message)
        : std::runtime_error(message.toStdString()),
          problem_(problem)
    {}

    Problem problem() const { return problem_; }

private:
    Problem problem_;
};

// A user administration step refused because it would break the accounts: the user name is held,
// the last active super administrator would go, an administrator would delete themself, or the
// old password typed is wrong. The message is what the screen shows.
class AccountRuleError : public std::runtime_error {
public:
    explicit AccountRuleError(const QString& message) : std::runtime_error(message.toStdString()) {}
};

// The user name of the administrator every PC makes for itself on its first start. Each PC has
// its own under this name, so none of them ever takes another PC's.
inline const QString kFirstAdministratorUsername = QStringLiteral("admin");

struct NewUser {
    QString name;
    QString username;
    QString password;
    AppRole role = AppRole::Agent;
    std::optional<QString> jobTitle;
    std::optional<QString> email;
    std::optional<QString> phone;
    std::optional<QString> roleUuid;
};

struct UserEdit {
    QString name;
    AppRole role = AppRole::Agent;
    bool isActive = true;
    std::optional<QString> jobTitle;
    std::optional<QString> email;
    std::optional<QString> phone;
    std::optional<QString> roleUuid;
    bool clearRoleUuid = false;
};

// Reads and writes user accounts, signs users in and out, seeds the first super admin and writes
// the audit trail. Holds no state: any number of instances over one database behave as one.
// Each operation is one job on the database worker; a change and its audit entry are one
// transaction, so an operation that fails has written nothing. Only a stored super administrator
// creates, edits, deletes accounts and resets passwords (PermissionDeniedError otherwise); people
// change their own password with the old one.
class AuthRepository {
public:
    explicit AuthRepository(AppDatabase& database, SeedPasswordSource seedPassword = environmentSeedPassword(),
                            platform::Clock clock = platform::systemClock());

    // The account as read before this sign-in's time was stored, or none when refused.
    QFuture<std::optional<User>> login(const QString& username, const QString& password) const;
    QFuture<void> logout(const User& user) const;
    // Refused when a live or a deleted account holds the user name.
    QFuture<User> createUser(const NewUser& user, const Actor& actor) const;
    // Refused when it would demote or deactivate the last active super administrator.
    QFuture<void> updateUser(const User& user, const UserEdit& edit, const Actor& actor) const;
    // A reset by a super administrator: no old password asked.
    QFuture<void> changePassword(const User& user, const QString& newPassword, const Actor& actor) const;
    // The signed-in user's own change, checked against the password stored now.
    QFuture<void> changeOwnPassword(const User& user, const QString& oldPassword, const QString& newPassword,
                                    const Actor& actor) const;
    // Refused for oneself and for a super administrator while at most one active one is left.
    QFuture<void> deleteUser(const User& user, const Actor& actor) const;
    QFuture<bool> usernameExists(const QString& username, const std::optional<QString>& exceptUuid) const;
    QFuture<std::vector<User>> allUsers() const;
    QFuture<qint64> activeSuperAdminCount() const;
    // Creates the "admin" super admin when the users table has no row at all.
    QFuture<void> ensureSeeded() const;

private:
    static User insertUser(SqlConnection& connection, const NewUser& user, const QDateTime& now, const Actor& actor);

    AppDatabase& database_;
    SeedPasswordSource seedPassword_;
    platform::Clock clock_;
};

}  // namespace virav
