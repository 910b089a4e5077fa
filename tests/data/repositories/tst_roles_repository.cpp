/*
 * Tests RolesRepository against a temporary database: seeding, creating, updating and
 * soft-deleting roles, the audit entry each write leaves, and the rule that only a super admin may
 * change roles. Each test builds its own Fixture, whose repository clock is pinned to kNow and
 * whose actor is a stored super admin, so timestamps and audit lines can be compared exactly.
 * Repository calls return futures that are waited on with await, and repository errors surface
 * through it, which is what QVERIFY_THROWS_EXCEPTION checks. The static permissions decoder, the
 * app_role code mapping and the app_section catalogue are tested too.
 */
#include "core/access/app_role.h"
#include "core/access/app_section.h"
#include "data/database/app_database_manager.h"
#include "data/repositories/actor_permissions.h"
#include "data/repositories/auth_repository.h"
#include "data/repositories/roles_repository.h"
#include "support/audit_log_reader.h"
#include "support/await_future.h"
#include "support/temp_database.h"
#include "support/user_rows.h"
#include "tables/roles_table.h"

#include <QTest>

#include <algorithm>
#include <functional>

using namespace virav;
using virav::test::await;

namespace {

// Fixed instant the repository's clock returns; stamped times such as deletedAt are compared
// against it.
const QDateTime kNow(QDate(2026, 3, 1), QTime(10, 0, 0));

// Member order matters: temp is declared first, so its database exists before the repository and
// the actor are built from it.
struct Fixture {
    test::TempDatabase temp;
    // The lambda is the repository's clock, so every time it stamps is kNow.
    RolesRepository repository{temp.db(), [] { return kNow; }};
    // The actor's uuid and name are the "actor-uuid" and "Actor" fields that appear in the audit
    // lines checked below.
    const Actor actor = test::actorOf(test::storeUser(temp.db(), {.username = QStringLiteral("root_admin"),
                                                                  .role = AppRole::SuperAdmin,
                                                                  .name = QStringLiteral("Actor"),
                                                                  .uuid = QStringLiteral("actor-uuid")}));

    // Counts every row in the table, soft-deleted ones included, unlike roles(), which leaves
    // those out.
    qint64 roleCount()
    {
        return temp.run([](SqlConnection& c) { return c.managers().roles().count(); });
    }
};

}  // namespace

class TestRolesRepository : public QObject {
    Q_OBJECT

private slots:
    void seedingWritesTheTwoFixedRoles();
    void seedingLeavesANonEmptyTableAlone();
    void createReadsTheRowBack();
    void createWithATakenUuidWritesNoEntry();
    void updateAndDeleteAreAudited();
    void nameLengthIsChecked_data();
    void nameLengthIsChecked();
    void rolesListOrderAndByUuid();
    void decodePerms_data();
    void decodePerms();
    void appRoleFromValue_data();
    void appRoleFromValue();
    void sectionsInTheirGroups();
    void roleChangesNeedASuperAdmin_data();
    void roleChangesNeedASuperAdmin();
    void blankNameIsRefused();
    void permissionsKeepTheirOrderAndUnknownKeys();
    void deletingARoleLeavesItsUsersAsTheyAre();
};

// The seeded rows carry no actor, so their audit lines show "-" in both actor fields; a second
// seed must add nothing.
void TestRolesRepository::seedingWritesTheTwoFixedRoles()
{
    Fixture f;
    await(f.repository.seedRoles());
    const auto roles = f.temp.run(
        [](SqlConnection& c) { return c.selectRows<Role>(QStringLiteral("SELECT * FROM roles ORDER BY id")); });
    QCOMPARE(roles.size(), size_t(2));
    QCOMPARE(roles[0].uuid, QStringLiteral("role-seed-collector"));
    QCOMPARE(roles[0].name, QStringLiteral("Collector"));
    QCOMPARE(roles[0].permissions, QStringLiteral("[\"dashboard\",\"accounts\",\"crm\",\"leads\",\"media\"]"));
    QCOMPARE(roles[1].uuid, QStringLiteral("role-seed-finance-staff"));
    QCOMPARE(roles[1].name, QStringLiteral("Finance Staff"));
    QCOMPARE(roles[1].permissions, QStringLiteral("[\"dashboard\",\"expenses\",\"cashflow\"]"));
    QVERIFY(roles[0].isActive && roles[1].isActive);
    QCOMPARE(roles[0].sortOrder, qint64(0));
    QCOMPARE(test::auditTrail(f.temp.db()),
             (QStringList{QStringLiteral("create|role|role-seed-collector|-|-|Created role \"Collector\"."),
                          QStringLiteral("create|role|role-seed-finance-staff|-|-|Created role \"Finance Staff\".")}));
    await(f.repository.seedRoles());
    QCOMPARE(f.roleCount(), qint64(2));
}

// The only row left is soft-deleted, yet seeding still skips, so seeding checks for any row, not
// for live ones.
void TestRolesRepository::seedingLeavesANonEmptyTableAlone()
{
    Fixture f;
    const Role role = await(f.repository.createRole({QStringLiteral("Temp"), {}}, f.actor));
    await(f.repository.deleteRole(role, f.actor));
    await(f.repository.seedRoles());
    QCOMPARE(f.roleCount(), qint64(1));
}

// Passing no uuid makes the repository generate one; 36 characters is the length of a hyphenated
// UUID in text form.
void TestRolesRepository::createReadsTheRowBack()
{
    Fixture f;
    const Role role = await(f.repository.createRole({QStringLiteral("Auditor"), {}, std::nullopt, false}, f.actor));
    // An empty permissions list is stored as the JSON text "[]", not as an empty string.
    QCOMPARE(role.permissions, QStringLiteral("[]"));
    QCOMPARE(role.isActive, false);
    QCOMPARE(role.uuid.size(), 36);
    QCOMPARE(role.syncStatus, QStringLiteral("pending"));
    QCOMPARE(test::auditTrail(f.temp.db()).last(),
             QStringLiteral("create|role|%1|actor-uuid|Actor|Created role \"Auditor\".").arg(role.uuid));
}

// The second create reuses the explicit uuid "same" and fails in the database; neither a second
// row nor a second audit line may remain.
void TestRolesRepository::createWithATakenUuidWritesNoEntry()
{
    Fixture f;
    await(f.repository.createRole({QStringLiteral("A"), {}, QStringLiteral("same")}, f.actor));
    QVERIFY_THROWS_EXCEPTION(
        DatabaseError, await(f.repository.createRole({QStringLiteral("B"), {}, QStringLiteral("same")}, f.actor)));
    QCOMPARE(test::auditTrail(f.temp.db()).size(), 1);
    QCOMPARE(f.roleCount(), qint64(1));
}

// The permissions go in as reports, then expenses, and must be stored in that order, not sorted.
void TestRolesRepository::updateAndDeleteAreAudited()
{
    Fixture f;
    const Role role = await(f.repository.createRole({QStringLiteral("Old"), {QStringLiteral("dashboard")}}, f.actor));
    await(f.repository.updateRole(role, QStringLiteral("New"), {QStringLiteral("reports"), QStringLiteral("expenses")},
                                  false, f.actor));
    auto stored = *await(f.repository.roleByUuid(role.uuid));
    QCOMPARE(stored.name, QStringLiteral("New"));
    QCOMPARE(stored.permissions, QStringLiteral("[\"reports\",\"expenses\"]"));
    QCOMPARE(stored.isActive, false);
    // Made at the real time, which may run past the repository's clock: the change lands past it.
    QCOMPARE(stored.updatedAt, std::max(kNow, role.updatedAt.addSecs(1)));
    QCOMPARE(test::auditTrail(f.temp.db()).last(),
             QStringLiteral("update|role|%1|actor-uuid|Actor|Updated role \"New\" (inactive).").arg(role.uuid));

    // Deletion is soft: roleByUuid still finds the row, now inactive with deletedAt set to kNow,
    // while roles() no longer lists it.
    await(f.repository.deleteRole(stored, f.actor));
    stored = *await(f.repository.roleByUuid(role.uuid));
    QCOMPARE(stored.isActive, false);
    QCOMPARE(stored.deletedAt, std::optional<QDateTime>(kNow));
    QVERIFY(await(f.repository.roles()).empty());
    QCOMPARE(test::auditTrail(f.temp.db()).last(),
             QStringLiteral("delete|role|%1|actor-uuid|Actor|Deleted role \"New\".").arg(role.uuid));
}

// Boundary cases: the smallest and largest accepted lengths (1 and 80) and one step past each (0
// and 81).
void TestRolesRepository::nameLengthIsChecked_data()
{
    QTest::addColumn<int>("length");
    QTest::addColumn<bool>("accepted");
    QTest::newRow("empty") << 0 << false;
    QTest::newRow("one") << 1 << true;
    QTest::newRow("eighty") << 80 << true;
    QTest::newRow("eighty-one") << 81 << false;
}

void TestRolesRepository::nameLengthIsChecked()
{
    QFETCH(int, length);
    QFETCH(bool, accepted);
    Fixture f;
    const QString name(length, QLatin1Char('r'));
    // An existing role lets the update path be tested as well; when both calls are refused, its
    // create stays the only audit line.
    const Role existing = await(f.repository.createRole({QStringLiteral("Existing"), {}}, f.actor));
    if (accepted) {
        await(f.repository.createRole({name, {}}, f.actor));
        await(f.repository.updateRole(existing, name, {}, true, f.actor));
        QCOMPARE(await(f.repository.roleByUuid(existing.uuid))->name, name);
        return;
    }
    QVERIFY_THROWS_EXCEPTION(InvalidDataError, await(f.repository.createRole({name, {}}, f.actor)));
    QVERIFY_THROWS_EXCEPTION(InvalidDataError, await(f.repository.updateRole(existing, name, {}, true, f.actor)));
    QCOMPARE(test::auditTrail(f.temp.db()).size(), 1);
}

// Alpha is created second and inactive, yet roles() lists it first, so the list is ordered by name
// and includes inactive roles.
void TestRolesRepository::rolesListOrderAndByUuid()
{
    Fixture f;
    await(f.repository.createRole({QStringLiteral("Zeta"), {}}, f.actor));
    await(f.repository.createRole({QStringLiteral("Alpha"), {}, std::nullopt, false}, f.actor));
    QStringList names;
    for (const Role& role : await(f.repository.roles()))
        names << role.name;
    QCOMPARE(names, (QStringList{QStringLiteral("Alpha"), QStringLiteral("Zeta")}));
    // A null uuid and an unknown uuid both give an empty optional rather than an error.
    QCOMPARE(await(f.repository.roleByUuid(std::nullopt)), std::optional<Role>());
    QCOMPARE(await(f.repository.roleByUuid(QStringLiteral("missing"))), std::optional<Role>());
}

// Null text and "[]" both decode to an empty list, arrays keep their order and duplicates, and a
// number becomes its text; an object, plain text or a bare JSON string throws
// PermissionsFormatError.
void TestRolesRepository::decodePerms_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("valid");
    QTest::addColumn<QStringList>("keys");
    QTest::newRow("empty text") << QString() << true << QStringList{};
    QTest::newRow("empty array") << "[]" << true << QStringList{};
    QTest::newRow("keys in order, duplicates kept")
        << "[\"reports\",\"dashboard\",\"reports\"]" << true << QStringList{"reports", "dashboard", "reports"};
    QTest::newRow("a number becomes its text") << "[\"media\",1]" << true << QStringList{"media", "1"};
    QTest::newRow("object") << "{}" << false << QStringList{};
    QTest::newRow("not JSON") << "dashboard,reports" << false << QStringList{};
    QTest::newRow("JSON text") << "\"dashboard\"" << false << QStringList{};
}

void TestRolesRepository::decodePerms()
{
    QFETCH(QString, text);
    QFETCH(bool, valid);
    QFETCH(QStringList, keys);
    if (!valid) {
        QVERIFY_THROWS_EXCEPTION(PermissionsFormatError, RolesRepository::decodePerms(text));
        return;
    }
    QCOMPARE(RolesRepository::decodePerms(text), keys);
}

// Only exact lowercase codes map to their role; a code differing in case or whitespace, an empty
// code, or an unknown code all fall back to agent.
void TestRolesRepository::appRoleFromValue_data()
{
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("role");
    QTest::newRow("super admin") << "super_admin"
                                 << "AppRole.superAdmin";
    QTest::newRow("admin") << "admin"
                           << "AppRole.admin";
    QTest::newRow("supervisor") << "supervisor"
                                << "AppRole.supervisor";
    QTest::newRow("manager") << "manager"
                             << "AppRole.manager";
    QTest::newRow("agent") << "agent"
                           << "AppRole.agent";
    QTest::newRow("capitals") << "SUPER_ADMIN"
                              << "AppRole.agent";
    QTest::newRow("leading blank") << " admin"
                                   << "AppRole.agent";
    QTest::newRow("empty") << ""
                           << "AppRole.agent";
    QTest::newRow("unknown") << "owner"
                             << "AppRole.agent";
}

void TestRolesRepository::appRoleFromValue()
{
    QFETCH(QString, code);
    QFETCH(QString, role);
    // toString gives the "AppRole.name" form, which lets the expected role be written as text in
    // the data table.
    QCOMPARE(app_role::toString(app_role::fromValue(code)), role);
}

// The catalogue has eleven sections with dashboard first; "users" is not a section, so forKey
// returns an empty optional for it.
void TestRolesRepository::sectionsInTheirGroups()
{
    const auto& sections = app_section::all();
    QCOMPARE(sections.size(), size_t(11));
    QCOMPARE(sections.front().key, QStringLiteral("dashboard"));
    QCOMPARE(app_section::forKey(u"accounts")->label, QStringLiteral("CRM (Collection Accounts)"));
    QCOMPARE(app_section::forKey(u"cashflow")->group, QStringLiteral("Finance"));
    QVERIFY(!app_section::forKey(u"users").has_value());
    QCOMPARE(app_role::label(AppRole::SuperAdmin), QStringLiteral("Super Admin"));
    QCOMPARE(app_role::value(AppRole::SuperAdmin), QStringLiteral("super_admin"));
}

using RoleCall = std::function<QFuture<void>(Fixture&, const Role&, const Actor&)>;
// Registering the std::function type lets it serve as a QTest data column.
Q_DECLARE_METATYPE(RoleCall)

void TestRolesRepository::roleChangesNeedASuperAdmin_data()
{
    QTest::addColumn<RoleCall>("call");
    QTest::addColumn<QString>("operation");
    QTest::newRow("create") << RoleCall([](Fixture& f, const Role&, const Actor& actor) {
        // createRole's future yields a Role; wrapping it as QFuture<void> gives all three calls
        // the same RoleCall signature.
        return QFuture<void>(f.repository.createRole({QStringLiteral("New"), {}}, actor));
    }) << "Creating a role";
    QTest::newRow("edit") << RoleCall([](Fixture& f, const Role& role, const Actor& actor) {
        return f.repository.updateRole(role, QStringLiteral("Renamed"), {QStringLiteral("reports")}, true, actor);
    }) << "Editing a role";
    QTest::newRow("delete") << RoleCall([](Fixture& f, const Role& role, const Actor& actor) {
        return f.repository.deleteRole(role, actor);
    }) << "Deleting a role";
}

void TestRolesRepository::roleChangesNeedASuperAdmin()
{
    QFETCH(RoleCall, call);
    QFETCH(QString, operation);
    Fixture f;
    // The role is made by the super admin before the trail is captured, so the refused calls can
    // be checked to add nothing after it.
    const Role role = await(f.repository.createRole({QStringLiteral("Existing"), {QStringLiteral("media")}}, f.actor));
    const User admin = test::storeUser(f.temp.db(), {.username = QStringLiteral("admin"), .role = AppRole::Admin});
    const User agent = test::storeUser(f.temp.db(), {.username = QStringLiteral("agent")});
    const QStringList trail = test::auditTrail(f.temp.db());
    // A default-constructed Actor, an admin and an agent are each refused; all three must throw
    // PermissionDeniedError, and reaching QFAIL means one got through.
    for (const Actor& actor : {Actor{}, test::actorOf(admin), test::actorOf(agent)}) {
        try {
            await(call(f, role, actor));
            QFAIL("a role change was let through");
        } catch (const PermissionDeniedError& error) {
            // The message is the row's operation text followed by " needs a super administrator.",
            // e.g. "Deleting a role needs a super administrator.".
            QCOMPARE(QString::fromUtf8(error.what()), operation + QStringLiteral(" needs a super administrator."));
        }
    }
    // A refused call leaves no audit line and does not change the role, so the list still equals
    // the role exactly as created.
    QCOMPARE(test::auditTrail(f.temp.db()), trail);
    QCOMPARE(await(f.repository.roles()), std::vector<Role>{role});
}

// Names made only of spaces or tabs are refused like empty ones, on create and on update, and no
// row is added.
void TestRolesRepository::blankNameIsRefused()
{
    Fixture f;
    const Role role = await(f.repository.createRole({QStringLiteral("Existing"), {}}, f.actor));
    QVERIFY_THROWS_EXCEPTION(InvalidDataError, await(f.repository.createRole({QStringLiteral("   "), {}}, f.actor)));
    QVERIFY_THROWS_EXCEPTION(InvalidDataError,
                             await(f.repository.updateRole(role, QStringLiteral(" \t"), {}, true, f.actor)));
    QCOMPARE(await(f.repository.roles()), std::vector<Role>{role});
    QCOMPARE(f.roleCount(), qint64(1));
}

// "old_section" is not in the section catalogue, yet it is stored and read back, and each list
// keeps the order it was given in.
void TestRolesRepository::permissionsKeepTheirOrderAndUnknownKeys()
{
    Fixture f;
    const QStringList keys{QStringLiteral("cashflow"), QStringLiteral("dashboard"), QStringLiteral("old_section")};
    const Role role = await(f.repository.createRole({QStringLiteral("Mixed"), keys}, f.actor));
    QCOMPARE(RolesRepository::decodePerms(role.permissions), keys);
    const QStringList reordered{QStringLiteral("old_section"), QStringLiteral("media"), QStringLiteral("cashflow")};
    await(f.repository.updateRole(role, role.name, reordered, true, f.actor));
    QCOMPARE(RolesRepository::decodePerms(await(f.repository.roleByUuid(role.uuid))->permissions), reordered);
    const Role empty = await(f.repository.createRole({QStringLiteral("Nothing"), {}}, f.actor));
    QCOMPARE(RolesRepository::decodePerms(empty.permissions), QStringList());
}

// Soft-deleting a role that users still point to leaves those users unchanged.
void TestRolesRepository::deletingARoleLeavesItsUsersAsTheyAre()
{
    Fixture f;
    const Role role =
        await(f.repository.createRole({QStringLiteral("Collectors"), {QStringLiteral("accounts")}}, f.actor));
    // Shares the fixture's database and clock, so the users land in the same tables as the role.
    AuthRepository auth(f.temp.db(), {}, [] { return kNow; });
    const User one = await(auth.createUser({.name = QStringLiteral("One"),
                                            .username = QStringLiteral("one"),
                                            .password = QStringLiteral("secret12"),
                                            .roleUuid = role.uuid},
                                           f.actor));
    const User two = await(auth.createUser({.name = QStringLiteral("Two"),
                                            .username = QStringLiteral("two"),
                                            .password = QStringLiteral("secret12"),
                                            .roleUuid = role.uuid},
                                           f.actor));
    await(f.repository.deleteRole(role, f.actor));
    QVERIFY(await(f.repository.roles()).empty());
    QVERIFY(await(f.repository.roleByUuid(role.uuid))->deletedAt.has_value());
    const auto users = await(auth.allUsers());
    // Index 0 is the fixture's actor, stored first; the two users created here follow it.
    QCOMPARE(users.size(), size_t(3));
    // Each user must compare equal to the value createUser returned, so even their role uuid stays
    // in place after the role is deleted.
    QCOMPARE(users[1], one);
    QCOMPARE(users[2], two);
}

// Runs the tests without a GUI application object.
QTEST_GUILESS_MAIN(TestRolesRepository)
#include "tst_roles_repository.moc"
