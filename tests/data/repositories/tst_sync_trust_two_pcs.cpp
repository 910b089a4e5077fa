#include "core/platform/uuid.h"
#include "data/repositories/auth_repository.h"
#include "data/repositories/collections_payments.h"
#include "data/repositories/collections_seed.h"
#include "data/repositories/expenses_seed.h"
#include "data/repositories/message_templates.h"
#include "data/repositories/roles_repository.h"
#include "data/repositories/seed_stamp.h"
#include "support/collections_rows.h"
#include "support/stamped_write_check.h"
#include "support/sync_hub_process.h"
#include "support/sync_pc.h"
#include "support/ui_await.h"
#include "support/user_rows.h"
#include "tables/collection_accounts_table.h"
#include "tables/message_templates_table.h"
#include "tables/roles_table.h"
#include "tables/users_table.h"

#include <QTemporaryDir>
#include <QTest>

#include <functional>

using namespace virav;
using nlohmann::json;
using test::SyncHubProcess;
using test::SyncPc;

// What the office did to a default on PC A (through A's repositories, or another PC's row on the hub).
using OfficeChange = std::function<void(SyncPc& a, SyncHubProcess& hub, const Actor& actor)>;
Q_DECLARE_METATYPE(OfficeChange)
// A change to user "agent2" that PC B makes, acting as its administrator, with this clock.
using UserChange = std::function<void(AuthRepository& auth, const User& agent, const Actor& actor)>;
Q_DECLARE_METATYPE(UserChange)

namespace {

const QString kAgentPassword = QStringLiteral("agent2pass");

// The three seeding steps of a start: into empty tables only, and the defaults' stamps settled.
void startApplication(SyncPc& pc)
{
    test::awaitOnUiThread(ExpensesSeed(pc.db()).seedCategories());
    test::awaitOnUiThread(CollectionsSeed(pc.db()).seedTemplates());
    test::awaitOnUiThread(RolesRepository(pc.db()).seedRoles());
}

// A super administrator of this PC only, to act as.
Actor administrator(SyncPc& pc, const QString& username)
{
    return test::actorOf(test::storeUser(pc.db(), {username, AppRole::SuperAdmin}));
}

template <class Row>
Row rowByUuid(SyncPc& pc, const QString& uuid)
{
    const QString sql =
        QStringLiteral("SELECT * FROM %1 WHERE uuid = ?").arg(quoteIdentifier(Row::Table::definition().sqlName));
    return *pc.temp().run([sql, uuid](SqlConnection& c) { return c.selectRow<Row>(sql, {uuid}); });
}

// One value of one row, as text: `expression` over the table's columns.
QString valueOf(SyncPc& pc, const QString& table, const QString& uuid, const QString& expression)
{
    const QString sql = QStringLiteral("SELECT CAST(%1 AS TEXT) AS v FROM %2 WHERE uuid = ?").arg(expression, table);
    return pc.temp().run([sql, uuid](SqlConnection& c) {
        const auto row = c.selectFirst(sql, {uuid});
        return row ? row->text(u"v").value_or(QStringLiteral("NULL")) : QStringLiteral("no row");
    });
}

void expectSynced(const SyncResult& result)
{
    QVERIFY2(result.ok, qPrintable(result.message));
}

QString addAccount(SyncPc& pc, const QString& name, qint64 outstanding = 100000)
{
    const QString uuid = platform::newUuid();
    auto row = CollectionAccountsCompanion::insert(uuid, name);
    row.outstandingCents = outstanding;
    row.balanceBeforePaymentsCents = std::optional<qint64>(outstanding);  // as an import writes it
    test::insertRow(pc.temp(), row);
    return uuid;
}

void pay(SyncPc& pc, const QString& accountUuid, qint64 cents)
{
    const CollectionAccount account = rowByUuid<CollectionAccount>(pc, accountUuid);
    const Actor actor = pc.storeSyncedActor({QStringLiteral("cashier-uuid"), QStringLiteral("Cashier")});
    test::awaitOnUiThread(CollectionsPayments(pc.db()).recordPayment(
        account, actor, cents, QDateTime::currentDateTime(), QStringLiteral("cash"), std::nullopt));
}

int pendingRows(SyncPc& pc)
{
    int pending = 0;
    for (const QString table : {"users", "roles", "collection_accounts", "collection_activities", "collection_payments",
                                "field_visits", "payment_arrangements", "message_templates"})
        pending += pc.count(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE sync_status = 'pending'").arg(table));
    return pending;
}

int rowsOfThePushList(SyncPc& pc)
{
    int rows = 0;
    for (const QString table : {"users", "roles", "collection_accounts", "collection_activities", "collection_payments",
                                "field_visits", "payment_arrangements", "message_templates"})
        rows += pc.count(QStringLiteral("SELECT COUNT(*) FROM %1").arg(table));
    return rows;
}

// The PCs whose records must agree, table by table.
void expectSameRecords(SyncPc& a, SyncPc& b, const QStringList& tables)
{
    for (const QString& table : tables)
        QVERIFY2(a.syncedContent(table) == b.syncedContent(table), qPrintable(table));
}

}  // namespace

class TestSyncTrustTwoPcs : public QObject {
    Q_OBJECT

private slots:
    void whatTheOfficeDidToADefaultOutranksAPcJoiningLater_data();
    void whatTheOfficeDidToADefaultOutranksAPcJoiningLater();
    void aDeletedUserStaysDeleted_data();
    void aDeletedUserStaysDeleted();
    void eachFieldOfAUserKeepsItsLatestEdit_data();
    void eachFieldOfAUserKeepsItsLatestEdit();
    void aHubPutBackFromAnOlderCopyIsNoticed_data();
    void aHubPutBackFromAnOlderCopyIsNoticed();
    void aBackwardServerSeqStartsOver_data();
    void aBackwardServerSeqStartsOver();
    void aNegativeServerSeqFromTheStartFails();
    void aDatabaseCopiedToAnotherPcTakesADeviceIdOfItsOwn_data();
    void aDatabaseCopiedToAnotherPcTakesADeviceIdOfItsOwn();
};

// ---- defaults written by a first start

void TestSyncTrustTwoPcs::whatTheOfficeDidToADefaultOutranksAPcJoiningLater_data()
{
    QTest::addColumn<OfficeChange>("change");
    QTest::addColumn<QString>("table");
    QTest::addColumn<QString>("uuid");
    QTest::addColumn<QString>("expression");
    QTest::addColumn<QString>("expected");
    // A PC first started by a build that stamped its defaults with that start's time, after the
    // office's change: its next start settles them.
    QTest::addColumn<bool>("joinerStartedBefore");

    const OfficeChange cutCollector = [](SyncPc& a, SyncHubProcess&, const Actor& actor) {
        const Role role = rowByUuid<Role>(a, RolesRepository::kCollectorUuid);
        test::awaitOnUiThread(RolesRepository(a.db()).updateRole(
            role, role.name, {QStringLiteral("dashboard"), QStringLiteral("accounts")}, true, actor));
    };
    const OfficeChange deleteFinanceStaff = [](SyncPc& a, SyncHubProcess&, const Actor& actor) {
        test::awaitOnUiThread(
            RolesRepository(a.db()).deleteRole(rowByUuid<Role>(a, RolesRepository::kFinanceStaffUuid), actor));
    };
    const OfficeChange rewordReminder = [](SyncPc& a, SyncHubProcess&, const Actor& actor) {
        const MessageTemplate reminder = rowByUuid<MessageTemplate>(a, QStringLiteral("template-seed-0"));
        test::awaitOnUiThread(MessageTemplatesRepository(a.db()).updateTemplate(
            reminder, reminder.name, QStringLiteral("Good day <CH Name>, please call us."), reminder.category, actor));
    };
    const OfficeChange deleteCallBack = [](SyncPc& a, SyncHubProcess&, const Actor& actor) {
        test::awaitOnUiThread(MessageTemplatesRepository(a.db()).deleteTemplate(
            rowByUuid<MessageTemplate>(a, QStringLiteral("template-seed-2")), actor));
    };
    // Expense categories are not pushed from here; a renamed one arrives only from the hub.
    const OfficeChange renameSupplies = [](SyncPc&, SyncHubProcess& hub, const Actor&) {
        const qint64 now = QDateTime::currentSecsSinceEpoch();
        const json pushed{{"device_id", "pc-office"},
                          {"changes",
                           {{"expense_categories",
                             {{{"uuid", "category-seed-4"},
                               {"title", "Stationery"},
                               {"report_group", "other"},
                               {"sort_order", 4},
                               {"created_at", SeedStamp::kSeconds},
                               {"updated_at", now - 60},
                               {"deleted_at", nullptr},
                               {"sync_status", "pending"}}}}}}};
        QCOMPARE(hub.send("POST", QStringLiteral("/sync/push"), QByteArray::fromStdString(pushed.dump())).first, 200);
    };
    const QString roles = QStringLiteral("roles");
    const QString templates = QStringLiteral("message_templates");
    const QString collector = RolesRepository::kCollectorUuid;
    const QString financeStaff = RolesRepository::kFinanceStaffUuid;
    const QString cut = QStringLiteral(R"(["dashboard","accounts"])");
    const QString removed = QStringLiteral("deleted_at IS NOT NULL");
    QTest::newRow("a role cut") << cutCollector << roles << collector << "permissions" << cut << false;
    QTest::newRow("a role deleted") << deleteFinanceStaff << roles << financeStaff << removed << "1" << false;
    QTest::newRow("a template reworded") << rewordReminder << templates << "template-seed-0"
                                         << "body"
                                         << "Good day <CH Name>, please call us." << false;
    QTest::newRow("a template deleted") << deleteCallBack << templates << "template-seed-2" << removed << "1" << false;
    QTest::newRow("a category renamed elsewhere") << renameSupplies << "expense_categories"
                                                  << "category-seed-4"
                                                  << "title"
                                                  << "Stationery" << false;
    QTest::newRow("a role cut, joiner started before")
        << cutCollector << roles << collector << "permissions" << cut << true;
    QTest::newRow("a template deleted, joiner started before")
        << deleteCallBack << templates << "template-seed-2" << removed << "1" << true;
}

// A and B work together; the office changes a default on A; then C starts for the first time and
// synchronises. Whatever C's defaults say, the office's change holds on every PC.
void TestSyncTrustTwoPcs::whatTheOfficeDidToADefaultOutranksAPcJoiningLater()
{
    QFETCH(OfficeChange, change);
    QFETCH(QString, table);
    QFETCH(QString, uuid);
    QFETCH(QString, expression);
    QFETCH(QString, expected);
    QFETCH(bool, joinerStartedBefore);
    SyncHubProcess hub;
    SyncPc a;
    SyncPc b;
    startApplication(a);
    startApplication(b);
    a.connect(hub.url());
    b.connect(hub.url());
    const Actor actor = administrator(a, QStringLiteral("boss"));
    expectSynced(a.sync());
    QCOMPARE(b.sync().pulled, 1);  // the administrator; the defaults are B's to the letter
    QCOMPARE(a.sync().pulled, 0);  // and A's
    expectSameRecords(a, b, {QStringLiteral("roles"), QStringLiteral("message_templates")});

    change(a, hub, actor);
    expectSynced(a.sync());
    expectSynced(b.sync());

    SyncPc c;
    startApplication(c);
    if (joinerStartedBefore) {
        const qint64 laterThanTheChange = QDateTime::currentSecsSinceEpoch() + 30;
        c.temp().run([laterThanTheChange](SqlConnection& connection) {
            for (const QString defaults : {"roles", "message_templates", "expense_categories"})
                connection.execute(QStringLiteral("UPDATE %1 SET created_at = ?1, updated_at = ?1").arg(defaults),
                                   {laterThanTheChange});
        });
        startApplication(c);  // the next start of the upgraded application
    }
    c.connect(hub.url());
    expectSynced(c.sync());
    expectSynced(a.sync());
    expectSynced(b.sync());
    expectSynced(c.sync());

    for (SyncPc* pc : {&a, &b, &c})
        QCOMPARE(valueOf(*pc, table, uuid, expression), expected);
    expectSameRecords(a, c, {QStringLiteral("roles"), QStringLiteral("message_templates")});
    expectSameRecords(b, c, {QStringLiteral("roles"), QStringLiteral("message_templates")});
}

// ---- a deleted user

void TestSyncTrustTwoPcs::aDeletedUserStaysDeleted_data()
{
    QTest::addColumn<UserChange>("changeOnB");
    QTest::addColumn<qint64>("bLater");  // seconds between A's deletion and B's change
    QTest::addColumn<bool>("bSyncsFirst");
    const UserChange changeRole = [](AuthRepository& auth, const User& agent, const Actor& actor) {
        test::awaitOnUiThread(auth.updateUser(agent, {agent.name, AppRole::Supervisor, true}, actor));
    };
    const UserChange resetPassword = [](AuthRepository& auth, const User& agent, const Actor& actor) {
        test::awaitOnUiThread(auth.changePassword(agent, QStringLiteral("newpass12"), actor), 30000);
    };
    QTest::newRow("role changed a second later, A syncs first") << changeRole << qint64(1) << false;
    QTest::newRow("role changed a second later, B syncs first") << changeRole << qint64(1) << true;
    QTest::newRow("password reset an hour later") << resetPassword << qint64(3600) << false;
    QTest::newRow("role changed a second before") << changeRole << qint64(-1) << false;
}

void TestSyncTrustTwoPcs::aDeletedUserStaysDeleted()
{
    QFETCH(UserChange, changeOnB);
    QFETCH(qint64, bLater);
    QFETCH(bool, bSyncsFirst);
    SyncHubProcess hub;
    SyncPc a;
    SyncPc b;
    a.connect(hub.url());
    b.connect(hub.url());
    const Actor adminA = administrator(a, QStringLiteral("boss-a"));
    const Actor adminB = administrator(b, QStringLiteral("boss-b"));
    const QDateTime now = QDateTime::currentDateTime();
    const AuthRepository hiring(a.db(), environmentSeedPassword(), [now] { return now.addSecs(-100); });
    const AuthRepository authA(a.db(), environmentSeedPassword(), [now] { return now; });
    AuthRepository authB(b.db(), environmentSeedPassword(), [now, bLater] { return now.addSecs(bLater); });
    const User agent = test::awaitOnUiThread(
        hiring.createUser({QStringLiteral("Agent Two"), QStringLiteral("agent2"), kAgentPassword}, adminA), 30000);
    expectSynced(a.sync());
    expectSynced(b.sync());

    test::awaitOnUiThread(authA.deleteUser(agent, adminA));
    changeOnB(authB, rowByUuid<User>(b, agent.uuid), adminB);
    for (SyncPc* pc : bSyncsFirst ? std::vector<SyncPc*>{&b, &a, &b, &a} : std::vector<SyncPc*>{&a, &b, &a, &b})
        expectSynced(pc->sync());

    for (SyncPc* pc : {&a, &b}) {
        const User stored = rowByUuid<User>(*pc, agent.uuid);
        QVERIFY(stored.deletedAt);
        QVERIFY(!stored.isActive);
        QVERIFY(pc->count(QStringLiteral("SELECT COUNT(*) FROM users WHERE deleted_at IS NULL AND uuid = '%1'")
                              .arg(agent.uuid)) == 0);
        for (const QString& password : {kAgentPassword, QStringLiteral("newpass12")}) {
            const AuthRepository auth(pc->db());
            QVERIFY(!test::awaitOnUiThread(auth.login(QStringLiteral("agent2"), password), 30000));
        }
    }
    expectSameRecords(a, b, {QStringLiteral("users")});
}

// ---- edits of different fields of one user on two PCs

void TestSyncTrustTwoPcs::eachFieldOfAUserKeepsItsLatestEdit_data()
{
    QTest::addColumn<UserChange>("changeOnA");
    QTest::addColumn<UserChange>("changeOnB");
    QTest::addColumn<qint64>("bLater");  // seconds between A's change and B's
    QTest::addColumn<bool>("bSeesA");    // A's change has reached B when B makes its own
    QTest::addColumn<bool>("active");
    QTest::addColumn<QString>("role");
    QTest::addColumn<QString>("password");  // the one that signs in, where the user is active

    const UserChange deactivate = [](AuthRepository& auth, const User& agent, const Actor& actor) {
        test::awaitOnUiThread(auth.updateUser(agent, {agent.name, app_role::fromValue(agent.role), false}, actor));
    };
    const UserChange reactivate = [](AuthRepository& auth, const User& agent, const Actor& actor) {
        test::awaitOnUiThread(auth.updateUser(agent, {agent.name, app_role::fromValue(agent.role), true}, actor));
    };
    const UserChange promote = [](AuthRepository& auth, const User& agent, const Actor& actor) {
        test::awaitOnUiThread(auth.updateUser(agent, {agent.name, AppRole::Supervisor, agent.isActive}, actor));
    };
    const UserChange ownPassword = [](AuthRepository& auth, const User& agent, const Actor&) {
        test::awaitOnUiThread(
            auth.changeOwnPassword(agent, kAgentPassword, QStringLiteral("newpass12"), test::actorOf(agent)), 30000);
    };
    const QString agentRole = QStringLiteral("agent");
    const QString supervisor = QStringLiteral("supervisor");
    QTest::newRow("deactivated, then the role changed")
        << deactivate << promote << qint64(1) << false << false << supervisor << QString();
    QTest::newRow("role changed, then deactivated")
        << deactivate << promote << qint64(-1) << false << false << supervisor << QString();
    QTest::newRow("deactivated, then the user's own password changed")
        << deactivate << ownPassword << qint64(1) << false << false << agentRole << QString();
    QTest::newRow("deactivated, then re-activated on the other PC")
        << deactivate << reactivate << qint64(1) << true << true << agentRole << kAgentPassword;
    QTest::newRow("own password changed, then the role")
        << ownPassword << promote << qint64(1) << false << true << supervisor << QStringLiteral("newpass12");
}

void TestSyncTrustTwoPcs::eachFieldOfAUserKeepsItsLatestEdit()
{
    QFETCH(UserChange, changeOnA);
    QFETCH(UserChange, changeOnB);
    QFETCH(qint64, bLater);
    QFETCH(bool, bSeesA);
    QFETCH(bool, active);
    QFETCH(QString, role);
    QFETCH(QString, password);
    SyncHubProcess hub;
    SyncPc a;
    SyncPc b;
    a.connect(hub.url());
    b.connect(hub.url());
    const Actor adminA = administrator(a, QStringLiteral("boss-a"));
    const Actor adminB = administrator(b, QStringLiteral("boss-b"));
    const QDateTime now = QDateTime::currentDateTime();
    const AuthRepository hiring(a.db(), environmentSeedPassword(), [now] { return now.addSecs(-100); });
    AuthRepository authA(a.db(), environmentSeedPassword(), [now] { return now; });
    AuthRepository authB(b.db(), environmentSeedPassword(), [now, bLater] { return now.addSecs(bLater); });
    const User agent = test::awaitOnUiThread(
        hiring.createUser({QStringLiteral("Agent Two"), QStringLiteral("agent2"), kAgentPassword}, adminA), 30000);
    expectSynced(a.sync());
    expectSynced(b.sync());
    // Every write of the user from here on, on either PC, leaves each changed field a stamp that
    // makes the other PC take it.
    test::StampedWriteCheck checkA(a.temp());
    test::StampedWriteCheck checkB(b.temp());

    changeOnA(authA, rowByUuid<User>(a, agent.uuid), adminA);
    if (bSeesA) {
        expectSynced(a.sync());
        expectSynced(b.sync());
    }
    changeOnB(authB, rowByUuid<User>(b, agent.uuid), adminB);
    for (SyncPc* pc : {&a, &b, &a, &b})
        expectSynced(pc->sync());
    // Compared before anyone signs in: a sign-in notes its time on its own PC only.
    expectSameRecords(a, b, {QStringLiteral("users")});
    QCOMPARE(checkA.takeFaults() + checkB.takeFaults(), QStringList());

    for (SyncPc* pc : {&a, &b}) {
        const User stored = rowByUuid<User>(*pc, agent.uuid);
        QCOMPARE(stored.isActive, active);
        QCOMPARE(stored.role, role);
        const AuthRepository auth(pc->db());
        for (const QString& tried : {kAgentPassword, QStringLiteral("newpass12")}) {
            const bool signsIn = test::awaitOnUiThread(auth.login(QStringLiteral("agent2"), tried), 30000).has_value();
            QCOMPARE(signsIn, tried == password);
        }
    }
}

// ---- a hub put back from an older copy of its file

namespace {

void reconnect(SyncHubProcess& hub, std::initializer_list<SyncPc*> pcs)
{
    for (SyncPc* pc : pcs)
        pc->connect(hub.url());
}

}  // namespace

void TestSyncTrustTwoPcs::aHubPutBackFromAnOlderCopyIsNoticed_data()
{
    QTest::addColumn<int>("bPaymentsAfter");  // payments that B syncs after the copy is put back
    QTest::addColumn<bool>("aPaysAgain");     // A has a payment waiting when it syncs next
    QTest::addColumn<bool>("putBack");        // false: a plain restart, nothing lost
    QTest::newRow("B pushes as many rows as were lost") << 1 << false << true;
    QTest::newRow("B pushes more rows than were lost") << 2 << false << true;
    QTest::newRow("nobody pushed since") << 0 << false << true;
    QTest::newRow("A has a payment waiting too") << 1 << true << true;
    QTest::newRow("a plain restart") << 1 << false << false;
}

// The hub is stopped and its file copied; A pays and syncs; the copy is put back; B works and
// syncs; A syncs. A notices, sends everything again, and the office ends with every payment on
// every PC, a new PC too.
void TestSyncTrustTwoPcs::aHubPutBackFromAnOlderCopyIsNoticed()
{
    QFETCH(int, bPaymentsAfter);
    QFETCH(bool, aPaysAgain);
    QFETCH(bool, putBack);
    SyncHubProcess hub;
    SyncPc a;
    SyncPc b;
    reconnect(hub, {&a, &b});
    const QString onA = addAccount(a, QStringLiteral("Ana Reyes"));
    const QString onB = addAccount(a, QStringLiteral("Ben Cruz"));
    const QString again = addAccount(a, QStringLiteral("Carla Diaz"));
    expectSynced(a.sync());
    expectSynced(b.sync());

    QTemporaryDir copy;
    hub.copyLog(copy.path());
    reconnect(hub, {&a, &b});
    pay(a, onA, 10000);
    expectSynced(a.sync());
    if (putBack)
        hub.putBackLog(copy.path());
    else
        hub.restart();
    reconnect(hub, {&a, &b});
    for (int i = 0; i < bPaymentsAfter; ++i)
        pay(b, onB, 20000 + i);
    expectSynced(b.sync());
    if (aPaysAgain)
        pay(a, again, 5000);

    const int aRows = rowsOfThePushList(a);
    const SyncResult noticed = a.sync();
    expectSynced(noticed);
    QCOMPARE(noticed.logWentBack, putBack);
    QVERIFY(!noticed.logReplaced);
    if (putBack)
        QVERIFY(noticed.pushed >= aRows);  // everything again
    QCOMPARE(pendingRows(a), 0);
    QCOMPARE(a.sync().logWentBack, false);  // once

    expectSynced(b.sync());
    expectSynced(a.sync());
    const int payments = 1 + bPaymentsAfter + (aPaysAgain ? 1 : 0);
    const QStringList tables{QStringLiteral("collection_accounts"), QStringLiteral("collection_payments"),
                             QStringLiteral("collection_activities")};
    QCOMPARE(a.count(QStringLiteral("SELECT COUNT(*) FROM collection_payments")), payments);
    expectSameRecords(a, b, tables);
    SyncPc c;
    c.connect(hub.url());
    expectSynced(c.sync());
    expectSameRecords(a, c, tables);
}

void TestSyncTrustTwoPcs::aBackwardServerSeqStartsOver_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QByteArray>("serverSeq");  // JSON
    QTest::newRow("a pull answer one below the cursor") << "/sync/pull" << QByteArray("4");
    QTest::newRow("a pull answer below 0") << "/sync/pull" << QByteArray("-3");
    QTest::newRow("a real number below the cursor") << "/sync/pull" << QByteArray("2.5");
    QTest::newRow("a push answer below the cursor") << "/sync/push" << QByteArray("1");
}

// A PC whose cursor stands at 5 hears a position below it: its rows go out again and the pull
// starts from the log's beginning.
void TestSyncTrustTwoPcs::aBackwardServerSeqStartsOver()
{
    QFETCH(QString, path);
    QFETCH(QByteArray, serverSeq);
    SyncHubProcess hub;
    SyncPc other;
    SyncPc pc;
    reconnect(hub, {&other, &pc});
    for (int i = 0; i < 5; ++i)
        addAccount(other, QStringLiteral("Debtor %1").arg(i));
    expectSynced(other.sync());
    addAccount(pc, QStringLiteral("Walk-in"));
    expectSynced(pc.sync());
    QCOMPARE(pc.state().lastPulledSeq, qint64(6));
    addAccount(pc, QStringLiteral("Second Walk-in"));  // something to push
    pc.temp().run([](SqlConnection& c) {
        c.execute(QStringLiteral("UPDATE sync_state SET last_pulled_seq = 5"));  // as if it stood at 5
        c.execute(QStringLiteral("DELETE FROM app_settings WHERE key = 'sync_hub_cursor_mark'"));
    });
    hub.setFault({{"path", path.toStdString()},
                  {"action", "pull_seq"},
                  {"server_seq", json::parse(serverSeq.toStdString())},
                  {"times", 1}});

    const SyncResult result = pc.sync();
    expectSynced(result);
    QVERIFY(result.logWentBack);
    QVERIFY(!result.logReplaced);
    QCOMPARE(result.pushed, 1 + rowsOfThePushList(pc));  // the waiting row, then every row again
    QCOMPARE(result.received, 5);                        // the other PC's rows, from the start
    QCOMPARE(result.serverSeq, qint64(6 + result.pushed));
    QCOMPARE(pc.state().lastPulledSeq, result.serverSeq);
    QCOMPARE(pendingRows(pc), 0);
    expectSynced(other.sync());
    expectSameRecords(other, pc, {QStringLiteral("collection_accounts")});
}

// From the start of the log there is nothing to go back to: the answer is wrong, and said so.
void TestSyncTrustTwoPcs::aNegativeServerSeqFromTheStartFails()
{
    SyncHubProcess hub;
    SyncPc pc;
    pc.connect(hub.url());
    addAccount(pc, QStringLiteral("Walk-in"));
    hub.setFault({{"path", "/sync/pull"}, {"action", "pull_seq"}, {"server_seq", -1}});
    const SyncResult result = pc.sync();
    QVERIFY(!result.ok);
    QCOMPARE(result.message, QStringLiteral("The hub answered a position below the start of its log (server_seq -1)."));
    QCOMPARE(result.serverSeq, qint64(0));
    QCOMPARE(pc.state().lastPulledSeq, qint64(0));
}

// ---- a database file copied to another PC

void TestSyncTrustTwoPcs::aDatabaseCopiedToAnotherPcTakesADeviceIdOfItsOwn_data()
{
    QTest::addColumn<bool>("copied");          // false: A's own file, where it always was
    QTest::addColumn<bool>("firstSyncFails");  // the copy's first synchronisation does not reach the hub
    QTest::addColumn<bool>("copyAddsFirst");   // the copy records an account before its first synchronisation
    QTest::newRow("copied after A synchronised") << true << false << false;
    QTest::newRow("the copy's first sync fails") << true << true << false;
    QTest::newRow("the copy's records made before its sync") << true << false << true;
    QTest::newRow("A's own file") << false << false << false;
}

// A's file is copied to D (a quick way to set up a PC). D takes a device id of its own at its
// first synchronisation that reaches the hub and says so once; from then on A and D exchange
// every record both ways.
void TestSyncTrustTwoPcs::aDatabaseCopiedToAnotherPcTakesADeviceIdOfItsOwn()
{
    QFETCH(bool, copied);
    QFETCH(bool, firstSyncFails);
    QFETCH(bool, copyAddsFirst);
    SyncHubProcess hub;
    SyncPc a;
    a.connect(hub.url());
    addAccount(a, QStringLiteral("Ana Reyes"));
    addAccount(a, QStringLiteral("Ben Cruz"));
    expectSynced(a.sync());
    const QString aId = a.state().deviceId;
    if (!copied) {
        for (int i = 0; i < 2; ++i) {
            const SyncResult result = a.sync();
            expectSynced(result);
            QVERIFY(!result.renewedFromDeviceId);
        }
        QCOMPARE(a.state().deviceId, aId);
        return;
    }

    QTemporaryDir place;
    const QString file = place.filePath(QStringLiteral("virav.db"));
    a.temp().run([file](SqlConnection& c) { c.execute(QStringLiteral("VACUUM INTO ?"), {file}); });
    SyncPc d(file);
    d.connect(hub.url());
    QStringList fromD;
    if (copyAddsFirst)
        fromD << addAccount(d, QStringLiteral("Dina Santos"));
    if (firstSyncFails) {
        hub.setFault({{"path", "/sync/pull"}, {"status", 503}, {"body", "busy"}, {"times", 1}});
        QVERIFY(!d.sync().ok);
    }
    const int dRows = rowsOfThePushList(d);
    const SyncResult renewed = d.sync();
    expectSynced(renewed);
    QCOMPARE(renewed.renewedFromDeviceId, std::optional<QString>(aId));
    const QString dId = d.state().deviceId;
    QVERIFY(dId != aId);
    QVERIFY(dId.startsWith(QLatin1String("pc-")));
    QCOMPARE(dId.size(), 11);
    if (!firstSyncFails)
        QCOMPARE(renewed.pushed, dRows);  // everything, under its own id
    QCOMPARE(pendingRows(d), 0);
    QVERIFY(!d.sync().renewedFromDeviceId);  // told once
    QCOMPARE(d.state().deviceId, dId);

    // From now on the two exchange both ways.
    const QString fromA = addAccount(a, QStringLiteral("Carla Diaz"));
    fromD << addAccount(d, QStringLiteral("Dante Lim"));
    expectSynced(a.sync());
    expectSynced(d.sync());
    const SyncResult aSide = a.sync();
    expectSynced(aSide);
    QVERIFY(!aSide.renewedFromDeviceId);
    QCOMPARE(a.state().deviceId, aId);
    for (SyncPc* pc : {&a, &d}) {
        for (const QString& uuid : fromD + QStringList{fromA})
            QCOMPARE(valueOf(*pc, QStringLiteral("collection_accounts"), uuid, QStringLiteral("deleted_at IS NULL")),
                     QStringLiteral("1"));
    }
    expectSameRecords(a, d, {QStringLiteral("collection_accounts")});
}

QTEST_GUILESS_MAIN(TestSyncTrustTwoPcs)
#include "tst_sync_trust_two_pcs.moc"
