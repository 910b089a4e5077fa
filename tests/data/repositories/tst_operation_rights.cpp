#include "data/repositories/actor_permissions.h"
#include "data/repositories/clients_repository.h"
#include "data/repositories/collections_bulk.h"
#include "data/repositories/collections_repository.h"
#include "data/repositories/column_remap.h"
#include "data/repositories/expenses_repository.h"
#include "data/repositories/masterlist_import.h"
#include "data/repositories/messaging_settings_store.h"
#include "support/audit_log_reader.h"
#include "support/collections_rows.h"
#include "support/memory_secure_store.h"
#include "support/temp_database.h"
#include "support/test_files.h"
#include "support/ui_await.h"
#include "support/user_rows.h"
#include "tables/client_column_maps_table.h"
#include "tables/clients_table.h"

#include <QTemporaryDir>
#include <QTest>

#include <functional>

using namespace virav;
using test::awaitOnUiThread;

namespace {

const QDateTime kNow(QDate(2026, 4, 6), QTime(9, 0, 0));
const QString kActorUuid = QStringLiteral("actor-uuid");
const QString kColleagueUuid = QStringLiteral("colleague-uuid");

// Who acts: a built-in role, or a super administrator whose account may no longer act.
enum class Who { Agent, Admin, Supervisor, SuperAdmin, DeactivatedSuperAdmin, DeletedSuperAdmin, UnknownUuid };

// Which users an operation lets through, as long as their account is live and active.
enum class Right { SuperAdmin, Administrator, AnyButAgent, AnyUser };

bool grants(Right right, Who who)
{
    switch (who) {
    case Who::SuperAdmin:
        return true;
    case Who::Admin:
        return right != Right::SuperAdmin;
    case Who::Supervisor:
        return right == Right::AnyButAgent || right == Right::AnyUser;
    case Who::Agent:
        return right == Right::AnyUser;
    default:
        return false;  // no live, active account
    }
}

struct Fixture {
    test::TempDatabase temp;
    QTemporaryDir files;
    test::MemorySecureStore secrets;
    const platform::Clock clock = [] { return kNow; };
    ClientsRepository clients{temp.db(), clock};
    CollectionsRepository collections{temp.db(), clock};
    CollectionsBulk bulk{temp.db(), clock};
    MasterlistImport import{temp.db(), clock};
    ColumnRemap remap{temp.db(), clock};
    ExpensesRepository expenses{temp.db(), ExpenseAttachmentStore(files.filePath(QStringLiteral("attachments"))),
                                clock};
    MessagingSettingsStore messaging{temp.db(), secrets, clock};
    qint64 clientId = 0;
    CollectionAccount account;

    // A client with one imported account, an alignment to re-derive it by, and a colleague to
    // assign it to; the actor as the row says.
    explicit Fixture(Who who)
    {
        test::storeUser(temp.db(),
                        {.username = QStringLiteral("colleague"), .role = AppRole::Supervisor, .uuid = kColleagueUuid});
        if (who != Who::UnknownUuid)
            test::storeUser(temp.db(), actorRow(who));
        clientId = temp.run([](SqlConnection& c) {
            return c.insert(ClientsCompanion::insert(QStringLiteral("client-uuid"), QStringLiteral("Acme")));
        });
        temp.run([this](SqlConnection& c) {
            c.insert(
                ClientColumnMapsCompanion::insert(clientId, QStringLiteral("customerName"), QStringLiteral("Debtor")));
            auto row = test::accountRow(QStringLiteral("Old name"));
            row.clientId = clientId;
            row.rawData = std::optional<QString>(QStringLiteral(R"({"Debtor":"New name"})"));
            row.outstandingCents = 100000;
            c.insert(row);
            account = *c.selectRow<CollectionAccount>(QStringLiteral("SELECT * FROM collection_accounts LIMIT 1"));
        });
    }

    static test::UserRow actorRow(Who who)
    {
        const auto role = [who] {
            switch (who) {
            case Who::Agent:
                return AppRole::Agent;
            case Who::Admin:
                return AppRole::Admin;
            case Who::Supervisor:
                return AppRole::Supervisor;
            default:
                return AppRole::SuperAdmin;
            }
        }();
        return {.username = QStringLiteral("actor"),
                .role = role,
                .isActive = who != Who::DeactivatedSuperAdmin,
                .deletedAt = who == Who::DeletedSuperAdmin ? std::optional(kNow) : std::nullopt,
                .uuid = kActorUuid};
    }

    QString masterlist() { return test::writeTestFile(files, QStringLiteral("list.csv"), "Debtor\nAna\nBen\n"); }

    // Every row that any statement of this database's one connection has written so far.
    qint64 rowsWritten()
    {
        return temp
            .run([](SqlConnection& c) {
                return c.selectFirst(QStringLiteral("SELECT total_changes() AS n"))->integer(u"n");
            })
            .value_or(0);
    }
};

using Operation = std::function<QFuture<void>(Fixture&, const Actor&)>;

// The same future, its value left aside. A continuation attached here could race the worker
// finishing the job.
template <class T>
QFuture<void> done(QFuture<T> future)
{
    return QFuture<void>(future);
}

struct Case {
    const char* name;
    Right right;
    Operation run;
};

std::vector<Case> cases()
{
    return {
        {"clear all", Right::SuperAdmin, [](Fixture& f, const Actor& a) { return done(f.bulk.clearAllAccounts(a)); }},
        {"import", Right::SuperAdmin,
         [](Fixture& f, const Actor& a) {
             return done(
                 f.import.importMasterlistFile(f.masterlist(), a, QStringLiteral("Acme"), f.clientId, {}, false));
         }},
        {"import replacing", Right::SuperAdmin,
         [](Fixture& f, const Actor& a) {
             return done(
                 f.import.importMasterlistFile(f.masterlist(), a, QStringLiteral("Acme"), f.clientId, {}, true));
         }},
        {"create a client", Right::Administrator,
         [](Fixture& f, const Actor& a) { return done(f.clients.create({QStringLiteral("Beta")}, a)); }},
        {"edit a client", Right::Administrator,
         [](Fixture& f, const Actor& a) { return f.clients.update(f.clientId, {QStringLiteral("Acme Bank")}, a); }},
        {"deactivate a client", Right::Administrator,
         [](Fixture& f, const Actor& a) { return f.clients.setActive(f.clientId, false, a); }},
        {"assign a manager", Right::SuperAdmin,
         [](Fixture& f, const Actor& a) { return f.clients.assignUser(f.clientId, kColleagueUuid, a); }},
        {"column remap", Right::SuperAdmin,
         [](Fixture& f, const Actor& a) { return done(f.remap.applyMappingToExisting(f.clientId, a)); }},
        {"assign an account", Right::AnyButAgent,
         [](Fixture& f, const Actor& a) {
             return f.collections.actions().assign(f.account, kColleagueUuid, a, QStringLiteral("Colleague"));
         }},
        {"messaging settings", Right::AnyButAgent,
         [](Fixture& f, const Actor& a) {
             MessagingConfig config;
             config.smsUrl = QStringLiteral("http://192.168.1.20");
             config.smsPass = QStringLiteral("gateway-secret");
             return f.messaging.setMessagingConfig(config, a);
         }},
        {"record a payment", Right::AnyUser,
         [](Fixture& f, const Actor& a) {
             return f.collections.payments().recordPayment(f.account, a, 5000, kNow, QStringLiteral("cash"),
                                                           std::nullopt);
         }},
        {"log a call", Right::AnyUser,
         [](Fixture& f, const Actor& a) {
             return f.collections.actions().logActivity(
                 f.account, a, {.type = QStringLiteral("call"), .direction = QStringLiteral("out")});
         }},
        {"add an expense", Right::AnyUser,
         [](Fixture& f, const Actor& a) {
             return done(f.expenses.createExpense(
                 a, {.expenseDate = kNow, .title = QStringLiteral("Load"), .amountCents = 30000}));
         }},
    };
}

}  // namespace

Q_DECLARE_METATYPE(Operation)
Q_DECLARE_METATYPE(Who)

class TestOperationRights : public QObject {
    Q_OBJECT

private slots:
    void eachOperationChecksTheStoredUser_data();
    void eachOperationChecksTheStoredUser();
    void aRefusalSaysWhyInTheUsersWords_data();
    void aRefusalSaysWhyInTheUsersWords();
    void theApplicationsOwnWritesNameNobody();
};

void TestOperationRights::eachOperationChecksTheStoredUser_data()
{
    QTest::addColumn<Operation>("run");
    QTest::addColumn<Who>("who");
    QTest::addColumn<bool>("allowed");
    const std::vector<std::pair<const char*, Who>> actors{
        {"agent", Who::Agent},
        {"admin", Who::Admin},
        {"supervisor", Who::Supervisor},
        {"super admin", Who::SuperAdmin},
        {"deactivated super admin", Who::DeactivatedSuperAdmin},
        {"deleted super admin", Who::DeletedSuperAdmin},
        {"unknown uuid", Who::UnknownUuid},
    };
    for (const Case& operation : cases()) {
        for (const auto& [label, who] : actors)
            QTest::addRow("%s, %s", operation.name, label) << operation.run << who << grants(operation.right, who);
    }
}

void TestOperationRights::eachOperationChecksTheStoredUser()
{
    QFETCH(Operation, run);
    QFETCH(Who, who);
    QFETCH(bool, allowed);
    Fixture f(who);
    const Actor actor{kActorUuid, QStringLiteral("Actor")};
    const qint64 writtenBefore = f.rowsWritten();
    const QStringList trail = test::auditTrail(f.temp.db());
    const int secretsBefore = f.secrets.writeCount();

    try {
        awaitOnUiThread(run(f, actor), 30000);
        QVERIFY2(allowed, "refused operation let through");
    } catch (const PermissionDeniedError& error) {
        QVERIFY2(!allowed, error.what());
    }

    const QStringList after = test::auditTrail(f.temp.db());
    if (!allowed) {
        // Nothing at all: no row, no audit entry, no password in the keyring.
        QCOMPARE(f.rowsWritten(), writtenBefore);
        QCOMPARE(after, trail);
        QCOMPARE(f.secrets.writeCount(), secretsBefore);
        return;
    }
    QVERIFY(f.rowsWritten() > writtenBefore);
    QVERIFY(after.size() > trail.size());
    for (qsizetype i = trail.size(); i < after.size(); ++i)
        QVERIFY2(after[i].split(QLatin1Char('|')).value(3) == kActorUuid, qPrintable(after[i]));
}

void TestOperationRights::aRefusalSaysWhyInTheUsersWords_data()
{
    QTest::addColumn<Who>("who");
    QTest::addColumn<int>("reason");
    QTest::addColumn<QString>("message");
    QTest::newRow("deactivated") << Who::DeactivatedSuperAdmin << int(Refusal::AccountDeactivated)
                                 << QStringLiteral("Recording a payment was refused: your account has been "
                                                   "deactivated.");
    QTest::newRow("deleted") << Who::DeletedSuperAdmin << int(Refusal::AccountGone)
                             << QStringLiteral("Recording a payment was refused: your account no longer exists.");
    QTest::newRow("unknown") << Who::UnknownUuid << int(Refusal::AccountGone)
                             << QStringLiteral("Recording a payment was refused: your account no longer exists.");
}

// The account's state is what the user is told, not a right they were never short of; and the
// error names whose session it ends.
void TestOperationRights::aRefusalSaysWhyInTheUsersWords()
{
    QFETCH(Who, who);
    QFETCH(int, reason);
    QFETCH(QString, message);
    Fixture f(who);
    const Actor actor{kActorUuid, QStringLiteral("Actor")};
    try {
        awaitOnUiThread(
            f.collections.payments().recordPayment(f.account, actor, 5000, kNow, QStringLiteral("cash"), std::nullopt));
        QFAIL("the payment was recorded");
    } catch (const PermissionDeniedError& error) {
        QCOMPARE(QString::fromUtf8(error.what()), message);
        QCOMPARE(int(error.reason()), reason);
        QVERIFY(error.endsSession());
        QCOMPARE(error.actorUuid(), std::optional(kActorUuid));
    }
    // A right the live user lacks does not end their session.
    Fixture agent(Who::Agent);
    try {
        awaitOnUiThread(agent.bulk.clearAllAccounts(actor));
        QFAIL("an agent cleared the accounts");
    } catch (const PermissionDeniedError& error) {
        QCOMPARE(QString::fromUtf8(error.what()), QStringLiteral("Clearing all accounts needs a super administrator."));
        QVERIFY(!error.endsSession());
    }
}

// A write that names no user is the application's own, and is not one a removed user can make.
void TestOperationRights::theApplicationsOwnWritesNameNobody()
{
    Fixture f(Who::UnknownUuid);
    awaitOnUiThread(f.collections.actions().logActivity(
        f.account, Actor{}, {.type = QStringLiteral("call"), .direction = QStringLiteral("out")}));
    QCOMPARE(test::auditTrail(f.temp.db()).size(), 1);
    // The rights themselves still need someone.
    QVERIFY_THROWS_EXCEPTION(PermissionDeniedError, awaitOnUiThread(f.bulk.clearAllAccounts(Actor{})));
}

QTEST_GUILESS_MAIN(TestOperationRights)
#include "tst_operation_rights.moc"
