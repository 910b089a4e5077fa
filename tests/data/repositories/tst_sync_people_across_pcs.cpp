// People and their names across three PCs of one office and the stand-in hub: one user name made
// on two PCs, super administrators demoted from two sides, a default removed by an older build.
// Every record is written through the application's own repositories.

#include "data/repositories/auth_repository.h"
#include "data/repositories/collections_seed.h"
#include "data/repositories/message_templates.h"
#include "data/repositories/pulled_user_rules.h"
#include "data/repositories/seed_stamp.h"
#include "support/sync_hub_process.h"
#include "support/sync_pc.h"
#include "support/ui_await.h"
#include "support/user_rows.h"

#include <QTest>

#include <array>

using namespace virav;
using test::SyncHubProcess;
using test::SyncPc;

namespace {

const QString kSeedPassword = QStringLiteral("firstpw1");

AuthRepository auth(SyncPc& pc, const QDateTime& at = QDateTime::currentDateTime())
{
    return AuthRepository(
        pc.db(), [] { return std::optional<QString>(kSeedPassword); }, [at] { return at; });
}

User userNamed(SyncPc& pc, const QString& username)
{
    const auto user = pc.temp().run([username](SqlConnection& c) {
        return c.selectRow<User>(QStringLiteral("SELECT * FROM users WHERE username = ?"), {username});
    });
    if (!user)
        throw std::runtime_error(qPrintable(QStringLiteral("no user ") + username));
    return *user;
}

// Each PC's first start made its own "admin", who stays on that PC only.
Actor firstAdministrator(SyncPc& pc)
{
    test::awaitOnUiThread(auth(pc).ensureSeeded());
    return test::actorOf(userNamed(pc, kFirstAdministratorUsername));
}

// The users every PC must hold alike: all but each PC's own first administrator and the PCs'
// operator, who is the same everywhere.
std::vector<std::vector<SqlValue>> officeUsers(SyncPc& pc)
{
    return pc.temp().run([](SqlConnection& c) {
        std::vector<std::vector<SqlValue>> rows;
        for (const ResultRow& row : c.select(QStringLiteral(
                 "SELECT uuid, name, username, password_hash, role, is_active, role_uuid, "
                 "created_at, updated_at, deleted_at FROM users WHERE username <> 'admin' AND name <> 'PC operator' "
                 "ORDER BY uuid"))) {
            std::vector<SqlValue> values;
            for (int i = 0; i < row.size(); ++i)
                values.push_back(row.at(i));
            rows.push_back(std::move(values));
        }
        return rows;
    });
}

int activeSuperAdmins(SyncPc& pc)
{
    return pc.count(QStringLiteral(
        "SELECT COUNT(*) FROM users WHERE role = 'super_admin' AND is_active = 1 AND deleted_at IS NULL"));
}

std::optional<QString> signsInAs(SyncPc& pc, const QString& username, const QString& password)
{
    const std::optional<User> user = test::awaitOnUiThread(auth(pc).login(username, password));
    return user ? std::optional<QString>(user->uuid) : std::nullopt;
}

// Three PCs against one hub; each sync must succeed and is kept for what it said.
class Office {
public:
    Office()
    {
        // Each PC's first administrator is made at its first start, before anyone syncs.
        for (SyncPc* pc : pcs()) {
            test::awaitOnUiThread(auth(*pc).ensureSeeded());
            pc->connect(hub.url());
        }
    }

    std::array<SyncPc*, 3> pcs() { return {&a, &b, &c}; }

    SyncPc& pc(QChar letter) { return letter == u'A' ? a : letter == u'B' ? b : c; }

    void sync(SyncPc& pc)
    {
        const SyncResult result = pc.sync();
        QVERIFY2(result.ok, qPrintable(result.message));
        notices.insert(notices.end(), result.userNotices.begin(), result.userNotices.end());
    }

    // The PCs sync in the order given, then all three twice more.
    void syncInOrder(const QString& order)
    {
        for (const QChar letter : order)
            sync(pc(letter));
        for (int round = 0; round < 2; ++round) {
            for (SyncPc* each : pcs())
                sync(*each);
        }
    }

    SyncHubProcess hub;
    SyncPc a;
    SyncPc b;
    SyncPc c;
    std::vector<UserNotice> notices;
};

}  // namespace

class TestSyncPeopleAcrossPcs : public QObject {
    Q_OBJECT

private slots:
    void oneUserNameMadeOnTwoPcsEndsAlikeEverywhere_data();
    void oneUserNameMadeOnTwoPcsEndsAlikeEverywhere();
    void noPcIsLeftWithoutAnActiveSuperAdmin_data();
    void noPcIsLeftWithoutAnActiveSuperAdmin();
    void aRemovedDefaultIsNeverStampedBack();
};

void TestSyncPeopleAcrossPcs::oneUserNameMadeOnTwoPcsEndsAlikeEverywhere_data()
{
    QTest::addColumn<bool>("aDeletes");  // A deletes its clerk1 before it ever syncs
    QTest::addColumn<QString>("order");  // the PCs' first syncs
    QTest::newRow("deleted on A, made on B; A syncs first") << true << "ABC";
    QTest::newRow("deleted on A, made on B; B syncs first") << true << "BAC";
    QTest::newRow("deleted on A, made on B; C meets both") << true << "ACB";
    QTest::newRow("made on A, a minute later on B; A syncs first") << false << "ABC";
    QTest::newRow("made on A, a minute later on B; B syncs first") << false << "BAC";
    QTest::newRow("made on A, a minute later on B; C meets both") << false << "BCA";
}

// A makes "clerk1" (and may delete them again); a minute later B, not yet synced, makes its own.
// A live user keeps the name over a deleted one, else the one made first; the other signs in under
// "clerk1-" and six characters of its uuid, with its own password, on every PC.
void TestSyncPeopleAcrossPcs::oneUserNameMadeOnTwoPcsEndsAlikeEverywhere()
{
    QFETCH(bool, aDeletes);
    QFETCH(QString, order);
    Office office;
    const QDateTime start = QDateTime::currentDateTime().addSecs(-120);
    const Actor onA = firstAdministrator(office.a);
    const Actor onB = firstAdministrator(office.b);
    firstAdministrator(office.c);
    const User fromA = test::awaitOnUiThread(auth(office.a, start)
                                                 .createUser({QStringLiteral("Ana Reyes"), QStringLiteral("clerk1"),
                                                              QStringLiteral("alphapw1"), AppRole::Agent},
                                                             onA));
    if (aDeletes)
        test::awaitOnUiThread(auth(office.a, start.addSecs(10)).deleteUser(fromA, onA));
    const User fromB = test::awaitOnUiThread(auth(office.b, start.addSecs(60))
                                                 .createUser({QStringLiteral("Ben Cruz"), QStringLiteral("clerk1"),
                                                              QStringLiteral("bravopw2"), AppRole::Agent},
                                                             onB));

    office.syncInOrder(order);

    const User& keeper = aDeletes ? fromB : fromA;
    const User& yielder = aDeletes ? fromA : fromB;
    const QString renamed = PulledUserRules::yieldedUsername(QStringLiteral("clerk1"), yielder.uuid);
    QCOMPARE(renamed, QStringLiteral("clerk1-") + yielder.uuid.left(6).toLower());
    const auto users = officeUsers(office.a);
    QCOMPARE(int(users.size()), 2);
    for (SyncPc* pc : office.pcs()) {
        QVERIFY(officeUsers(*pc) == users);
        QCOMPARE(userNamed(*pc, QStringLiteral("clerk1")).uuid, keeper.uuid);
        QCOMPARE(userNamed(*pc, renamed).uuid, yielder.uuid);
    }
    for (SyncPc* pc : office.pcs()) {
        QCOMPARE(signsInAs(*pc, QStringLiteral("clerk1"),
                           aDeletes ? QStringLiteral("bravopw2") : QStringLiteral("alphapw1")),
                 std::optional<QString>(keeper.uuid));
        QCOMPARE(signsInAs(*pc, renamed, aDeletes ? QStringLiteral("alphapw1") : QStringLiteral("bravopw2")),
                 aDeletes ? std::nullopt : std::optional<QString>(yielder.uuid));
    }
    // A live person who signs in under another name now is told, once on each PC that met both;
    // a deleted one is not worth a word.
    for (const UserNotice& notice : office.notices) {
        QCOMPARE(notice.kind, UserNotice::Kind::Renamed);
        QCOMPARE(notice.name, yielder.name);
        QCOMPARE(notice.username, QStringLiteral("clerk1"));
        QCOMPARE(notice.newUsername, renamed);
    }
    QCOMPARE(office.notices.empty(), aDeletes);
}

void TestSyncPeopleAcrossPcs::noPcIsLeftWithoutAnActiveSuperAdmin_data()
{
    QTest::addColumn<QString>("how");  // what each of A and B does to the other's super admin
    QTest::newRow("each demotes the other's") << "demotes";
    QTest::newRow("each deactivates the other's") << "deactivates";
    QTest::newRow("each removes the other's") << "removes";
}

// A's super admin sa1 and B's sa2 are the only active super admins on A and B (each PC's first
// administrator was deactivated). Before they sync, sa1 demotes sa2 on A and sa2 demotes sa1 on B.
// Neither PC is ever without an active super admin, and each says so when it keeps its last one.
void TestSyncPeopleAcrossPcs::noPcIsLeftWithoutAnActiveSuperAdmin()
{
    QFETCH(QString, how);
    Office office;
    const Actor adminA = firstAdministrator(office.a);
    const Actor adminB = firstAdministrator(office.b);
    firstAdministrator(office.c);
    const User sa1 = test::awaitOnUiThread(auth(office.a).createUser(
        {QStringLiteral("Sara Uy"), QStringLiteral("sa1"), QStringLiteral("sarapw11"), AppRole::SuperAdmin}, adminA));
    const User sa2 = test::awaitOnUiThread(auth(office.b).createUser(
        {QStringLiteral("Teo Lim"), QStringLiteral("sa2"), QStringLiteral("teopw222"), AppRole::SuperAdmin}, adminB));
    office.syncInOrder(QStringLiteral("AB"));
    const auto retire = [](SyncPc& pc, const Actor& by) {
        const User admin = userNamed(pc, kFirstAdministratorUsername);
        test::awaitOnUiThread(auth(pc).updateUser(admin, {admin.name, AppRole::SuperAdmin, false}, by));
    };
    retire(office.a, test::actorOf(sa1));
    retire(office.b, test::actorOf(sa2));
    const auto act = [&how](SyncPc& pc, const User& on, const User& by) {
        const User stored = userNamed(pc, on.username);
        if (how == u"demotes")
            test::awaitOnUiThread(auth(pc).updateUser(stored, {stored.name, AppRole::Agent, true}, test::actorOf(by)));
        else if (how == u"deactivates")
            test::awaitOnUiThread(
                auth(pc).updateUser(stored, {stored.name, AppRole::SuperAdmin, false}, test::actorOf(by)));
        else
            test::awaitOnUiThread(auth(pc).deleteUser(stored, test::actorOf(by)));
    };
    act(office.a, sa2, sa1);
    act(office.b, sa1, sa2);
    QCOMPARE(activeSuperAdmins(office.a), 1);
    QCOMPARE(activeSuperAdmins(office.b), 1);

    for (const QChar letter : QStringLiteral("ABABCABC")) {
        office.sync(office.pc(letter));
        for (SyncPc* pc : office.pcs())
            QVERIFY(activeSuperAdmins(*pc) >= 1);
    }
    const auto said = [&office](const User& user) {
        return std::count_if(office.notices.begin(), office.notices.end(), [&user](const UserNotice& notice) {
            return notice.kind == UserNotice::Kind::SuperAdminKept && notice.username == user.username;
        });
    };
    QCOMPARE(said(sa1), 1);  // on A
    QCOMPARE(said(sa2), 1);  // on B
    QCOMPARE(signsInAs(office.a, QStringLiteral("sa1"), QStringLiteral("sarapw11")), std::optional(sa1.uuid));
    QCOMPARE(signsInAs(office.b, QStringLiteral("sa2"), QStringLiteral("teopw222")), std::optional(sa2.uuid));
    if (how == u"removes")
        return;  // a removal is final on the PCs that took it: each keeps its own
    // The kept ones went out: both are active super admins on every PC again, alike everywhere.
    for (SyncPc* pc : office.pcs()) {
        QCOMPARE(officeUsers(*pc), officeUsers(office.a));
        for (const User& user : {sa1, sa2}) {
            const User stored = userNamed(*pc, user.username);
            QCOMPARE(stored.role, QStringLiteral("super_admin"));
            QVERIFY(stored.isActive);
        }
    }
}

// A default template removed by an earlier build that left its created_at equal to its updated_at:
// starting again never stamps it back to the defaults' time, and it stays removed on every PC.
void TestSyncPeopleAcrossPcs::aRemovedDefaultIsNeverStampedBack()
{
    Office office;
    for (SyncPc* pc : office.pcs())
        test::awaitOnUiThread(CollectionsSeed(pc->db()).seedTemplates());
    const MessageTemplatesRepository templates(office.a.db());
    const MessageTemplate removed =
        test::awaitOnUiThread(templates.templates(QStringLiteral("sms"), std::nullopt)).at(0);
    test::awaitOnUiThread(templates.deleteTemplate(removed, firstAdministrator(office.a)));
    const QString uuid = removed.uuid;
    office.a.temp().run([uuid](SqlConnection& c) {
        c.execute(QStringLiteral("UPDATE message_templates SET created_at = updated_at WHERE uuid = ?"), {uuid});
    });
    const auto stamp = [&uuid](SyncPc& pc) {
        return pc.count(QStringLiteral("SELECT CASE WHEN deleted_at IS NULL THEN -1 ELSE updated_at END FROM "
                                       "message_templates WHERE uuid = '%1'")
                            .arg(uuid));
    };
    const int removedAt = stamp(office.a);
    QVERIFY(removedAt > SeedStamp::kSeconds);

    test::awaitOnUiThread(CollectionsSeed(office.a.db()).seedTemplates());  // the next start
    QCOMPARE(stamp(office.a), removedAt);
    office.syncInOrder(QStringLiteral("ABC"));
    for (SyncPc* pc : office.pcs())
        QCOMPARE(stamp(*pc), removedAt);
}

QTEST_GUILESS_MAIN(TestSyncPeopleAcrossPcs)
#include "tst_sync_people_across_pcs.moc"
