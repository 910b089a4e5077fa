/*
 * Checks the session and role providers without widgets. A Fixture points the app database
 * provider at a temporary database and stores a super administrator whose Actor creates the users
 * and roles the tests need; each test then drives SessionController's login and logout and reads
 * the session, its error and the role providers from the same container. Controller futures are
 * awaited with awaitOnUiThread and repository futures with await. Role providers are watched
 * through listen subscriptions held in locals so they stay alive while the test waits.
 */
#include "core/providers/encryption_service_provider.h"
#include "core/state/state.h"
#include "features/common/roles_providers.h"
#include "features/common/session_provider.h"
#include "support/audit_log_reader.h"
#include "support/await_future.h"
#include "support/temp_database.h"
#include "support/ui_await.h"
#include "support/user_rows.h"
#include "tables/roles_table.h"
#include "tables/users_table.h"

#include <QTest>

using namespace virav;
using virav::test::await;
using virav::test::awaitOnUiThread;

namespace {

// Member order matters: temp, then the container that uses it, then admin, whose row is stored in
// that database.
struct Fixture {
    test::TempDatabase temp;
    state::ProviderContainer container{{appDatabaseProvider.overrideWithValue(&temp.db())}};
    // Accounts and roles are made by a super administrator.
    const Actor admin = test::actorOf(
        test::storeUser(temp.db(), {.username = QStringLiteral("fixture_root"), .role = AppRole::SuperAdmin}));
    AuthRepository& auth() { return *container.read(authRepositoryProvider); }
    SessionController& session() { return container.notifier(sessionProvider); }
    const std::optional<User>& signedIn() { return container.read(sessionProvider); }

    // Every user gets the same password, the one the tests sign in with; roleUuid stays empty
    // unless given, so such a user has no role.
    User create(const QString& username, const std::optional<QString>& roleUuid = std::nullopt)
    {
        return await(auth().createUser(
            {.name = username, .username = username, .password = QStringLiteral("secret12"), .roleUuid = roleUuid},
            admin));
    }
};

// Runs the action and returns what() of a std::exception it throws, or an empty string when it
// returns normally; other exception types pass through.
QString messageOf(const std::function<void()>& action)
{
    try {
        action();
    } catch (const std::exception& error) {
        return QString::fromUtf8(error.what());
    }
    return {};
}

}  // namespace

class TestSessionProviders : public QObject {
    Q_OBJECT

private slots:
    void sharedValuesMustBeOverridden();
    void signInTrimsTheNameAndKeepsItsCase();
    void refusalSetsTheErrorUntilTheNextAttempt();
    void repositoryErrorsPassThrough();
    void signOut();
    void currentRoleFollowsTheSession();
    void allRolesFollowsTheRolesList();
};

// A container with no overrides must refuse to build providers that need the shared database or
// the encryption service, and name the missing override in the thrown message; the auth repository
// reports the database provider, so it needs that one.
void TestSessionProviders::sharedValuesMustBeOverridden()
{
    state::ProviderContainer bare;
    QCOMPARE(messageOf([&] { bare.read(authRepositoryProvider); }),
             QStringLiteral("appDatabaseProvider must be overridden"));
    QCOMPARE(messageOf([&] { bare.read(encryptionServiceProvider); }),
             QStringLiteral("encryptionServiceProvider must be overridden"));
}

void TestSessionProviders::signInTrimsTheNameAndKeepsItsCase()
{
    Fixture f;
    const User bob = f.create(QStringLiteral("bob"));
    QVERIFY(!f.signedIn().has_value());
    // The blanks and tab around the name are trimmed before the lookup.
    QVERIFY(awaitOnUiThread(f.session().login(QStringLiteral("  bob\t"), QStringLiteral("secret12"))));
    QCOMPARE(f.signedIn()->uuid, bob.uuid);
    QCOMPARE(f.signedIn()->lastLoginAt, std::optional<QDateTime>());  // as read before this sign-in
    QVERIFY(!f.session().error().has_value());

    // Case is kept: "Bob" does not match "bob", so this is a refusal.
    QVERIFY(!awaitOnUiThread(f.session().login(QStringLiteral("Bob"), QStringLiteral("secret12"))));
    QCOMPARE(f.signedIn()->uuid, bob.uuid);  // a refusal leaves the session as it was
}

void TestSessionProviders::refusalSetsTheErrorUntilTheNextAttempt()
{
    Fixture f;
    f.create(QStringLiteral("bob"));
    // The refusal message survives a logout; only the next login clears it.
    QVERIFY(!awaitOnUiThread(f.session().login(QStringLiteral("bob"), QStringLiteral("wrong"))));
    QCOMPARE(f.session().error(), std::optional<QString>(QStringLiteral("Incorrect username or password.")));
    awaitOnUiThread(f.session().logout());
    QCOMPARE(f.session().error(), std::optional<QString>(QStringLiteral("Incorrect username or password.")));
    // The future is held unawaited so the error can be checked while the attempt is still in
    // flight.
    auto pending = f.session().login(QStringLiteral("bob"), QStringLiteral("secret12"));
    QVERIFY(!f.session().error().has_value());  // cleared as the attempt starts
    QVERIFY(awaitOnUiThread(pending));
}

// A repository exception, here from a password of 73 bytes, propagates out of the login future
// instead of becoming the refusal message, and leaves no session.
void TestSessionProviders::repositoryErrorsPassThrough()
{
    Fixture f;
    f.create(QStringLiteral("bob"));
    QVERIFY_THROWS_EXCEPTION(std::exception,
                             awaitOnUiThread(f.session().login(QStringLiteral("bob"), QString(73, QLatin1Char('x')))));
    QVERIFY(!f.session().error().has_value());
    QVERIFY(!f.signedIn().has_value());
}

void TestSessionProviders::signOut()
{
    Fixture f;
    const User bob = f.create(QStringLiteral("bob"));
    const int entries = test::auditTrail(f.temp.db()).size();
    awaitOnUiThread(f.session().logout());  // nobody signed in: no entry
    QCOMPARE(test::auditTrail(f.temp.db()).size(), entries);

    QVERIFY(awaitOnUiThread(f.session().login(QStringLiteral("bob"), QStringLiteral("secret12"))));
    awaitOnUiThread(f.session().logout());
    QVERIFY(!f.signedIn().has_value());
    // The audit line reads action, entity kind, entity uuid, the acting user's uuid and name, then
    // the detail, "-" for none; a logout names the user as both entity and actor, so the uuid
    // appears twice.
    QCOMPARE(test::auditTrail(f.temp.db()).last(), QStringLiteral("logout|user|%1|%1|bob|-").arg(bob.uuid));
}

void TestSessionProviders::currentRoleFollowsTheSession()
{
    Fixture f;
    const Role role = await(f.container.read(rolesRepositoryProvider)
                                ->createRole({QStringLiteral("Collector"), {QStringLiteral("dashboard")}}, f.admin));
    f.create(QStringLiteral("bob"), role.uuid);
    f.create(QStringLiteral("ann"));

    QList<std::optional<QString>> seen;
    // The trailing true makes listen deliver the current value at once, which is why seen holds
    // one entry before any sign-in; values still loading are skipped.
    auto subscription = f.container.listen(
        currentRoleProvider,
        [&seen](const state::AsyncValue<std::optional<Role>>& value) {
            if (value.hasValue() && !value.isLoading())
                seen << (value.value() ? std::optional<QString>(value.value()->name) : std::nullopt);
        },
        true);
    QCOMPARE(seen, QList<std::optional<QString>>{std::nullopt});

    QVERIFY(awaitOnUiThread(f.session().login(QStringLiteral("bob"), QStringLiteral("secret12"))));
    // Each session change adds one settled value, so the count grows by one per step.
    QTRY_COMPARE(seen.size(), 2);
    QCOMPARE(seen.last(), std::optional<QString>(QStringLiteral("Collector")));

    awaitOnUiThread(f.session().logout());
    QTRY_COMPARE(seen.size(), 3);
    QCOMPARE(seen.last(), std::optional<QString>());

    QVERIFY(awaitOnUiThread(f.session().login(QStringLiteral("ann"), QStringLiteral("secret12"))));
    // The role before this sign-in is already empty, so the check below could pass on it; settle
    // gives the reload for the new session a chance to start first.
    test::settle();
    QTRY_VERIFY(f.container.read(currentRoleProvider).hasValue() && !f.container.read(currentRoleProvider).isLoading());
    QCOMPARE(f.container.read(currentRoleProvider).value(), std::optional<Role>());
}

void TestSessionProviders::allRolesFollowsTheRolesList()
{
    Fixture f;
    // The subscription is kept for the length of the test; its listener ignores values because the
    // test reads the provider directly.
    auto subscription = f.container.listen(allRolesProvider, [](const state::AsyncValue<std::vector<Role>>&) {});
    QTRY_VERIFY(f.container.read(allRolesProvider).hasValue() && !f.container.read(allRolesProvider).isLoading());
    QVERIFY(f.container.read(allRolesProvider).value().empty());
    await(f.container.read(rolesRepositoryProvider)->createRole({QStringLiteral("Auditor"), {}}, f.admin));
    // After the role is written, rolesListProvider is invalidated and allRolesProvider is expected
    // to show one role.
    f.container.invalidate(rolesListProvider);
    QTRY_COMPARE(f.container.read(allRolesProvider).value().size(), size_t(1));
}

// QTEST_GUILESS_MAIN builds a QCoreApplication only, enough for the event loop these tests wait
// on.
QTEST_GUILESS_MAIN(TestSessionProviders)
#include "tst_session_providers.moc"
