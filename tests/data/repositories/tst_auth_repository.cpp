/*
 * Checks AuthRepository's sign-in and sign-out, user creation, editing, soft deletion, password
 * changes, username lookup and default seeding, together with the permission and last-super-admin
 * rules. Each case also checks the audit entries an operation writes, or that a refused one writes
 * none and leaves the rows as they were. The Fixture gives the repository a clock and a seed
 * password through lambdas that read its own fields, so a test can move time or change the seed
 * between calls. The acting super administrator is stored on the first admin() call, and create()
 * goes through createUser as that actor, which writes one entry per account.
 */
#include "data/database/app_database_manager.h"
#include "data/repositories/actor_permissions.h"
#include "data/repositories/auth_repository.h"
#include "support/audit_log_reader.h"
#include "support/await_future.h"
#include "support/temp_database.h"
#include "support/user_rows.h"
#include "tables/users_table.h"

#include <QTest>

#include <functional>

using namespace virav;
using virav::test::await;

namespace {

// Fixed clock; createdAt, updatedAt, deletedAt and lastLoginAt are all compared against offsets
// from it.
const QDateTime kNow(QDate(2026, 3, 1), QTime(10, 0, 0));

struct Fixture {
    test::TempDatabase temp;
    QDateTime now = kNow;
    // Eight characters from a to z and 0 to 9, the form seeding accepts (see
    // seedingNeedsAWellFormedPassword).
    std::optional<QString> seedPassword = QStringLiteral("abc12345");
    // Both lambdas hold this, so changes to now and seedPassword made after construction are seen
    // on the repository's next call. A copy of the Fixture would still point its lambdas at the
    // original.
    AuthRepository repository{temp.db(), [this] { return seedPassword; }, [this] { return now; }};
    std::optional<User> adminRow;

    // The super administrator who runs the administration, stored on first use (so a test of
    // seeding still starts from an empty table).
    Actor admin()
    {
        if (!adminRow) {
            // Stored straight into the table, not through createUser, so it writes no audit entry;
            // createStoresTheAccountAndItsEntry relies on this, expecting exactly one entry.
            adminRow = test::storeUser(temp.db(), {.username = QStringLiteral("root_admin"),
                                                   .role = AppRole::SuperAdmin,
                                                   .name = QStringLiteral("Actor"),
                                                   .uuid = QStringLiteral("a")});
        }
        // The actor's uuid "a" and name "Actor" are what appear as "a|Actor" in the expected
        // entries.
        return test::actorOf(*adminRow);
    }
    User create(const QString& username, const QString& password, AppRole role = AppRole::Agent)
    {
        // The display name is the upper-cased username, so "bob" becomes "BOB" in entries. Calling
        // admin() here stores the administrator first, so it counts in userCount(): after creating
        // bob and carl the count is 3.
        return await(repository.createUser(
            {.name = username.toUpper(), .username = username, .password = password, .role = role}, admin()));
    }
    User reload(const User& user)
    {
        // Reads the row by id with no filter, so deleted and inactive accounts come back too; the
        // dereference assumes the row exists.
        return *temp.run([id = user.id](SqlConnection& c) {
            return c.selectRow<User>(QStringLiteral("SELECT * FROM users WHERE id = ?"), {id});
        });
    }
    QStringList trail() { return test::auditTrail(temp.db()); }
    qint64 userCount()
    {
        // Counts every row, deleted ones included: a table holding only a deleted account gives 1.
        return temp.run([](SqlConnection& c) { return c.managers().users().count(); });
    }
};

}  // namespace

class TestAuthRepository : public QObject {
    Q_OBJECT

private slots:
    void signIn_data();
    void signIn();
    void signInChangesOnlyLastLoginAt();
    void signOutIsAudited();
    void createStoresTheAccountAndItsEntry();
    void takenUsernameFailsAndWritesNothing();
    void passwordOver72BytesIsRefusedBeforeWriting();
    void changeAndItsEntryAreOneTransaction();
    void editClearsTheCustomRoleAndKeepsTheUsername();
    void passwordChange();
    void softDeleteHidesTheAccountEverywhere();
    void usernameExistsExceptOneAccount();
    void seedingWritesTheAdminAndTwoEntries();
    void seedingLeavesANonEmptyTableAlone();
    void seedingNeedsAWellFormedPassword_data();
    void seedingNeedsAWellFormedPassword();
    void administrationNeedsASuperAdmin_data();
    void administrationNeedsASuperAdmin();
    void lastActiveSuperAdminStays_data();
    void lastActiveSuperAdminStays();
    void deletingOneselfIsRefused();
    void ownPasswordChangeNeedsTheOldPassword();
};

void TestAuthRepository::signIn_data()
{
    QTest::addColumn<QString>("username");
    QTest::addColumn<QString>("password");
    QTest::addColumn<bool>("accepted");
    // Entries read action|entity|target uuid|user uuid|user name|details, with "-" for NULL.
    QTest::addColumn<QString>("entry");  // with ACCOUNT for the account's uuid and name

    QTest::newRow("right password") << "admin"
                                    << "secret12" << true << "login|user|ACCOUNT|ACCOUNT|ADMIN|Successful login.";
    QTest::newRow("wrong password") << "admin"
                                    << "secret13" << false
                                    << "login_failed|user|ACCOUNT|ACCOUNT|ADMIN|Incorrect password.";
    // The lookup is exact and case-sensitive, so "Admin" finds no account and no uuid is filled
    // in.
    QTest::newRow("letter case counts") << "Admin"
                                        << "secret12" << false
                                        << "login_failed|user|-|-|-|No active user named \"Admin\".";
    QTest::newRow("no trimming here") << " admin"
                                      << "secret12" << false
                                      << "login_failed|user|-|-|-|No active user named \" admin\".";
    // An inactive account gets the same message as one that does not exist.
    QTest::newRow("inactive account") << "carl"
                                      << "secret12" << false
                                      << "login_failed|user|-|-|-|No active user named \"carl\".";
    QTest::newRow("no such account") << "nobody"
                                     << "secret12" << false
                                     << "login_failed|user|-|-|-|No active user named \"nobody\".";
}

void TestAuthRepository::signIn()
{
    QFETCH(QString, username);
    QFETCH(QString, password);
    QFETCH(bool, accepted);
    QFETCH(QString, entry);
    Fixture f;
    const User admin = f.create(QStringLiteral("admin"), QStringLiteral("secret12"));
    const User carl = f.create(QStringLiteral("carl"), QStringLiteral("secret12"));
    // Deactivating carl writes its own entry, so the count is taken after it.
    await(f.repository.updateUser(carl, {.name = carl.name, .isActive = false}, f.admin()));
    const int before = f.trail().size();

    const std::optional<User> signedIn = await(f.repository.login(username, password));
    QCOMPARE(signedIn.has_value(), accepted);
    if (accepted)
        QCOMPARE(signedIn->uuid, admin.uuid);
    const QStringList trail = f.trail();
    // Exactly one entry per attempt, whether it is accepted or refused.
    QCOMPARE(trail.size(), before + 1);
    QCOMPARE(trail.last(), QString(entry).replace(QStringLiteral("ACCOUNT"), admin.uuid));
}

void TestAuthRepository::signInChangesOnlyLastLoginAt()
{
    Fixture f;
    const User created = f.create(QStringLiteral("admin"), QStringLiteral("secret12"));
    f.now = kNow.addSecs(3600);
    const User first = *await(f.repository.login(QStringLiteral("admin"), QStringLiteral("secret12")));
    // login returns the row as it was before this sign-in's time was stored, so lastLoginAt is
    // still unset here.
    QCOMPARE(first, created);  // the row as read before this sign-in's time was stored
    User expected = created;
    expected.lastLoginAt = f.now;
    // Only lastLoginAt moves; updatedAt and the rest stay as created.
    QCOMPARE(f.reload(created), expected);

    f.now = kNow.addSecs(7200);
    const User second = *await(f.repository.login(QStringLiteral("admin"), QStringLiteral("secret12")));
    // The second sign-in returns the previous time, kNow plus 3600 seconds, while the row now
    // holds kNow plus 7200.
    QCOMPARE(second.lastLoginAt, std::optional<QDateTime>(kNow.addSecs(3600)));

    await(f.repository.login(QStringLiteral("admin"), QStringLiteral("wrong")));
    // A failed sign-in leaves lastLoginAt at the last successful one.
    QCOMPARE(f.reload(created).lastLoginAt, std::optional<QDateTime>(kNow.addSecs(7200)));
}

void TestAuthRepository::signOutIsAudited()
{
    Fixture f;
    const User user = f.create(QStringLiteral("bob"), QStringLiteral("secret12"));
    await(f.repository.logout(user));
    // The account is both the target and the user, and details are NULL.
    QCOMPARE(f.trail().last(), QStringLiteral("logout|user|%1|%1|BOB|-").arg(user.uuid));
}

void TestAuthRepository::createStoresTheAccountAndItsEntry()
{
    Fixture f;
    const User user = await(f.repository.createUser({.name = QStringLiteral("Bea"),
                                                     .username = QStringLiteral("bea"),
                                                     .password = QStringLiteral("pw123456"),
                                                     .role = AppRole::Supervisor,
                                                     .jobTitle = QStringLiteral("Lead"),
                                                     .email = std::nullopt,
                                                     .phone = QStringLiteral("0917"),
                                                     .roleUuid = QStringLiteral("role-x")},
                                                    f.admin()));
    // The role is stored in lower case, while the entry names it as "Supervisor".
    QCOMPARE(user.role, QStringLiteral("supervisor"));
    QCOMPARE(user.isActive, true);
    QCOMPARE(user.jobTitle, std::optional<QString>(QStringLiteral("Lead")));
    QCOMPARE(user.email, std::optional<QString>());
    QCOMPARE(user.roleUuid, std::optional<QString>(QStringLiteral("role-x")));
    QCOMPARE(user.createdAt, kNow);
    QCOMPARE(user.updatedAt, kNow);
    QCOMPARE(user.syncStatus, QStringLiteral("pending"));
    // A bcrypt hash with cost 10 is 60 characters starting with "$2a$10$".
    QVERIFY(user.passwordHash.startsWith(QStringLiteral("$2a$10$")));
    QCOMPARE(user.passwordHash.size(), 60);
    // One entry only: storing the administrator through admin() wrote none.
    QCOMPARE(f.trail(),
             QStringList{QStringLiteral("create|user|%1|a|Actor|Created user \"bea\" (Supervisor).").arg(user.uuid)});
}

void TestAuthRepository::takenUsernameFailsAndWritesNothing()
{
    Fixture f;
    const User gone = f.create(QStringLiteral("bob"), QStringLiteral("secret12"));
    f.create(QStringLiteral("carl"), QStringLiteral("secret12"));
    await(f.repository.deleteUser(gone, f.admin()));
    const QStringList before = f.trail();
    // The name check of the form sees live accounts only; the store names the deleted holder.
    QVERIFY(!await(f.repository.usernameExists(QStringLiteral("bob"), std::nullopt)));
    try {
        f.create(QStringLiteral("bob"), QStringLiteral("secret12"));
        QFAIL("a user name held by a deleted account was given again");
    } catch (const AccountRuleError& error) {
        QCOMPARE(QString::fromUtf8(error.what()),
                 QStringLiteral("The username \"bob\" belongs to a deleted account and cannot be used again. "
                                "Choose another."));
    }
    try {
        f.create(QStringLiteral("carl"), QStringLiteral("secret12"));
        QFAIL("a user name held by a live account was given again");
    } catch (const AccountRuleError& error) {
        QCOMPARE(QString::fromUtf8(error.what()), QStringLiteral("That username is already taken."));
    }
    // Neither refusal writes an entry or a row: 3 is the administrator, deleted bob and carl.
    QCOMPARE(f.trail(), before);
    QCOMPARE(f.userCount(), qint64(3));
}

void TestAuthRepository::passwordOver72BytesIsRefusedBeforeWriting()
{
    Fixture f;
    // 72 ASCII characters are 72 bytes, the most bcrypt uses, and are accepted.
    const User user = f.create(QStringLiteral("bob"), QString(72, QLatin1Char('p')));
    QVERIFY(await(f.repository.login(QStringLiteral("bob"), QString(72, QLatin1Char('p')))).has_value());
    const QString tooLong = QString(36, QChar(0x00E9)) + QStringLiteral("a");  // 37 characters, 73 bytes
    // Each "é" is two bytes in UTF-8, so 36 of them plus "a" make 73 bytes. Creating an account
    // and resetting a password both throw.
    QVERIFY_THROWS_EXCEPTION(std::exception, f.create(QStringLiteral("carl"), tooLong));
    QVERIFY_THROWS_EXCEPTION(std::exception, await(f.repository.changePassword(user, tooLong, f.admin())));
    const QStringList before = f.trail();
    // An active account with an over-long password fails the sign-in without an entry.
    QVERIFY_THROWS_EXCEPTION(std::exception, await(f.repository.login(QStringLiteral("bob"), tooLong)));
    QCOMPARE(f.trail(), before);
    // Only the administrator and bob exist; carl was never stored.
    QCOMPARE(f.userCount(), qint64(2));
}

void TestAuthRepository::changeAndItsEntryAreOneTransaction()
{
    Fixture f;
    const User user = f.create(QStringLiteral("bob"), QStringLiteral("secret12"));
    // From here on, every audit insert fails, so each operation below fails on its entry.
    test::refuseAuditEntries(f.temp.db());
    QVERIFY_THROWS_EXCEPTION(DatabaseError, f.create(QStringLiteral("carl"), QStringLiteral("secret12")));
    QVERIFY_THROWS_EXCEPTION(DatabaseError, await(f.repository.deleteUser(user, f.admin())));
    QVERIFY_THROWS_EXCEPTION(DatabaseError,
                             await(f.repository.login(QStringLiteral("bob"), QStringLiteral("secret12"))));
    // The rows the failed operations wrote are undone with their entries: carl was not added and
    // bob was not deleted.
    QCOMPARE(f.userCount(), qint64(2));
    // bob's row is unchanged, including lastLoginAt, which the failed sign-in would otherwise have
    // set.
    QCOMPARE(f.reload(user), user);
}

void TestAuthRepository::editClearsTheCustomRoleAndKeepsTheUsername()
{
    Fixture f;
    const User user = await(f.repository.createUser({.name = QStringLiteral("Bob"),
                                                     .username = QStringLiteral("bob"),
                                                     .password = QStringLiteral("secret12"),
                                                     .roleUuid = QStringLiteral("r1")},
                                                    f.admin()));
    f.now = kNow.addSecs(60);
    // clearRoleUuid wins over the roleUuid "r2" given with it, leaving the role uuid NULL. The
    // username is not among the fields that change.
    await(f.repository.updateUser(user,
                                  {.name = QStringLiteral("Robert"),
                                   .role = AppRole::Manager,
                                   .isActive = false,
                                   .jobTitle = QStringLiteral("Head"),
                                   .roleUuid = QStringLiteral("r2"),
                                   .clearRoleUuid = true},
                                  {QStringLiteral("a"), QStringLiteral("Actor")}));
    const User edited = f.reload(user);
    QCOMPARE(edited.name, QStringLiteral("Robert"));
    QCOMPARE(edited.username, QStringLiteral("bob"));
    QCOMPARE(edited.role, QStringLiteral("manager"));
    QCOMPARE(edited.isActive, false);
    QCOMPARE(edited.roleUuid, std::optional<QString>());
    QCOMPARE(edited.jobTitle, std::optional<QString>(QStringLiteral("Head")));
    QCOMPARE(edited.updatedAt, kNow.addSecs(60));
    QCOMPARE(edited.createdAt, kNow);
    // The details give the new role and state, and quote the unchanged username.
    QCOMPARE(f.trail().last(),
             QStringLiteral("update|user|%1|a|Actor|Updated user \"bob\" (Manager, inactive).").arg(user.uuid));

    // isActive is left out here, and the entry below reads active again; roleUuid "r3" is kept
    // since nothing clears it.
    await(f.repository.updateUser(
        edited, {.name = QStringLiteral("Robert"), .role = AppRole::Admin, .roleUuid = QStringLiteral("r3")},
        f.admin()));
    QCOMPARE(f.reload(user).roleUuid, std::optional<QString>(QStringLiteral("r3")));
    QCOMPARE(f.trail().last(),
             QStringLiteral("update|user|%1|a|Actor|Updated user \"bob\" (Admin, active).").arg(user.uuid));
}

void TestAuthRepository::passwordChange()
{
    Fixture f;
    const User user = f.create(QStringLiteral("bob"), QStringLiteral("secret12"));
    f.now = kNow.addSecs(5);
    await(
        f.repository.changePassword(user, QStringLiteral("newpass1"), {QStringLiteral("a"), QStringLiteral("Actor")}));
    // The old password stops working at once.
    QVERIFY(!await(f.repository.login(QStringLiteral("bob"), QStringLiteral("secret12"))).has_value());
    QVERIFY(await(f.repository.login(QStringLiteral("bob"), QStringLiteral("newpass1"))).has_value());
    QCOMPARE(f.reload(user).updatedAt, kNow.addSecs(5));
    // contains() rather than last(), since the two sign-ins above added their own entries.
    QVERIFY(f.trail().contains(
        QStringLiteral("password_change|user|%1|a|Actor|Changed password for \"bob\".").arg(user.uuid)));
}

void TestAuthRepository::softDeleteHidesTheAccountEverywhere()
{
    Fixture f;
    f.create(QStringLiteral("root"), QStringLiteral("secret12"), AppRole::SuperAdmin);
    const User boss = f.create(QStringLiteral("boss"), QStringLiteral("secret12"), AppRole::SuperAdmin);
    // Three active super admins: the fixture's administrator, root and boss.
    QCOMPARE(await(f.repository.activeSuperAdminCount()), qint64(3));
    await(f.repository.deleteUser(boss, f.admin()));
    // Deletion is soft: the row stays, made inactive and stamped with deletedAt, and it keeps its
    // username.
    const User deleted = f.reload(boss);
    QCOMPARE(deleted.isActive, false);
    QCOMPARE(deleted.deletedAt, std::optional<QDateTime>(kNow));
    QCOMPARE(deleted.username, QStringLiteral("boss"));
    QCOMPARE(await(f.repository.activeSuperAdminCount()), qint64(2));
    // allUsers() leaves out the deleted account, leaving the administrator and root.
    QCOMPARE(await(f.repository.allUsers()).size(), size_t(2));
    QVERIFY(!await(f.repository.usernameExists(QStringLiteral("boss"), std::nullopt)));
    QVERIFY(!await(f.repository.login(QStringLiteral("boss"), QStringLiteral("secret12"))).has_value());
    // A deleted account signs in like an unknown name, with no uuid in the entry.
    QCOMPARE(f.trail().last(), QStringLiteral("login_failed|user|-|-|-|No active user named \"boss\"."));
}

void TestAuthRepository::usernameExistsExceptOneAccount()
{
    Fixture f;
    const User bob = f.create(QStringLiteral("bob"), QStringLiteral("secret12"));
    QVERIFY(await(f.repository.usernameExists(QStringLiteral("bob"), std::nullopt)));
    // The second argument leaves out that account, so bob's own name is free for bob.
    QVERIFY(!await(f.repository.usernameExists(QStringLiteral("bob"), bob.uuid)));
    QVERIFY(await(f.repository.usernameExists(QStringLiteral("bob"), QStringLiteral("someone-else"))));
    // Case-sensitive: "Bob" is not "bob".
    QVERIFY(!await(f.repository.usernameExists(QStringLiteral("Bob"), std::nullopt)));
}

void TestAuthRepository::seedingWritesTheAdminAndTwoEntries()
{
    Fixture f;
    // On an empty table, seeding creates "admin" with the seed password.
    await(f.repository.ensureSeeded());
    const auto users = await(f.repository.allUsers());
    QCOMPARE(users.size(), size_t(1));
    QCOMPARE(users.front().username, QStringLiteral("admin"));
    QCOMPARE(users.front().name, QStringLiteral("System Administrator"));
    QCOMPARE(users.front().role, QStringLiteral("super_admin"));
    QVERIFY(await(f.repository.login(QStringLiteral("admin"), QStringLiteral("abc12345"))).has_value());
    const QStringList trail = f.trail();
    // The create entry has no acting user, and it is followed by the seed entry; mid() is needed
    // because the sign-in above added a third entry.
    QCOMPARE(
        trail.mid(0, 2),
        (QStringList{QStringLiteral("create|user|%1|-|-|Created user \"admin\" (Super Admin).").arg(users.front().uuid),
                     QStringLiteral("seed|user|-|-|-|Default super admin account created.")}));
    // Seeding again finds a row and adds nothing.
    await(f.repository.ensureSeeded());
    QCOMPARE(f.userCount(), qint64(1));
}

void TestAuthRepository::seedingLeavesANonEmptyTableAlone()
{
    Fixture f;
    // Only a deleted account: the table is not empty.
    test::storeUser(f.temp.db(), {.username = QStringLiteral("bob"), .deletedAt = kNow});
    // If the password were read, the missing value would throw; the call passing shows the
    // non-empty check comes first.
    f.seedPassword = std::nullopt;  // not even read
    await(f.repository.ensureSeeded());
    QCOMPARE(f.userCount(), qint64(1));
}

void TestAuthRepository::seedingNeedsAWellFormedPassword_data()
{
    QTest::addColumn<std::optional<QString>>("password");
    QTest::addColumn<bool>("missing");
    QTest::addColumn<QString>("fault");
    QTest::newRow("unset") << std::optional<QString>() << true << "needs its password";
    // An empty string counts as malformed, not missing.
    QTest::newRow("empty") << std::optional<QString>(QString()) << false << "0 characters instead of 8";
    QTest::newRow("seven characters") << std::optional<QString>(QStringLiteral("abc1234")) << false
                                      << "7 characters instead of 8";
    QTest::newRow("capital letter") << std::optional<QString>(QStringLiteral("Abc12345")) << false
                                    << "characters other than a to z and 0 to 9";
    QTest::newRow("symbol") << std::optional<QString>(QStringLiteral("abc1234!")) << false
                            << "characters other than a to z and 0 to 9";
}

void TestAuthRepository::seedingNeedsAWellFormedPassword()
{
    QFETCH(std::optional<QString>, password);
    QFETCH(bool, missing);
    QFETCH(QString, fault);
    Fixture f;
    f.seedPassword = password;
    try {
        await(f.repository.ensureSeeded());
        QFAIL("seeding went on without a usable password");
    } catch (const SeedPasswordError& error) {
        const QString message = QString::fromUtf8(error.what());
        // The message names VIRAV_SEED_PASSWORD and the fault.
        QVERIFY2(message.contains(QStringLiteral("VIRAV_SEED_PASSWORD")), error.what());
        QVERIFY2(message.contains(fault), error.what());
        // The repeat check is skipped for unset or empty values, since every message contains the
        // empty string.
        QCOMPARE(error.problem(),
                 missing ? SeedPasswordError::Problem::Missing : SeedPasswordError::Problem::Malformed);
        // A secret is never repeated back.
        QVERIFY(!password || password->isEmpty() || !message.contains(*password));
    }
    // A refused seed leaves both the table and the trail empty.
    QCOMPARE(f.userCount(), qint64(0));
    QVERIFY(f.trail().isEmpty());
}

Q_DECLARE_METATYPE(virav::AppRole)

using AdminCall = std::function<QFuture<void>(Fixture&, const User& target, const Actor&)>;
// Registered so each administrative call can be a column in the data table.
Q_DECLARE_METATYPE(AdminCall)

void TestAuthRepository::administrationNeedsASuperAdmin_data()
{
    QTest::addColumn<AdminCall>("call");
    QTest::addColumn<QString>("operation");
    const AdminCall create = [](Fixture& f, const User&, const Actor& actor) {
        // createUser's result is wrapped in QFuture<void> so all four calls share one signature.
        // Its six-character password is accepted: the eight-character form applies to seeding
        // only.
        return QFuture<void>(f.repository.createUser(
            {.name = QStringLiteral("New"), .username = QStringLiteral("newbie"), .password = QStringLiteral("pw1234")},
            actor));
    };
    const AdminCall edit = [](Fixture& f, const User& target, const Actor& actor) {
        return f.repository.updateUser(target, {.name = QStringLiteral("Renamed"), .role = AppRole::Admin}, actor);
    };
    const AdminCall reset = [](Fixture& f, const User& target, const Actor& actor) {
        return f.repository.changePassword(target, QStringLiteral("newpass1"), actor);
    };
    const AdminCall remove = [](Fixture& f, const User& target, const Actor& actor) {
        return f.repository.deleteUser(target, actor);
    };
    QTest::newRow("create") << create << "Creating a user";
    QTest::newRow("edit") << edit << "Editing a user";
    QTest::newRow("reset a password") << reset << "Resetting a password";
    QTest::newRow("delete") << remove << "Deleting a user";
}

void TestAuthRepository::administrationNeedsASuperAdmin()
{
    QFETCH(AdminCall, call);
    QFETCH(QString, operation);
    Fixture f;
    const User target = f.create(QStringLiteral("bob"), QStringLiteral("secret12"));
    const User admin = f.create(QStringLiteral("admin"), QStringLiteral("secret12"), AppRole::Admin);
    const User gone = test::storeUser(
        f.temp.db(), {.username = QStringLiteral("gone"), .role = AppRole::SuperAdmin, .deletedAt = kNow});
    const QStringList trail = f.trail();
    const auto users = await(f.repository.allUsers());
    // An Admin, an Agent, a deleted super admin, a uuid with no row, and no actor at all.
    const std::vector<std::pair<const char*, Actor>> actors{{"nobody", {}},
                                                            {"an administrator", test::actorOf(admin)},
                                                            {"an agent", test::actorOf(target)},
                                                            {"a deleted super admin", test::actorOf(gone)},
                                                            {"a stranger", {QStringLiteral("x"), QStringLiteral("X")}}};
    // accountGone holds for an actor with a uuid that is neither the Admin's nor the Agent's: the
    // deleted super admin and "x". The actor with no uuid gets the super administrator message
    // instead.
    for (const auto& [who, actor] : actors) {
        // A user whose own account is gone is told that, not what the right needs.
        const bool accountGone = actor.uuid && *actor.uuid != admin.uuid && *actor.uuid != target.uuid;
        try {
            await(call(f, target, actor));
            QFAIL(qPrintable(QStringLiteral("%1 was let through").arg(QLatin1String(who))));
        } catch (const PermissionDeniedError& error) {
            QCOMPARE(QString::fromUtf8(error.what()),
                     operation + (accountGone ? QStringLiteral(" was refused: your account no longer exists.")
                                              : QStringLiteral(" needs a super administrator.")));
        }
    }
    // No refused call wrote an entry or changed any user.
    QCOMPARE(f.trail(), trail);
    QCOMPARE(await(f.repository.allUsers()), users);
    // The fixture's super administrator gets through, with exactly one entry.
    await(call(f, target, f.admin()));
    QCOMPARE(f.trail().size(), trail.size() + 1);
}

void TestAuthRepository::lastActiveSuperAdminStays_data()
{
    QTest::addColumn<AppRole>("role");
    QTest::addColumn<bool>("active");
    QTest::addColumn<bool>("deletes");
    QTest::newRow("demoted") << AppRole::Admin << true << false;
    QTest::newRow("deactivated") << AppRole::SuperAdmin << false << false;
    QTest::newRow("demoted and deactivated") << AppRole::Agent << false << false;
    QTest::newRow("deleted") << AppRole::SuperAdmin << true << true;
}

void TestAuthRepository::lastActiveSuperAdminStays()
{
    QFETCH(AppRole, role);
    QFETCH(bool, active);
    QFETCH(bool, deletes);
    Fixture f;
    // The fixture's administrator is the only active super admin; another one is inactive.
    const User created = f.create(QStringLiteral("other"), QStringLiteral("secret12"), AppRole::SuperAdmin);
    // other is made an inactive super admin, so the fixture's administrator is the only active
    // one.
    await(f.repository.updateUser(created, {.name = created.name, .role = AppRole::SuperAdmin, .isActive = false},
                                  f.admin()));
    const User other = f.reload(created);
    const User last = *f.adminRow;
    // act either deletes the target or edits it to this row's role and active state.
    const auto act = [&](const User& target) {
        return deletes ? f.repository.deleteUser(target, f.admin())
                       : f.repository.updateUser(target, {.name = target.name, .role = role, .isActive = active},
                                                 f.admin());
    };
    const QStringList trail = f.trail();
    const QString refusal = deletes ? QStringLiteral("You cannot delete the last Super Admin.")
                                    : QStringLiteral("The last active Super Admin cannot be demoted or deactivated.");
    // Deleting the inactive one is refused as well while a single active one is left.
    const User& refused = deletes ? other : last;
    // For deletes, the target is the inactive other; for edits, it is the last active one.
    try {
        await(act(refused));
        QFAIL("the last active super admin was removed");
    } catch (const AccountRuleError& error) {
        QCOMPARE(QString::fromUtf8(error.what()), refusal);
    }
    QCOMPARE(f.trail(), trail);
    // The refused row reads back exactly as before.
    QCOMPARE(f.reload(refused), refused);
    QCOMPARE(await(f.repository.activeSuperAdminCount()), qint64(1));

    // With a second active one, the same step goes through.
    const User second = f.create(QStringLiteral("second"), QStringLiteral("secret12"), AppRole::SuperAdmin);
    // With second added there are two active: deleting second, or demoting or deactivating the
    // administrator, leaves 1 either way.
    await(act(deletes ? second : last));
    QCOMPARE(await(f.repository.activeSuperAdminCount()), qint64(1));
}

void TestAuthRepository::deletingOneselfIsRefused()
{
    Fixture f;
    // A second super admin is present, so the last-super-admin rule is not what refuses this
    // deletion.
    f.create(QStringLiteral("second"), QStringLiteral("secret12"), AppRole::SuperAdmin);
    const User self = *f.adminRow;
    QVERIFY_THROWS_EXCEPTION(AccountRuleError, await(f.repository.deleteUser(self, f.admin())));
    try {
        await(f.repository.deleteUser(self, f.admin()));
    } catch (const AccountRuleError& error) {
        QCOMPARE(QString::fromUtf8(error.what()), QStringLiteral("You cannot delete your own account."));
    }
    // Both refusals left the row as it was.
    QCOMPARE(f.reload(self), self);
}

void TestAuthRepository::ownPasswordChangeNeedsTheOldPassword()
{
    Fixture f;
    const User bob = f.create(QStringLiteral("bob"), QStringLiteral("secret12"));
    const Actor self = test::actorOf(bob);
    const QStringList trail = f.trail();
    try {
        // A wrong old password is refused and writes no entry.
        await(f.repository.changeOwnPassword(bob, QStringLiteral("wrong123"), QStringLiteral("newpass1"), self));
        QFAIL("a wrong old password was taken");
    } catch (const AccountRuleError& error) {
        QCOMPARE(QString::fromUtf8(error.what()), QStringLiteral("The old password is incorrect."));
    }
    QCOMPARE(f.reload(bob), bob);
    QCOMPARE(f.trail(), trail);
    // Only for oneself, even with the right old password.
    QVERIFY_THROWS_EXCEPTION(
        PermissionDeniedError,
        await(f.repository.changeOwnPassword(bob, QStringLiteral("secret12"), QStringLiteral("newpass1"), f.admin())));

    await(f.repository.changeOwnPassword(bob, QStringLiteral("secret12"), QStringLiteral("newpass1"), self));
    QVERIFY(await(f.repository.login(QStringLiteral("bob"), QStringLiteral("newpass1"))).has_value());
    // The old password to type is now the new one.
    QVERIFY_THROWS_EXCEPTION(AccountRuleError, await(f.repository.changeOwnPassword(bob, QStringLiteral("secret12"),
                                                                                    QStringLiteral("third333"), self)));
    await(f.repository.changeOwnPassword(bob, QStringLiteral("newpass1"), QStringLiteral("third333"), self));
    QVERIFY(await(f.repository.login(QStringLiteral("bob"), QStringLiteral("third333"))).has_value());
}

QTEST_GUILESS_MAIN(TestAuthRepository)
#include "tst_auth_repository.moc"
