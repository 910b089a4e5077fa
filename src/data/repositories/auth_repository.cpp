/*
 * Runs every account operation as one job on the database worker. Each lambda copies its arguments
 * and the clock's time at the call, so the job never reads the caller's objects later. A writing
 * operation opens a Transaction, checks the actor's rights and the account rules inside it,
 * changes the users table, and writes its audit entry through AuditWriter on the same connection
 * before committing. A broken rule throws AccountRuleError, which leaves the job before commit.
 * createUser and ensureSeeded both store and audit a new account through insertUser.
 */
#include "data/repositories/auth_repository.h"

#include "core/platform/uuid.h"
#include "core/security/password_hasher.h"
#include "data/database/app_database.h"
#include "data/database/app_database_manager.h"
#include "data/repositories/actor_permissions.h"
#include "data/repositories/kept_super_admin.h"
#include "tables/users_table.h"

#include <QRegularExpression>

namespace virav {
namespace {

const QString kUserEntity = QStringLiteral("user");

// Bundles an audit line about a user account: entityUuid is the account acted on, actor is who
// acted (empty when nobody is signed in).
AuditEntry userEntry(const QString& action, const std::optional<QString>& entityUuid, std::optional<QString> details,
                     const Actor& actor)
{
    return {action, kUserEntity, entityUuid, std::move(details), actor};
}

// Sign-in, sign-out and wrong-password entries name the account itself as the actor.
Actor selfActor(const User& user)
{
    return {user.uuid, user.name};
}

const QString kById = QStringLiteral("id = ?");

// Yields the seed password or throws SeedPasswordError. An empty SeedPasswordSource counts as
// Missing, like one that returns nothing. The value must be exactly 8 characters from a to z and 0
// to 9: "k3m9x2p7" passes, "K3m9x2p7" is Malformed for its characters, and "abc" is Malformed for
// its length.
QString seedPasswordOrThrow(const SeedPasswordSource& source)
{
    // The pattern accepts any length; the length is tested on its own below.
    static const QRegularExpression allowed(QStringLiteral("^[a-z0-9]*$"));
    const std::optional<QString> password = source ? source() : std::nullopt;
    const QString advice = QStringLiteral(" to 8 lower-case letters and digits.");
    const QString variable = QLatin1String(kSeedPasswordVariable);
    if (!password)
        throw SeedPasswordError(SeedPasswordError::Problem::Missing,
                                QStringLiteral("The first administrator account needs its password: set ") + variable +
                                    advice);
    // The length test comes first, so "ABC", too short and in capitals, is reported as 3
    // characters instead of 8.
    if (password->size() != 8 || !allowed.match(*password).hasMatch()) {
        // What is wrong with it, never what it is.
        const QString fault = password->size() != 8
                                  ? QStringLiteral("it has %1 characters instead of 8").arg(password->size())
                                  : QStringLiteral("it holds characters other than a to z and 0 to 9");
        throw SeedPasswordError(SeedPasswordError::Problem::Malformed,
                                variable + QStringLiteral(" is not a valid first password (") + fault +
                                    QStringLiteral("): set it") + advice);
    }
    return *password;
}

// COUNT(*) always yields one row holding a number, so both dereferences hold; deleted and inactive
// super admins are not counted.
qint64 authActiveSuperAdmins(SqlConnection& c)
{
    return *c.selectFirst(QStringLiteral("SELECT COUNT(*) AS n FROM users WHERE deleted_at IS NULL AND is_active = 1 "
                                         "AND role = 'super_admin'"))
                ->integer(u"n");
}

// Reads the live row again inside the job rather than relying on the caller's copy; none when it
// is deleted or absent.
std::optional<User> authStoredAccount(SqlConnection& c, qint64 id)
{
    return c.selectRow<User>(QStringLiteral("SELECT * FROM users WHERE id = ? AND deleted_at IS NULL"), {id});
}

// Looks at deleted rows too, so a user name once used is never given out again; returns only when
// no row holds the name.
void authRequireFreeUsername(SqlConnection& c, const QString& username)
{
    const auto holder = c.selectFirst(
        QStringLiteral("SELECT deleted_at IS NOT NULL AS gone FROM users WHERE username = ? LIMIT 1"), {username});
    if (!holder)
        return;
    if (holder->integer(u"gone") == 1) {
        throw AccountRuleError(
            QStringLiteral("The username %1 belongs to a deleted account and cannot be used again. Choose another.")
                .arg(AuditWriter::quoted(username)));
    }
    throw AccountRuleError(QStringLiteral("That username is already taken."));
}

}  // namespace

// The variable is read each time the returned function is called. Set but empty gives an empty
// string, which seedPasswordOrThrow rejects as Malformed (0 characters), not as Missing.
SeedPasswordSource environmentSeedPassword()
{
    return []() -> std::optional<QString> {
        if (!qEnvironmentVariableIsSet(kSeedPasswordVariable))
            return std::nullopt;
        return qEnvironmentVariable(kSeedPasswordVariable);
    };
}

AuthRepository::AuthRepository(AppDatabase& database, SeedPasswordSource seedPassword, platform::Clock clock)
    : database_(database),
      seedPassword_(std::move(seedPassword)),
      clock_(std::move(clock))
{}

QFuture<std::optional<User>> AuthRepository::login(const QString& username, const QString& password) const
{
    // The time is taken when login is called, not when the worker runs the job.
    return database_.run([username, password, now = clock_()](SqlConnection& c) -> std::optional<User> {
        // Read before the transaction opens; only live accounts match, so a deleted user's name
        // fails as an unknown user.
        const auto user = c.selectRow<User>(
            QStringLiteral("SELECT * FROM users WHERE username = ? AND deleted_at IS NULL LIMIT 1"), {username});
        // Opened for refusals too, because a refused sign-in is audited and committed as well.
        Transaction transaction(c);
        // An unknown and an inactive account get the same entry and the same nullopt, so the
        // caller cannot tell them apart; that entry has no actor and quotes the typed name.
        if (!user || !user->isActive) {
            AuditWriter::write(
                c, userEntry(QStringLiteral("login_failed"), std::nullopt,
                             QStringLiteral("No active user named %1.").arg(AuditWriter::quoted(username)), {}));
            transaction.commit();
            return std::nullopt;
        }
        if (!PasswordHasher::verify(password, user->passwordHash)) {
            AuditWriter::write(c, userEntry(QStringLiteral("login_failed"), user->uuid,
                                            QStringLiteral("Incorrect password."), selfActor(*user)));
            transaction.commit();
            return std::nullopt;
        }
        // Only lastLoginAt changes; the user returned is the row read above, so its lastLoginAt
        // still holds the previous sign-in.
        c.update(UsersCompanion{.lastLoginAt = std::optional<QDateTime>(now)}, kById, {user->id});
        AuditWriter::write(
            c, userEntry(QStringLiteral("login"), user->uuid, QStringLiteral("Successful login."), selfActor(*user)));
        transaction.commit();
        return user;
    });
}

QFuture<void> AuthRepository::logout(const User& user) const
{
    // Writes only the audit entry, with no Transaction and no details; the users table is left as
    // it is.
    return database_.run([user](SqlConnection& c) {
        AuditWriter::write(c, userEntry(QStringLiteral("logout"), user.uuid, std::nullopt, selfActor(user)));
    });
}

// Runs inside the caller's transaction and does not commit. Only the password's hash is stored;
// the row is then read back by its new id, so the User returned is the stored row with its
// defaults.
User AuthRepository::insertUser(SqlConnection& c, const NewUser& user, const QDateTime& now, const Actor& actor)
{
    auto row =
        UsersCompanion::insert(platform::newUuid(), user.name, user.username, PasswordHasher::hash(user.password));
    row.role = app_role::value(user.role);
    row.jobTitle = user.jobTitle;
    row.email = user.email;
    row.phone = user.phone;
    row.roleUuid = user.roleUuid;
    row.createdAt = now;
    row.updatedAt = now;
    const qint64 id = c.insert(row);
    const User stored = *c.selectRow<User>(QStringLiteral("SELECT * FROM users WHERE id = ?"), {id});
    AuditWriter::write(
        c,
        userEntry(
            QStringLiteral("create"), stored.uuid,
            QStringLiteral("Created user %1 (%2).").arg(AuditWriter::quoted(user.username), app_role::label(user.role)),
            actor));
    return stored;
}

QFuture<User> AuthRepository::createUser(const NewUser& user, const Actor& actor) const
{
    return database_.run([user, actor, now = clock_()](SqlConnection& c) {
        // The checks run after the transaction opens, so they and the insert see one state; a
        // throw from either leaves before commit.
        Transaction transaction(c);
        ActorPermissions::requireSuperAdmin(c, actor, QStringLiteral("Creating a user"));
        authRequireFreeUsername(c, user.username);
        User stored = insertUser(c, user, now, actor);
        // A super administrator kept here only because none other was left gives way to one made here.
        KeptSuperAdmin(c).settle();
        transaction.commit();
        return stored;
    });
}

QFuture<void> AuthRepository::updateUser(const User& user, const UserEdit& edit, const Actor& actor) const
{
    return database_.run([user, edit, actor, now = clock_()](SqlConnection& c) {
        Transaction transaction(c);
        ActorPermissions::requireSuperAdmin(c, actor, QStringLiteral("Editing a user"));
        const std::optional<User> stored = authStoredAccount(c, user.id);
        // True only when the stored account is an active super admin now and the edit drops the
        // role or deactivates it. With two active super admins, demoting one counts 2 and goes
        // ahead; with one, the count is 1 and it is refused.
        const bool removesSuperAdmin = stored && stored->isActive &&
                                       app_role::fromValue(stored->role) == AppRole::SuperAdmin &&
                                       (edit.role != AppRole::SuperAdmin || !edit.isActive);
        // Counted before the update, so the account being edited is still among them.
        if (removesSuperAdmin && authActiveSuperAdmins(c) <= 1)
            throw AccountRuleError(QStringLiteral("The last active Super Admin cannot be demoted or deactivated."));
        // Every editable field is written from the edit and syncStatus goes back to pending; when
        // clearRoleUuid is set, nullopt is passed for roleUuid in place of edit.roleUuid.
        c.update(
            UsersCompanion{
                .name = edit.name,
                .role = app_role::value(edit.role),
                .isActive = edit.isActive,
                .jobTitle = edit.jobTitle,
                .email = edit.email,
                .phone = edit.phone,
                .roleUuid = edit.clearRoleUuid ? std::nullopt : edit.roleUuid,
                .updatedAt = now,
                .syncStatus = QStringLiteral("pending"),
            },
            kById, {user.id});
        // A super administrator kept here only because none other was left gives way to one made here.
        KeptSuperAdmin(c).settle();
        const QString state = edit.isActive ? QStringLiteral("active") : QStringLiteral("inactive");
        AuditWriter::write(c, userEntry(QStringLiteral("update"), user.uuid,
                                        QStringLiteral("Updated user %1 (%2, %3).")
                                            .arg(AuditWriter::quoted(user.username), app_role::label(edit.role), state),
                                        actor));
        transaction.commit();
    });
}

QFuture<void> AuthRepository::changePassword(const User& user, const QString& newPassword, const Actor& actor) const
{
    return database_.run([user, newPassword, actor, now = clock_()](SqlConnection& c) {
        // Refused before any hashing; the transaction spans only the update and its audit entry.
        ActorPermissions::requireSuperAdmin(c, actor, QStringLiteral("Resetting a password"));
        const QString hash = PasswordHasher::hash(newPassword);
        Transaction transaction(c);
        c.update(UsersCompanion{.passwordHash = hash, .updatedAt = now, .syncStatus = QStringLiteral("pending")}, kById,
                 {user.id});
        AuditWriter::write(
            c, userEntry(QStringLiteral("password_change"), user.uuid,
                         QStringLiteral("Changed password for %1.").arg(AuditWriter::quoted(user.username)), actor));
        transaction.commit();
    });
}

QFuture<void> AuthRepository::changeOwnPassword(const User& user, const QString& oldPassword,
                                                const QString& newPassword, const Actor& actor) const
{
    return database_.run([user, oldPassword, newPassword, actor, now = clock_()](SqlConnection& c) {
        // The actor must be this account. The old password is then checked against the hash stored
        // now, not the caller's copy.
        ActorPermissions::requireSelf(c, actor, user.uuid, QStringLiteral("Changing one's own password"));
        const std::optional<User> stored = authStoredAccount(c, user.id);
        // A deleted or missing account reads as an incorrect old password.
        if (!stored || !PasswordHasher::verify(oldPassword, stored->passwordHash))
            throw AccountRuleError(QStringLiteral("The old password is incorrect."));
        const QString hash = PasswordHasher::hash(newPassword);
        Transaction transaction(c);
        c.update(UsersCompanion{.passwordHash = hash, .updatedAt = now, .syncStatus = QStringLiteral("pending")}, kById,
                 {user.id});
        AuditWriter::write(
            c, userEntry(QStringLiteral("password_change"), user.uuid,
                         QStringLiteral("Changed password for %1.").arg(AuditWriter::quoted(user.username)), actor));
        transaction.commit();
    });
}

QFuture<void> AuthRepository::deleteUser(const User& user, const Actor& actor) const
{
    return database_.run([user, actor, now = clock_()](SqlConnection& c) {
        Transaction transaction(c);
        ActorPermissions::requireSuperAdmin(c, actor, QStringLiteral("Deleting a user"));
        // An actor deleting their own account is refused even when other super admins remain.
        if (actor.uuid == user.uuid)
            throw AccountRuleError(QStringLiteral("You cannot delete your own account."));
        const std::optional<User> stored = authStoredAccount(c, user.id);
        // Tests the stored role without its active flag: with super admin A active and super admin
        // B inactive, deleting B counts 1 and is refused.
        if (stored && app_role::fromValue(stored->role) == AppRole::SuperAdmin && authActiveSuperAdmins(c) <= 1)
            throw AccountRuleError(QStringLiteral("You cannot delete the last Super Admin."));
        // A soft delete: the row stays, inactive and stamped with deletedAt, so
        // authRequireFreeUsername keeps its user name reserved.
        c.update(
            UsersCompanion{
                .isActive = false,
                .updatedAt = now,
                .deletedAt = std::optional<QDateTime>(now),
                .syncStatus = QStringLiteral("pending"),
            },
            kById, {user.id});
        AuditWriter::write(c, userEntry(QStringLiteral("delete"), user.uuid,
                                        QStringLiteral("Deleted user %1.").arg(AuditWriter::quoted(user.username)),
                                        actor));
        transaction.commit();
    });
}

// Looks only at live accounts, while createUser also refuses names held by deleted accounts, so
// such a name gives false here. exceptUuid leaves out the account being edited.
QFuture<bool> AuthRepository::usernameExists(const QString& username, const std::optional<QString>& exceptUuid) const
{
    return database_.run([username, exceptUuid](SqlConnection& c) {
        if (exceptUuid) {
            return c
                .selectFirst(
                    QStringLiteral("SELECT 1 FROM users WHERE deleted_at IS NULL AND username = ? AND uuid <> ?"),
                    {username, *exceptUuid})
                .has_value();
        }
        return c
            .selectFirst(QStringLiteral("SELECT 1 FROM users WHERE deleted_at IS NULL AND username = ?"), {username})
            .has_value();
    });
}

QFuture<std::vector<User>> AuthRepository::allUsers() const
{
    return database_.run([](SqlConnection& c) {
        return c.selectRows<User>(QStringLiteral("SELECT * FROM users WHERE deleted_at IS NULL ORDER BY id"));
    });
}

QFuture<qint64> AuthRepository::activeSuperAdminCount() const
{
    return database_.run([](SqlConnection& c) { return authActiveSuperAdmins(c); });
}

QFuture<void> AuthRepository::ensureSeeded() const
{
    // The seed source is copied into the job and called only after the emptiness check below.
    return database_.run([seedPassword = seedPassword_, now = clock_()](SqlConnection& c) {
        if (c.managers().users().count() != 0)
            return;
        // Read only now, while the table is empty: an installed system never looks at it again.
        const NewUser admin{
            .name = QStringLiteral("System Administrator"),
            .username = kFirstAdministratorUsername,
            .password = seedPasswordOrThrow(seedPassword),
            .role = AppRole::SuperAdmin,
        };
        // A missing or malformed seed password throws above, before this transaction opens, so
        // nothing is written.
        Transaction transaction(c);
        // The actor is empty, so insertUser's create entry and the seed entry below name no actor.
        insertUser(c, admin, now, {});
        AuditWriter::write(c, userEntry(QStringLiteral("seed"), std::nullopt,
                                        QStringLiteral("Default super admin account created."), {}));
        transaction.commit();
    });
}

}  // namespace virav
