// People and their names across three PCs of one office and the stand-in hub: one user name made
// on two PCs, super administrators demoted from two sides or retired on one, accounts dealt to a
// removed agent, a default removed by an older build. Every change is made through the
// application's own repositories (the accounts they work on are stored as an import leaves them).

#include "data/repositories/auth_repository.h"
#include "data/repositories/collections_bulk.h"
#include "data/repositories/collections_query.h"
#include "data/repositories/collections_seed.h"
#include "data/repositories/collections_summaries.h"
#include "data/repositories/message_templates.h"
#include "data/repositories/pulled_user_rules.h"
#include "data/repositories/seed_stamp.h"
#include "support/collections_rows.h"
#include "support/sync_hub_process.h"
#include "support/sync_pc.h"
#include "support/ui_await.h"
#include "support/user_rows.h"

#include <QTest>

#include <array>
#include <map>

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
// operator, who is the same everywhere; and but the user named, when one is.
std::vector<std::vector<SqlValue>> officeUsers(SyncPc& pc, const QString& except = {})
{
    return pc.temp().run([except](SqlConnection& c) {
        std::vector<std::vector<SqlValue>> rows;
        for (const ResultRow& row : c.select(QStringLiteral("SELECT uuid, name, username, password_hash, role, "
                                                            "is_active, role_uuid, created_at, updated_at, "
                                                            "deleted_at, field_stamps FROM users WHERE username <> "
                                                            "'admin' AND name <> 'PC operator' AND username <> ? "
                                                            "ORDER BY uuid"),
                                             {except})) {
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

// Who may manage users on the PC, as it shows them.
QStringList activeSuperAdminNames(SyncPc& pc)
{
    return pc.temp().run([](SqlConnection& c) {
        QStringList names;
        for (const ResultRow& row : c.select(QStringLiteral("SELECT username FROM users WHERE role = 'super_admin' AND "
                                                            "is_active = 1 AND deleted_at IS NULL ORDER BY username")))
            names << row.text(u"username").value_or(QString());
        return names;
    });
}

int pendingUsers(SyncPc& pc)
{
    return pc.count(QStringLiteral("SELECT COUNT(*) FROM users WHERE sync_status = 'pending'"));
}

std::optional<QString> signsInAs(SyncPc& pc, const QString& username, const QString& password)
{
    const std::optional<User> user = test::awaitOnUiThread(auth(pc).login(username, password));
    return user ? std::optional<QString>(user->uuid) : std::nullopt;
}

// Three PCs against one hub; each sync must succeed and is kept for what it said.
class Office {
public:
    explicit Office(SyncHubProcess::Options options = {}) : hub(std::move(options))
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
        keptSaid[&pc].clear();
        for (const UserNotice& notice : result.userNotices) {
            if (notice.kind == UserNotice::Kind::SuperAdminKept)
                keptSaid[&pc] << notice.username;
        }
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
    // The super admins each PC's latest sync said it keeps on that PC alone.
    std::map<const SyncPc*, QStringList> keptSaid;
};

}  // namespace

class TestSyncPeopleAcrossPcs : public QObject {
    Q_OBJECT

private slots:
    void oneUserNameMadeOnTwoPcsEndsAlikeEverywhere_data();
    void oneUserNameMadeOnTwoPcsEndsAlikeEverywhere();
    void noPcIsLeftWithoutAnActiveSuperAdmin_data();
    void noPcIsLeftWithoutAnActiveSuperAdmin();
    void aDepartedSuperAdminIsNeverBroughtBack_data();
    void aDepartedSuperAdminIsNeverBroughtBack();
    void accountsOfARemovedUserAreDealtAgain_data();
    void accountsOfARemovedUserAreDealtAgain();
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

// Whether the stored user shows what was done to them.
bool shows(const QString& how, const User& stored)
{
    if (how == u"demotes")
        return stored.role == QLatin1String("agent") && stored.isActive && !stored.deletedAt;
    if (how == u"deactivates")
        return stored.role == QLatin1String("super_admin") && !stored.isActive && !stored.deletedAt;
    return stored.deletedAt.has_value() && !stored.isActive;
}

void act(const QString& how, SyncPc& pc, const QString& username, const Actor& by)
{
    const User stored = userNamed(pc, username);
    if (how == u"demotes")
        test::awaitOnUiThread(auth(pc).updateUser(stored, {stored.name, AppRole::Agent, true}, by));
    else if (how == u"deactivates")
        test::awaitOnUiThread(auth(pc).updateUser(stored, {stored.name, AppRole::SuperAdmin, false}, by));
    else
        test::awaitOnUiThread(auth(pc).deleteUser(stored, by));
}

// A's super admin sa1 and B's sa2 are the only active super admins on A and B (each PC's first
// administrator was deactivated). Before they sync, sa1 demotes sa2 on A and sa2 demotes sa1 on B.
// Both changes are the office's and reach every PC alike; neither PC is ever without an active
// super admin: each keeps its own as one there alone, says so, and sends nothing of it. Once
// another super admin exists there, the change applies there too.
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
    act(how, office.a, sa2.username, test::actorOf(sa1));
    act(how, office.b, sa1.username, test::actorOf(sa2));
    QCOMPARE(activeSuperAdmins(office.a), 1);
    QCOMPARE(activeSuperAdmins(office.b), 1);

    for (const QChar letter : QStringLiteral("ABABCABC")) {
        office.sync(office.pc(letter));
        for (SyncPc* pc : office.pcs())
            QVERIFY(activeSuperAdmins(*pc) >= 1);
    }
    // C, which has its own first administrator, holds both changes, as A and B hold the other's.
    for (const User& user : {sa1, sa2})
        QVERIFY(shows(how, userNamed(office.c, user.username)));
    QVERIFY(shows(how, userNamed(office.a, sa2.username)));
    QVERIFY(shows(how, userNamed(office.b, sa1.username)));
    QCOMPARE(activeSuperAdminNames(office.a), QStringList{sa1.username});
    QCOMPARE(activeSuperAdminNames(office.b), QStringList{sa2.username});
    // The kept one was neither stamped again nor sent: every other record, stamps included, is the
    // office's, and nothing waits to go out.
    QCOMPARE(officeUsers(office.a, sa1.username), officeUsers(office.c, sa1.username));
    QCOMPARE(officeUsers(office.b, sa2.username), officeUsers(office.c, sa2.username));
    QCOMPARE(pendingUsers(office.a), 0);
    QCOMPARE(pendingUsers(office.b), 0);
    QCOMPARE(office.keptSaid[&office.a], QStringList{sa1.username});
    QCOMPARE(office.keptSaid[&office.b], QStringList{sa2.username});
    QCOMPARE(office.keptSaid[&office.c], QStringList());
    QCOMPARE(signsInAs(office.a, QStringLiteral("sa1"), QStringLiteral("sarapw11")), std::optional(sa1.uuid));
    QCOMPARE(signsInAs(office.b, QStringLiteral("sa2"), QStringLiteral("teopw222")), std::optional(sa2.uuid));

    // Another super admin made on A: sa1's change applies there at once. B keeps sa2 until the new
    // one reaches it.
    const User heir = test::awaitOnUiThread(auth(office.a).createUser(
        {QStringLiteral("Ivy Go"), QStringLiteral("heir"), QStringLiteral("ivypw333"), AppRole::SuperAdmin},
        test::actorOf(sa1)));
    QCOMPARE(activeSuperAdminNames(office.a), QStringList{heir.username});
    QCOMPARE(officeUsers(office.a, heir.username), officeUsers(office.c, heir.username));
    office.syncInOrder(QStringLiteral("ABC"));
    for (SyncPc* pc : office.pcs()) {
        QCOMPARE(officeUsers(*pc), officeUsers(office.c));
        QCOMPARE(office.keptSaid[pc], QStringList());
    }
    QCOMPARE(activeSuperAdminNames(office.b), QStringList{heir.username});
}

void TestSyncPeopleAcrossPcs::aDepartedSuperAdminIsNeverBroughtBack_data()
{
    QTest::addColumn<QString>("how");     // what A does to the super admin "boss"
    QTest::addColumn<bool>("successor");  // A first makes the agent "heir" super admin, in the same go
    QTest::addColumn<int>("pageRows");    // rows per pull answer
    QTest::addColumn<QString>("order");   // the PCs' first syncs afterwards
    QTest::newRow("deactivated; A syncs first") << "deactivates" << false << 5000 << "ABC";
    QTest::newRow("deactivated; B syncs first") << "deactivates" << false << 5000 << "BAC";
    QTest::newRow("demoted") << "demotes" << false << 5000 << "ACB";
    QTest::newRow("removed") << "removes" << false << 5000 << "ABC";
    QTest::newRow("deactivated after a successor, one page") << "deactivates" << true << 5000 << "ABC";
    QTest::newRow("deactivated after a successor, a page a row") << "deactivates" << true << 1 << "ABC";
    QTest::newRow("removed after a successor, a page a row") << "removes" << true << 1 << "CAB";
}

// A's first administrator retires the super admin "boss" on A. B's own first administrator was
// removed (as offices do), so boss is B's only super admin. The change reaches every PC and is
// undone on none: B alone keeps boss as its super admin, and only until it has another. A
// successor promoted with the same sync leaves B nothing to keep, whatever order the rows come in
// (boss's row comes first: the deactivation is met before the promotion).
void TestSyncPeopleAcrossPcs::aDepartedSuperAdminIsNeverBroughtBack()
{
    QFETCH(QString, how);
    QFETCH(bool, successor);
    QFETCH(int, pageRows);
    QFETCH(QString, order);
    Office office({.pageRows = pageRows});
    const Actor adminA = firstAdministrator(office.a);
    firstAdministrator(office.b);
    firstAdministrator(office.c);
    const User boss = test::awaitOnUiThread(auth(office.a).createUser(
        {QStringLiteral("Bo Santos"), QStringLiteral("boss"), QStringLiteral("bosspw11"), AppRole::SuperAdmin},
        adminA));
    const User heir = test::awaitOnUiThread(auth(office.a).createUser(
        {QStringLiteral("Ivy Go"), QStringLiteral("heir"), QStringLiteral("ivypw333"), AppRole::Agent}, adminA));
    office.syncInOrder(QStringLiteral("ABC"));
    act(QStringLiteral("removes"), office.b, kFirstAdministratorUsername, test::actorOf(boss));
    QCOMPARE(activeSuperAdminNames(office.b), QStringList{boss.username});
    if (successor) {
        const User stored = userNamed(office.a, heir.username);
        test::awaitOnUiThread(auth(office.a).updateUser(stored, {stored.name, AppRole::SuperAdmin, true}, adminA));
    }
    act(how, office.a, boss.username, adminA);

    for (const QChar letter : order + QStringLiteral("ABCABC")) {
        office.sync(office.pc(letter));
        for (SyncPc* pc : office.pcs())
            QVERIFY(activeSuperAdmins(*pc) >= 1);
    }
    // Never brought back: A and C hold A's change, alike.
    QVERIFY(shows(how, userNamed(office.a, boss.username)));
    QVERIFY(shows(how, userNamed(office.c, boss.username)));
    QCOMPARE(officeUsers(office.a), officeUsers(office.c));
    QCOMPARE(pendingUsers(office.b), 0);
    if (successor) {
        QCOMPARE(officeUsers(office.b), officeUsers(office.c));
        QCOMPARE(activeSuperAdminNames(office.b), QStringList{heir.username});
        for (const UserNotice& notice : office.notices)
            QVERIFY(notice.kind != UserNotice::Kind::SuperAdminKept);
        return;
    }
    QCOMPARE(activeSuperAdminNames(office.b), QStringList{boss.username});
    QCOMPARE(officeUsers(office.b, boss.username), officeUsers(office.c, boss.username));
    QCOMPARE(office.keptSaid[&office.b], QStringList{boss.username});
    QCOMPARE(signsInAs(office.b, boss.username, QStringLiteral("bosspw11")), std::optional(boss.uuid));

    // boss makes heir super admin on B: A's change applies there at once, and the office agrees.
    const User stored = userNamed(office.b, heir.username);
    test::awaitOnUiThread(
        auth(office.b).updateUser(stored, {stored.name, AppRole::SuperAdmin, true}, test::actorOf(boss)));
    QVERIFY(shows(how, userNamed(office.b, boss.username)));
    QCOMPARE(activeSuperAdminNames(office.b), QStringList{heir.username});
    office.syncInOrder(QStringLiteral("BAC"));
    for (SyncPc* pc : office.pcs()) {
        QCOMPARE(officeUsers(*pc), officeUsers(office.c));
        QCOMPARE(office.keptSaid[pc], QStringList());
    }
    QCOMPARE(signsInAs(office.a, boss.username, QStringLiteral("bosspw11")).has_value(), how == u"demotes");
}

void TestSyncPeopleAcrossPcs::accountsOfARemovedUserAreDealtAgain_data()
{
    QTest::addColumn<QString>("order");  // the PCs' first syncs afterwards
    QTest::newRow("A syncs first") << "ABC";
    QTest::newRow("B syncs first") << "BAC";
    QTest::newRow("C meets B first") << "CBA";
}

// A removes agent1 while B, not yet synced, deals three accounts to agent1. Every PC keeps the
// assignment as recorded, and shows the accounts as unassigned: listed, counted and summed under
// "Unassigned", so that a supervisor on any PC deals them again.
void TestSyncPeopleAcrossPcs::accountsOfARemovedUserAreDealtAgain()
{
    QFETCH(QString, order);
    Office office;
    const Actor adminA = firstAdministrator(office.a);
    const Actor adminB = firstAdministrator(office.b);
    const Actor adminC = firstAdministrator(office.c);
    const User agent1 = test::awaitOnUiThread(auth(office.a).createUser(
        {QStringLiteral("Ana Reyes"), QStringLiteral("agent1"), QStringLiteral("anapw111"), AppRole::Agent}, adminA));
    const User agent2 = test::awaitOnUiThread(auth(office.a).createUser(
        {QStringLiteral("Ben Cruz"), QStringLiteral("agent2"), QStringLiteral("benpw222"), AppRole::Agent}, adminA));
    for (const QString& name : {QStringLiteral("Carlo Diaz"), QStringLiteral("Dina Eco"), QStringLiteral("Elma Fe")}) {
        auto row = test::accountRow(name);
        row.outstandingCents = 100000;
        row.dpdBucket = QStringLiteral("30");
        test::insertRow(office.a.temp(), row);
    }
    office.syncInOrder(QStringLiteral("ABC"));
    test::awaitOnUiThread(auth(office.a).deleteUser(userNamed(office.a, agent1.username), adminA));
    const DistributionResult dealt = test::awaitOnUiThread(
        CollectionsBulk(office.b.db()).distributeByFilter(AccountsQuery(), adminB, {{agent1.name, agent1.uuid}}));
    QCOMPARE(dealt.size(), size_t(1));
    QCOMPARE(dealt.front().count, 3);

    office.syncInOrder(order);
    const AccountsQuery unassigned = AccountsQuery().copyWith({.assignedTo = AccountsQuery::kUnassigned});
    const AccountScope everything = AccountScope::unrestricted();
    for (SyncPc* pc : office.pcs()) {
        QCOMPARE(
            pc->count(
                QStringLiteral("SELECT COUNT(*) FROM collection_accounts WHERE assigned_to = '%1'").arg(agent1.uuid)),
            3);
        QCOMPARE(test::awaitOnUiThread(CollectionsQuery(pc->db()).accountsCount(unassigned, everything)), 3);
        const auto shown = test::awaitOnUiThread(CollectionsQuery(pc->db()).accounts(unassigned, everything));
        QCOMPARE(shown.size(), size_t(3));
        for (const CollectionAccount& account : shown) {
            QCOMPARE(account.assignedTo, std::nullopt);
            QCOMPARE(account.assignedName, std::nullopt);
        }
        qint64 carded = 0;
        for (const DpdSummary& card :
             test::awaitOnUiThread(CollectionsSummaries(pc->db()).dpdSummary(unassigned, everything)))
            carded += card.count;
        QCOMPARE(carded, 3);
    }

    // A supervisor on C deals them again from the unassigned list.
    const DistributionResult again = test::awaitOnUiThread(
        CollectionsBulk(office.c.db()).distributeByFilter(unassigned, adminC, {{agent2.name, agent2.uuid}}));
    QCOMPARE(again.size(), size_t(1));
    QCOMPARE(again.front().count, 3);
    office.syncInOrder(QStringLiteral("CAB"));
    const AccountsQuery agent2s = AccountsQuery().copyWith({.assignedTo = agent2.uuid});
    for (SyncPc* pc : office.pcs()) {
        QCOMPARE(test::awaitOnUiThread(CollectionsQuery(pc->db()).accountsCount(unassigned, everything)), 0);
        QCOMPARE(test::awaitOnUiThread(CollectionsQuery(pc->db()).accountsCount(agent2s, everything)), 3);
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
