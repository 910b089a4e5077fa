#include "core/platform/uuid.h"
#include "data/repositories/actor_permissions.h"
#include "data/repositories/auth_repository.h"
#include "data/repositories/collections_bulk.h"
#include "data/repositories/compliance_settings_store.h"
#include "data/repositories/team_repository.h"
#include "support/audit_log_reader.h"
#include "support/await_future.h"
#include "support/temp_database.h"
#include "support/user_rows.h"
#include "tables/leave_requests_table.h"

#include <QTest>

#include <functional>

using namespace virav;
using virav::test::await;

namespace {

const QDateTime kNow(QDate(2026, 4, 6), QTime(9, 0, 0));
const QString kActorUuid = QStringLiteral("actor-uuid");
const QString kColleagueUuid = QStringLiteral("colleague-uuid");

enum class ActorState { Active, Deactivated, Deleted, Unknown };

struct Fixture {
    test::TempDatabase temp;
    AuthRepository auth{temp.db(), [] { return std::optional<QString>(); }, [] { return kNow; }};
    TeamRepository team{temp.db(), [] { return kNow; }};
    CollectionsBulk bulk{temp.db(), [] { return kNow; }};
    ComplianceSettingsStore compliance{temp.db(), [] { return kNow; }};
    qint64 leaveId = 0;

    // The actor holds the role the check asks for; only its state varies. A colleague (an active
    // agent) is the one acted for, and has a leave request waiting for review.
    Fixture(AppRole role, ActorState state)
    {
        test::storeUser(temp.db(),
                        {.username = QStringLiteral("colleague"), .role = AppRole::Agent, .uuid = kColleagueUuid});
        if (state != ActorState::Unknown) {
            // A deleted row keeps its Active flag here, as a pulled row can: the deletion alone refuses.
            test::storeUser(temp.db(), {.username = QStringLiteral("actor"),
                                        .role = role,
                                        .isActive = state != ActorState::Deactivated,
                                        .deletedAt = state == ActorState::Deleted ? std::optional(kNow) : std::nullopt,
                                        .uuid = kActorUuid});
        }
        leaveId = temp.run([](SqlConnection& c) {
            return c.insert(LeaveRequestsCompanion::insert(platform::newUuid(), kColleagueUuid, QStringLiteral("sick"),
                                                           kNow, kNow));
        });
    }

    // Everything the guarded operations can write, so a refusal can be shown to leave it as it was.
    QStringList footprint()
    {
        return temp.run([](SqlConnection& c) {
            QStringList seen;
            for (const char* table : {"users", "time_cards", "leave_requests", "app_settings", "audit_logs"}) {
                const QString sql = QStringLiteral("SELECT COUNT(*) AS n FROM ") + QLatin1String(table);
                seen << QStringLiteral("%1: %2").arg(QLatin1String(table)).arg(*c.selectFirst(sql)->integer(u"n"));
            }
            for (const LeaveRequest& leave :
                 c.selectRows<LeaveRequest>(QStringLiteral("SELECT * FROM leave_requests ORDER BY id")))
                seen << leave.status;
            return seen;
        });
    }
};

using Guarded = std::function<QFuture<void>(Fixture&, const Actor&)>;

struct Check {
    const char* name;
    AppRole role;  // what the actor is, so that only their state decides
    Guarded run;
};

std::vector<Check> checks()
{
    const Actor colleague{kColleagueUuid, QStringLiteral("Colleague")};
    return {
        {"super administrator (create a user)", AppRole::SuperAdmin,
         [](Fixture& f, const Actor& actor) {
             return QFuture<void>(f.auth.createUser({.name = QStringLiteral("Second"),
                                                     .username = QStringLiteral("second"),
                                                     .password = QStringLiteral("secret12"),
                                                     .role = AppRole::SuperAdmin},
                                                    actor));
         }},
        {"team manager (time card by hand)", AppRole::Manager,
         [](Fixture& f, const Actor& actor) {
             return f.team.addManualTimeCard({kColleagueUuid, kNow.addSecs(-3600), kNow, std::nullopt}, actor);
         }},
        {"team manager (review leave)", AppRole::Supervisor,
         [](Fixture& f, const Actor& actor) { return f.team.reviewLeave(f.leaveId, true, actor); }},
        {"self (clock in)", AppRole::Agent,
         [](Fixture& f, const Actor& actor) { return f.team.clockIn(*actor.uuid, actor); }},
        {"self or team manager (own leave)", AppRole::Agent,
         [](Fixture& f, const Actor& actor) {
             return f.team.fileLeave({*actor.uuid, QStringLiteral("vacation"), kNow, kNow, std::nullopt}, actor);
         }},
        {"self or team manager (a colleague's leave)", AppRole::Manager,
         [](Fixture& f, const Actor& actor) {
             return f.team.fileLeave({kColleagueUuid, QStringLiteral("vacation"), kNow, kNow, std::nullopt}, actor);
         }},
        {"CRM (calling list)", AppRole::Agent,
         [](Fixture& f, const Actor& actor) { return QFuture<void>(f.bulk.exportCallingList(actor)); }},
        {"administrator (compliance settings)", AppRole::Admin,
         [](Fixture& f, const Actor& actor) {
             return f.compliance.setComplianceConfig({8, 20, 2, true, 30}, actor);
         }},
    };
}

}  // namespace

Q_DECLARE_METATYPE(Guarded)
Q_DECLARE_METATYPE(virav::AppRole)
Q_DECLARE_METATYPE(ActorState)

class TestActorPermissions : public QObject {
    Q_OBJECT

private slots:
    void everyCheckNeedsALiveActiveUser_data();
    void everyCheckNeedsALiveActiveUser();
    void deactivatingOneselfEndsOnesRights();
};

void TestActorPermissions::everyCheckNeedsALiveActiveUser_data()
{
    QTest::addColumn<Guarded>("run");
    QTest::addColumn<AppRole>("role");
    QTest::addColumn<ActorState>("state");
    QTest::addColumn<bool>("allowed");
    const std::vector<std::pair<const char*, ActorState>> states{{"active", ActorState::Active},
                                                                 {"deactivated", ActorState::Deactivated},
                                                                 {"deleted", ActorState::Deleted},
                                                                 {"unknown uuid", ActorState::Unknown}};
    for (const Check& check : checks()) {
        for (const auto& [label, state] : states) {
            QTest::addRow("%s, %s", check.name, label)
                << check.run << check.role << state << (state == ActorState::Active);
        }
    }
}

void TestActorPermissions::everyCheckNeedsALiveActiveUser()
{
    QFETCH(Guarded, run);
    QFETCH(AppRole, role);
    QFETCH(ActorState, state);
    QFETCH(bool, allowed);
    Fixture f(role, state);
    const Actor actor{kActorUuid, QStringLiteral("Actor")};
    const QStringList before = f.footprint();
    bool refused = false;
    try {
        await(run(f, actor));
    } catch (const PermissionDeniedError&) {
        refused = true;
    }
    QCOMPARE(refused, !allowed);
    // Let through, the operation wrote; refused, it wrote nothing at all.
    QCOMPARE(f.footprint() != before, allowed);
}

// A super administrator who clears their own Active flag stays signed in, but the account they act
// through no longer grants anything: no new super administrator, no undoing it themself.
void TestActorPermissions::deactivatingOneselfEndsOnesRights()
{
    Fixture f(AppRole::SuperAdmin, ActorState::Active);
    const Actor self{kActorUuid, QStringLiteral("Actor")};
    // Another active super administrator exists, so the last-one rule does not stop the edit.
    test::storeUser(f.temp.db(), {.username = QStringLiteral("other_root"), .role = AppRole::SuperAdmin});
    const auto stored = [&f] {
        for (const User& user : await(f.auth.allUsers()))
            if (user.uuid == kActorUuid)
                return user;
        return User{};
    };
    const User me = stored();
    await(f.auth.updateUser(me, {.name = me.name, .role = AppRole::SuperAdmin, .isActive = false}, self));
    QCOMPARE(stored().isActive, false);
    const QStringList trail = test::auditTrail(f.temp.db());

    QVERIFY_THROWS_EXCEPTION(PermissionDeniedError, await(f.auth.createUser({.name = QStringLiteral("Heir"),
                                                                             .username = QStringLiteral("heir"),
                                                                             .password = QStringLiteral("secret12"),
                                                                             .role = AppRole::SuperAdmin},
                                                                            self)));
    QVERIFY_THROWS_EXCEPTION(
        PermissionDeniedError,
        await(f.auth.updateUser(stored(), {.name = me.name, .role = AppRole::SuperAdmin, .isActive = true}, self)));
    QVERIFY(!await(f.auth.usernameExists(QStringLiteral("heir"), std::nullopt)));
    QCOMPARE(stored().isActive, false);
    QCOMPARE(test::auditTrail(f.temp.db()), trail);
}

QTEST_GUILESS_MAIN(TestActorPermissions)
#include "tst_actor_permissions.moc"
