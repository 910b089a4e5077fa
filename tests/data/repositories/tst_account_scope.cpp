/*
 * Checks that every account read, report, write, blast, assignment and calendar query respects the
 * caller's scope. Each test row builds a fresh Fixture with six users and four accounts, then
 * calls the repositories as one Who. It awaits their futures through awaitOnUiThread and compares
 * the outcome with its data table. A PermissionDeniedError is the expected sign of refusal. For
 * refused calls, SQLite's change counter and the audit trail show that nothing was stored.
 */
#include "core/platform/uuid.h"
#include "data/repositories/actor_permissions.h"
#include "data/repositories/blast_recorder.h"
#include "data/repositories/calendar_repository.h"
#include "data/repositories/collections_repository.h"
#include "data/repositories/report_exports.h"
#include "support/audit_log_reader.h"
#include "support/collections_rows.h"
#include "support/ui_await.h"
#include "support/user_rows.h"
#include "tables/client_assignments_table.h"
#include "tables/collection_payments_table.h"
#include "tables/field_visits_table.h"
#include "tables/leave_requests_table.h"
#include "tables/payment_arrangements_table.h"
#include "tables/users_table.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <functional>
#include <map>
#include <set>

using namespace virav;
using test::awaitOnUiThread;

namespace {

// Every fixture date is an offset of this instant: calls and payments at -1 day, promises at -2,
// follow-ups at +2, visits at +3 and arrangements due at +5. All of them stay inside March.
const QDateTime kNow(QDate(2026, 3, 15), QTime(10, 0, 0));
// kFrom and kTo bound the report window to the whole of March, so each account's call and payment
// falls inside it and reports count four of each.
const QDateTime kFrom(QDate(2026, 3, 1), QTime(0, 0, 0));
const QDateTime kTo(QDate(2026, 3, 31), QTime(23, 59, 59));

// Who reads or writes. Every user but the super administrator sees what their role and client
// assignments give them; nobody and a deactivated user see nothing.
enum class Who {
    Agent,
    SupervisorOfClient1,
    AdminOfClient2,
    AdminWithoutClients,
    SuperAdmin,
    DeactivatedSupervisor,
    // Nobody has no case of its own in actorOf, so it becomes an Actor built with no arguments,
    // and no user row is ever stored for it.
    Nobody
};

// Each user's uuid is also the id that client assignments, account assignees and leave requests
// point at, so every test looks users up through this one mapping.
Actor actorOf(Who who)
{
    switch (who) {
    case Who::Agent:
        return {QStringLiteral("u-agent"), QStringLiteral("Agent")};
    case Who::SupervisorOfClient1:
        return {QStringLiteral("u-sup"), QStringLiteral("Supervisor")};
    case Who::AdminOfClient2:
        return {QStringLiteral("u-admin"), QStringLiteral("Admin")};
    case Who::AdminWithoutClients:
        return {QStringLiteral("u-clientless"), QStringLiteral("Clientless")};
    case Who::SuperAdmin:
        return {QStringLiteral("u-boss"), QStringLiteral("Boss")};
    case Who::DeactivatedSupervisor:
        return {QStringLiteral("u-off"), QStringLiteral("Off")};
    case Who::Nobody:
        break;
    }
    // Reached only for Who::Nobody, since every other case returns inside the switch.
    return {};
}

// Four accounts, one per corner of (client 1 or 2) × (the agent's or not), each with a follow-up,
// a visit, a call, a payment, a promise and an arrangement in March:
//   Alma: client 1, the agent's    Bert: client 1, nobody's
//   Cora: client 2, nobody's       Dino: client 2, the agent's
struct Fixture {
    // Members are built in declaration order, so temp and clock must come before the repositories
    // that take temp.db() and clock.
    test::TempDatabase temp;
    QTemporaryDir files;
    // A clock that always answers kNow keeps every time-stamped write the same on each run.
    const platform::Clock clock = [] { return kNow; };
    CollectionsRepository collections{temp.db(), clock};
    CalendarRepository calendar{temp.db()};
    ReportExports exports{temp.db()};
    BlastRecorder blasts{temp.db(), clock};
    // These maps are keyed by customer name and hold the rows read back after insertion, so they
    // carry the database ids that blasts and rowById need.
    std::map<QString, CollectionAccount> accounts;
    std::map<QString, CollectionActivity> promises;
    std::map<QString, PaymentArrangement> arrangements;

    // Written in one job: the table of cases makes a database per case.
    Fixture()
    {
        // The whole seed runs as one job on the database's connection.
        temp.run([this](SqlConnection& c) {
            // Stores one user with the given role and active flag, then adds one client assignment
            // per client id; an empty set stores the user with no client at all.
            const auto store = [&c](Who who, AppRole role, const std::set<qint64>& clients, bool active = true) {
                const Actor actor = actorOf(who);
                auto user = UsersCompanion::insert(*actor.uuid, *actor.name, *actor.uuid, QStringLiteral("*"));
                user.role = app_role::value(role);
                user.isActive = active;
                c.insert(user);
                for (const qint64 client : clients)
                    c.insert(ClientAssignmentsCompanion::insert(platform::newUuid(), client, *actor.uuid));
            };
            // The agent's client assignment does not widen an agent's scope.
            store(Who::Agent, AppRole::Agent, {1});
            store(Who::SupervisorOfClient1, AppRole::Supervisor, {1});
            store(Who::AdminOfClient2, AppRole::Admin, {2});
            store(Who::AdminWithoutClients, AppRole::Admin, {});
            store(Who::SuperAdmin, AppRole::SuperAdmin, {});
            // Holds both clients yet is inactive, so the tables expect it to see nothing and be
            // refused, whatever its assignments.
            store(Who::DeactivatedSupervisor, AppRole::Supervisor, {1, 2}, false);

            add(c, QStringLiteral("Alma"), 1, true, 400000);
            add(c, QStringLiteral("Bert"), 1, false, 300000);
            add(c, QStringLiteral("Cora"), 2, false, 200000);
            add(c, QStringLiteral("Dino"), 2, true, 100000);
        });
    }

    // Writes one account for the client, assigned to the agent when agents is true, and then links
    // one visit, call, promise, payment and arrangement to it by uuid. The account, promise and
    // arrangement are read back by id into the maps.
    void add(SqlConnection& c, const QString& name, qint64 client, bool agents, qint64 cents)
    {
        auto row = test::accountRow(name);
        row.clientId = std::optional<qint64>(client);
        // Only Alma and Dino get an assignee here; Bert and Cora keep whatever test::accountRow
        // gives them.
        if (agents) {
            row.assignedTo = actorOf(Who::Agent).uuid;
            row.assignedName = actorOf(Who::Agent).name;
        }
        row.outstandingCents = cents;
        row.dpdBucket = QStringLiteral("30");
        row.mobile = std::optional<QString>(QStringLiteral("09170000000"));
        row.nextFollowUp = std::optional<QDateTime>(kNow.addDays(2));
        const QString uuid = row.uuid.value();
        const qint64 accountId = c.insert(row);
        auto visit = FieldVisitsCompanion::insert(platform::newUuid(), uuid);
        visit.scheduledDate = std::optional<QDateTime>(kNow.addDays(3));
        c.insert(visit);
        auto call = test::activityRow(uuid, QStringLiteral("call"));
        // The agent logs the call on all four accounts, including Bert and Cora, so the agent
        // report adds up to four attempts.
        call.agentUuid = actorOf(Who::Agent).uuid;
        call.agentName = actorOf(Who::Agent).name;
        call.occurredAt = kNow.addDays(-1);
        c.insert(call);
        auto promise = test::activityRow(uuid, QStringLiteral("ptp"));
        promise.ptpAmountCents = std::optional<qint64>(1000);
        promise.occurredAt = kNow.addDays(-2);
        const qint64 promiseId = c.insert(promise);
        auto payment = CollectionPaymentsCompanion::insert(platform::newUuid(), uuid, kNow.addDays(-1));
        // Four payments of 5000 cents make the 20000 that the summary and commission report are
        // checked against.
        payment.amountCents = 5000;
        c.insert(payment);
        auto arrangement = PaymentArrangementsCompanion::insert(platform::newUuid(), uuid);
        arrangement.amountCents = 7000;
        arrangement.firstDueDate = std::optional<QDateTime>(kNow.addDays(5));
        const qint64 arrangementId = c.insert(arrangement);
        // For example, ("collection_accounts", 7) gives "SELECT * FROM collection_accounts WHERE
        // id = 7"; the ids come straight from the inserts.
        const auto byId = [&c](const char* table, qint64 id) {
            return QStringLiteral("SELECT * FROM %1 WHERE id = %2").arg(QLatin1String(table)).arg(id);
        };
        // Dereferencing assumes each row just inserted is found again by its id.
        accounts[name] = *c.selectRow<CollectionAccount>(byId("collection_accounts", accountId));
        promises[name] = *c.selectRow<CollectionActivity>(byId("collection_activities", promiseId));
        arrangements[name] = *c.selectRow<PaymentArrangement>(byId("payment_arrangements", arrangementId));
    }

    // Every row that any statement of this database's one connection has written so far.
    qint64 rowsWritten()
    {
        // SQLite's total_changes() counts every row that inserts, updates and deletes have touched
        // on this connection, so equal readings before and after a call mean it wrote nothing. A
        // run that yields no value reads as 0.
        return temp
            .run([](SqlConnection& c) {
                return c.selectFirst(QStringLiteral("SELECT total_changes() AS n"))->integer(u"n");
            })
            .value_or(0);
    }
};

// Makes comparisons independent of order and repetition; for example, Alma's follow-up and visit
// events both give "Alma", which collapses to one entry.
QStringList sorted(QStringList names)
{
    names.removeDuplicates();
    names.sort();
    return names;
}

// Leave events carry no accountUuid, so only account events are kept here; their titles are
// compared as customer names.
QStringList accountEventTitles(const std::vector<CalendarEvent>& events)
{
    QStringList titles;
    for (const CalendarEvent& event : events) {
        if (event.accountUuid)
            titles << event.title;
    }
    return sorted(titles);
}

// The customer names of the call-log file (the second field; test names hold no comma).
QStringList callLogFileNames(const QString& path)
{
    // A file that cannot be opened yields a marker that no expected list contains, so the
    // comparison fails instead of matching an empty list.
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {QStringLiteral("(no file)")};
    QStringList lines = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'));
    // Drops the header line before collecting names.
    lines.removeFirst();
    QStringList names;
    for (const QString& line : lines)
        names << line.section(QLatin1Char(','), 1, 1);
    return sorted(names);
}

// The names behind a calling list's masked names ("A***" for Alma), or "refused".
QString callingList(Fixture& f, const Actor& actor)
{
    try {
        // Field 2 of each data row is the masked name, and its first letter stands for the
        // account; for example, "A***" and "D***" give "AD".
        const CallingList list = awaitOnUiThread(f.collections.bulk().exportCallingList(actor));
        QStringList initials;
        const QStringList lines = list.csv.split(QLatin1Char('\n'));
        for (qsizetype i = 1; i < lines.size(); ++i)
            initials << lines[i].section(QLatin1Char(','), 2, 2).left(1);
        return sorted(initials).join(QString());
    } catch (const PermissionDeniedError&) {
        return QStringLiteral("refused");
    }
}

// A refused open and an empty result both leave the name out. The map iterates by name, so the
// list comes out already sorted.
QStringList openableAccounts(Fixture& f, const Actor& viewer)
{
    QStringList names;
    for (const auto& [name, account] : f.accounts) {
        try {
            if (awaitOnUiThread(f.collections.query().accountFor(account.uuid, viewer)))
                names << name;
        } catch (const PermissionDeniedError&) {
        }
    }
    return names;
}

}  // namespace

// Lets the data tables carry Who through addColumn and QFETCH.
Q_DECLARE_METATYPE(Who)

class TestAccountScope : public QObject {
    Q_OBJECT

private slots:
    void readsShowOnlyTheViewersScope_data();
    void readsShowOnlyTheViewersScope();
    void reportsCoverEveryAccountForWhoeverReachesThem_data();
    void reportsCoverEveryAccountForWhoeverReachesThem();
    void writesRefuseAccountsOutsideTheActorsScope_data();
    void writesRefuseAccountsOutsideTheActorsScope();
    void aBlastRecipientOutsideTheScopeFailsTheBatch();
    void anAccountGoesOnlyToAStoredActiveUser_data();
    void anAccountGoesOnlyToAStoredActiveUser();
    void theCalendarShowsEveryonesLeave_data();
    void theCalendarShowsEveryonesLeave();
};

void TestAccountScope::readsShowOnlyTheViewersScope_data()
{
    QTest::addColumn<Who>("who");
    QTest::addColumn<QStringList>("visible");
    QTest::addColumn<QString>("callingList");  // initials of the listed accounts, or "refused"

    // The agent's assignment to client 1 brings in neither Bert nor Cora; only the two accounts
    // assigned to the agent show.
    QTest::newRow("agent: their own accounts, whatever the client")
        << Who::Agent << QStringList{"Alma", "Dino"} << QStringLiteral("AD");
    QTest::newRow("supervisor of client 1")
        << Who::SupervisorOfClient1 << QStringList{"Alma", "Bert"} << QStringLiteral("AB");
    QTest::newRow("admin of client 2") << Who::AdminOfClient2 << QStringList{"Cora", "Dino"} << QStringLiteral("CD");
    // An admin with no clients is not refused; it simply gets an empty calling list, hence ""
    // rather than "refused".
    QTest::newRow("admin without clients") << Who::AdminWithoutClients << QStringList{} << QStringLiteral("");
    QTest::newRow("super admin") << Who::SuperAdmin << QStringList{"Alma", "Bert", "Cora", "Dino"}
                                 << QStringLiteral("ABCD");
    QTest::newRow("deactivated supervisor") << Who::DeactivatedSupervisor << QStringList{} << QStringLiteral("refused");
    QTest::newRow("nobody") << Who::Nobody << QStringList{} << QStringLiteral("refused");
}

// Each read that opens accounts or lists their debtors is limited to the viewer's scope, which the
// engine works out from the stored user: the calendar (and opening its accounts), the field
// visits and the calling list.
void TestAccountScope::readsShowOnlyTheViewersScope()
{
    QFETCH(Who, who);
    QFETCH(QStringList, visible);
    QFETCH(QString, callingList);
    Fixture f;
    const Actor viewer = actorOf(who);

    // The same expected names must come from the calendar, from opening each account, from the
    // visits report and, as initials, from the calling list.
    const DateWindow span = calendarSpan(kNow.date());
    QCOMPARE(accountEventTitles(awaitOnUiThread(f.calendar.events(span.start, span.end, viewer))), visible);
    QCOMPARE(openableAccounts(f, viewer), visible);

    QStringList visited;
    for (const VisitEntry& visit : awaitOnUiThread(f.collections.reports().allVisits(viewer)))
        visited << visit.customerName;
    QCOMPARE(sorted(visited), visible);

    QCOMPARE(::callingList(f, viewer), callingList);
}

void TestAccountScope::reportsCoverEveryAccountForWhoeverReachesThem_data()
{
    QTest::addColumn<Who>("who");
    QTest::addColumn<bool>("reaches");  // the Reports and Commission sections

    // Whether this user may open the report and commission screens at all.
    QTest::newRow("agent") << Who::Agent << false;
    QTest::newRow("supervisor of client 1") << Who::SupervisorOfClient1 << true;
    QTest::newRow("admin of client 2") << Who::AdminOfClient2 << true;
    QTest::newRow("admin without clients") << Who::AdminWithoutClients << true;
    QTest::newRow("super admin") << Who::SuperAdmin << true;
    QTest::newRow("deactivated supervisor") << Who::DeactivatedSupervisor << false;
    QTest::newRow("nobody") << Who::Nobody << false;
}

// The office's figures, the call log and its export, and the commission count every account and
// every agent for whoever reaches their screens, whatever that user's own accounts; nobody else
// reads them at all.
void TestAccountScope::reportsCoverEveryAccountForWhoeverReachesThem()
{
    QFETCH(Who, who);
    QFETCH(bool, reaches);
    Fixture f;
    const Actor viewer = actorOf(who);
    const CollectionsReports& reports = f.collections.reports();
    const QString path = f.files.filePath(QStringLiteral("calls.csv"));
    // Each report must refuse, and the refused export must not even create the file.
    if (!reaches) {
        QVERIFY_THROWS_EXCEPTION(PermissionDeniedError, awaitOnUiThread(reports.reportSummary(kFrom, kTo, viewer)));
        QVERIFY_THROWS_EXCEPTION(PermissionDeniedError, awaitOnUiThread(reports.agentReport(kFrom, kTo, viewer)));
        QVERIFY_THROWS_EXCEPTION(PermissionDeniedError, awaitOnUiThread(reports.callLogs(kFrom, kTo, viewer)));
        QVERIFY_THROWS_EXCEPTION(PermissionDeniedError,
                                 awaitOnUiThread(reports.commissionReport(0, kFrom, kTo, 5.0, viewer)));
        QVERIFY_THROWS_EXCEPTION(PermissionDeniedError,
                                 awaitOnUiThread(f.exports.exportCallLogs(path, kFrom, kTo, viewer)));
        QVERIFY(!QFile::exists(path));
        return;
    }
    // Whoever reaches the reports sees all four accounts, even an admin of client 2 or one without
    // clients.
    const QStringList everyone{"Alma", "Bert", "Cora", "Dino"};
    QStringList called;
    for (const CallLogEntry& entry : awaitOnUiThread(reports.callLogs(kFrom, kTo, viewer)))
        called << entry.customerName;
    QCOMPARE(sorted(called), everyone);
    // The export answers with the number of rows written, one per call.
    QCOMPARE(awaitOnUiThread(f.exports.exportCallLogs(path, kFrom, kTo, viewer)), qint64(4));
    QCOMPARE(callLogFileNames(path), everyone);

    const ReportSummary summary = awaitOnUiThread(reports.reportSummary(kFrom, kTo, viewer));
    QCOMPARE(summary.contacts, qint64(4));
    QCOMPARE(summary.paymentsCount, qint64(4));
    // Four payments of 5000 cents each.
    QCOMPARE(summary.collectedCents, qint64(20000));
    qint64 attempts = 0;
    for (const AgentReportRow& row : awaitOnUiThread(reports.agentReport(kFrom, kTo, viewer)))
        attempts += row.attempts;
    QCOMPARE(attempts, qint64(4));
    const CommissionReport commission = awaitOnUiThread(reports.commissionReport(0, kFrom, kTo, 5.0, viewer));
    QCOMPARE(commission.total.payments, qint64(4));
    QCOMPARE(commission.total.collectedCents, qint64(20000));
}

using Write = std::function<QFuture<void>(Fixture&, const Actor&, const QString& account)>;
// Registers the write function type so whole write actions can be table columns.
Q_DECLARE_METATYPE(Write)

namespace {

// One write action: a name for the row label, whether it also needs the right to assign, and the
// call itself.
struct WriteCase {
    const char* name;
    bool assigns;  // needs a role that may assign, whatever the scope
    Write run;
};

// Each entry performs one repository write on the named customer's account as the given actor. The
// helpers fetch the sub-repository from whichever Fixture the row builds.
std::vector<WriteCase> writes()
{
    const auto actions = [](Fixture& f) -> const CollectionsActions& { return f.collections.actions(); };
    const auto payments = [](Fixture& f) -> const CollectionsPayments& { return f.collections.payments(); };
    return {
        {"log a call", false,
         [=](Fixture& f, const Actor& a, const QString& n) {
             return actions(f).logActivity(f.accounts[n], a,
                                           {.type = QStringLiteral("call"), .direction = QStringLiteral("out")});
         }},
        {"consent", false,
         [=](Fixture& f, const Actor& a, const QString& n) {
             return actions(f).setConsent(f.accounts[n], a, false, std::nullopt);
         }},
        {"do not contact", false,
         [=](Fixture& f, const Actor& a, const QString& n) {
             return actions(f).setDoNotContact(f.accounts[n], true, a);
         }},
        {"status", false,
         [=](Fixture& f, const Actor& a, const QString& n) {
             return actions(f).setStatus(f.accounts[n], QStringLiteral("lost"), a);
         }},
        {"assign", true,
         [=](Fixture& f, const Actor& a, const QString& n) {
             // Assigns the account to the stored active agent, so only the actor's rights decide
             // the outcome.
             return actions(f).assign(f.accounts[n], actorOf(Who::Agent).uuid, a, actorOf(Who::Agent).name);
         }},
        {"mark a promise", false,
         [=](Fixture& f, const Actor& a, const QString& n) { return actions(f).markPtp(f.promises[n], true, a); }},
        {"tracker", false,
         [=](Fixture& f, const Actor& a, const QString& n) {
             return actions(f).updateTracker(f.accounts[n], a, {.campaign = QStringLiteral("March")});
         }},
        {"skip-trace", false,
         [=](Fixture& f, const Actor& a, const QString& n) {
             return actions(f).addSkiptrace(f.accounts[n], a, QStringLiteral("New address"), std::nullopt,
                                            std::nullopt);
         }},
        {"visit", false,
         [=](Fixture& f, const Actor& a, const QString& n) {
             return actions(f).scheduleVisit(f.accounts[n], a, {.scheduledDate = kNow.addDays(1)});
         }},
        {"endorse", false,
         [=](Fixture& f, const Actor& a, const QString& n) {
             return actions(f).endorse(f.accounts[n], QStringLiteral("legal"), a, std::nullopt);
         }},
        {"payment", false,
         [=](Fixture& f, const Actor& a, const QString& n) {
             return payments(f).recordPayment(f.accounts[n], a, 500000, kNow, QStringLiteral("cash"), std::nullopt);
         }},
        {"arrangement", false,
         [=](Fixture& f, const Actor& a, const QString& n) {
             return payments(f).recordArrangement(f.accounts[n], a, 10000, std::nullopt, std::nullopt, std::nullopt,
                                                  true);
         }},
        {"arrangement status", false,
         [=](Fixture& f, const Actor& a, const QString& n) {
             // Works on the account's stored arrangement, read back in Fixture::add.
             return payments(f).setArrangementStatus(f.arrangements[n], QStringLiteral("signed"), a);
         }},
    };
}

}  // namespace

void TestAccountScope::writesRefuseAccountsOutsideTheActorsScope_data()
{
    QTest::addColumn<Write>("write");
    QTest::addColumn<Who>("who");
    QTest::addColumn<QString>("account");
    QTest::addColumn<bool>("allowed");

    // One actor-and-account pair, and whether the account lies in that actor's scope.
    struct Target {
        const char* label;
        Who who;
        const char* account;
        bool inScope;
    };
    const std::vector<Target> targets{
        {"agent, own account", Who::Agent, "Alma", true},
        {"agent, own account of another client", Who::Agent, "Dino", true},
        {"agent, nobody's account of their client", Who::Agent, "Bert", false},
        {"supervisor, account of their client", Who::SupervisorOfClient1, "Bert", true},
        {"supervisor, account of another client", Who::SupervisorOfClient1, "Cora", false},
        {"super admin, any account", Who::SuperAdmin, "Cora", true},
        {"nobody", Who::Nobody, "Alma", false},
    };
    // Crosses all 13 writes with all 7 targets, giving 91 rows.
    for (const WriteCase& write : writes()) {
        for (const Target& target : targets) {
            // For example, "assign, agent, own account" is in scope but refused, because an agent
            // may not assign; a supervisor assigning Bert is allowed.
            const bool allowed = target.inScope && !(write.assigns && target.who == Who::Agent);
            QTest::addRow("%s, %s", write.name, target.label)
                << write.run << target.who << QString::fromLatin1(target.account) << allowed;
        }
    }
}

// A refused write leaves every stored row and the audit trail as they were.
void TestAccountScope::writesRefuseAccountsOutsideTheActorsScope()
{
    QFETCH(Write, write);
    QFETCH(Who, who);
    QFETCH(QString, account);
    QFETCH(bool, allowed);
    Fixture f;
    // Snapshots taken before the write, to compare against afterwards.
    const qint64 writtenBefore = f.rowsWritten();
    const QStringList trail = test::auditTrail(f.temp.db());

    try {
        awaitOnUiThread(write(f, actorOf(who), account));
        // Reaching this line for a row that expects refusal fails the test.
        QVERIFY2(allowed, "a write outside the scope was let through");
    } catch (const PermissionDeniedError& error) {
        QVERIFY2(!allowed, error.what());
        QCOMPARE(f.rowsWritten(), writtenBefore);
        QCOMPARE(test::auditTrail(f.temp.db()), trail);
        return;
    }
    // An allowed write must store at least one row and add exactly one audit entry.
    QVERIFY(f.rowsWritten() > writtenBefore);
    QCOMPARE(test::auditTrail(f.temp.db()).size(), trail.size() + 1);
}

// One recipient the sender may not work stops the batch: the batch is one transaction.
void TestAccountScope::aBlastRecipientOutsideTheScopeFailsTheBatch()
{
    Fixture f;
    // Snapshot of every activity row, so a partly recorded batch would show up.
    const auto activities = test::allRows<CollectionActivity>(f.temp);
    const QStringList trail = test::auditTrail(f.temp.db());
    // Bert belongs to client 1 and lies within the supervisor's scope, while Cora belongs to
    // client 2 and does not. Bert's entry alone would pass, so the whole batch must still fail.
    const std::vector<BlastEntry> entries{{f.accounts["Bert"].id, QStringLiteral("Reminder")},
                                          {f.accounts["Cora"].id, QStringLiteral("Reminder")}};
    try {
        awaitOnUiThread(f.blasts.checkAndRecord(entries, QStringLiteral("sms"), actorOf(Who::SupervisorOfClient1)));
        QFAIL("a blast reached an account of another client");
    } catch (const PermissionDeniedError& error) {
        QCOMPARE(QString::fromUtf8(error.what()),
                 QStringLiteral("Recording a blast message was refused: this account is not among the accounts you "
                                "may work on."));
    }
    // No activity for Bert may remain after the refused batch.
    QCOMPARE(test::allRows<CollectionActivity>(f.temp), activities);
    QCOMPARE(test::auditTrail(f.temp.db()), trail);
}

void TestAccountScope::anAccountGoesOnlyToAStoredActiveUser_data()
{
    QTest::addColumn<QString>("assignee");
    QTest::addColumn<bool>("allowed");
    QTest::newRow("an active agent") << *actorOf(Who::Agent).uuid << true;
    // A uuid that matches no stored user.
    QTest::newRow("a uuid no user has") << QStringLiteral("u-nowhere") << false;
    QTest::newRow("a deactivated user") << *actorOf(Who::DeactivatedSupervisor).uuid << false;
}

void TestAccountScope::anAccountGoesOnlyToAStoredActiveUser()
{
    QFETCH(QString, assignee);
    QFETCH(bool, allowed);
    Fixture f;
    const qint64 writtenBefore = f.rowsWritten();
    // The super admin may assign anything, so this refusal arrives as std::invalid_argument when
    // the future is awaited, not as PermissionDeniedError.
    const QFuture<void> assigning =
        f.collections.actions().assign(f.accounts["Bert"], assignee, actorOf(Who::SuperAdmin), QStringLiteral("X"));
    if (allowed) {
        awaitOnUiThread(assigning);
        // The stored assignee must be exactly the requested uuid.
        QCOMPARE(test::rowById<CollectionAccount>(f.temp, f.accounts["Bert"].id)->assignedTo, std::optional(assignee));
        return;
    }
    QVERIFY_THROWS_EXCEPTION(std::invalid_argument, awaitOnUiThread(assigning));
    // A rejected assignee leaves the database untouched.
    QCOMPARE(f.rowsWritten(), writtenBefore);
}

void TestAccountScope::theCalendarShowsEveryonesLeave_data()
{
    QTest::addColumn<Who>("who");
    QTest::addColumn<QStringList>("onLeave");
    // The names of the two users whose leave is approved.
    const QStringList everyone{"Agent", "Supervisor"};
    QTest::newRow("agent") << Who::Agent << everyone;
    QTest::newRow("supervisor of client 1") << Who::SupervisorOfClient1 << everyone;
    QTest::newRow("admin of client 2") << Who::AdminOfClient2 << everyone;
    QTest::newRow("super admin") << Who::SuperAdmin << everyone;
    // Inactive or unknown viewers get no leave at all.
    QTest::newRow("deactivated supervisor") << Who::DeactivatedSupervisor << QStringList{};
    QTest::newRow("nobody") << Who::Nobody << QStringList{};
}

// Leave is staff business, not account history: every live user sees everyone's approved leave,
// whatever their account scope, and nobody's pending or rejected request. The account events
// beside it keep to the viewer's scope (readsShowOnlyTheViewersScope).
void TestAccountScope::theCalendarShowsEveryonesLeave()
{
    QFETCH(Who, who);
    QFETCH(QStringList, onLeave);
    Fixture f;
    // Two approved requests, one pending and one rejected, all starting at kNow.
    f.temp.run([](SqlConnection& c) {
        const auto file = [&c](Who whose, const char* status) {
            auto row = LeaveRequestsCompanion::insert(platform::newUuid(), *actorOf(whose).uuid,
                                                      QStringLiteral("vacation"), kNow, kNow.addDays(1));
            row.status = QString::fromLatin1(status);
            c.insert(row);
        };
        file(Who::Agent, "approved");
        file(Who::SupervisorOfClient1, "approved");
        file(Who::AdminOfClient2, "pending");
        file(Who::SuperAdmin, "rejected");
    });
    const DateWindow span = calendarSpan(kNow.date());
    QStringList names;
    for (const CalendarEvent& event : awaitOnUiThread(f.calendar.events(span.start, span.end, actorOf(who)))) {
        // Leave events have no account, and their titles are the users' names.
        if (!event.accountUuid)
            names << event.title;
    }
    QCOMPARE(sorted(names), onLeave);
}

// Runs the test slots without a GUI application; the generated moc file supplies the Q_OBJECT code
// for this class, which is declared in this .cpp file.
QTEST_GUILESS_MAIN(TestAccountScope)
#include "tst_account_scope.moc"
