/*
 * Exercises the clients repository against a temporary database: creating, updating, activating
 * and listing clients, assigning users, saving and reading per-client field configurations,
 * detecting which raw-data fields a client's accounts fill, counting accounts per client, and the
 * audit entry each change writes. Each test builds a fresh Fixture, whose database already holds
 * the acting super administrator and whose repository reads a fixed clock, so stored times compare
 * exactly with kNow. Every repository call returns a future that the test blocks on with await,
 * and a DatabaseError raised inside the job comes out of that await. Small helpers turn detections
 * and visible fields into one string each, so a data row's expectation is a single value.
 */
#include "data/repositories/clients_repository.h"
#include "support/audit_log_reader.h"
#include "support/await_future.h"
#include "support/collections_rows.h"
#include "support/temp_database.h"
#include "support/user_rows.h"
#include "tables/clients_table.h"

#include <QTest>

using namespace virav;
using test::await;

namespace {

// The only time the repository's clock ever returns, so every updatedAt a write stamps compares
// equal to this value.
const QDateTime kNow(QDate(2026, 3, 15), QTime(10, 0, 0));
// Passed as the acting user to every operation; its uuid and name make up the actor part of each
// expected audit line.
const Actor kActor{QStringLiteral("admin-1"), QStringLiteral("Ada Admin")};

// Members are built in declaration order: temp must exist before storedActor and clients use its
// database, so reordering them would use a database that is not yet open.
struct Fixture {
    test::TempDatabase temp;
    // The operations check who acts: the actor is a stored super administrator.
    const User storedActor = test::storeActor(temp.db(), kActor);
    // The clock lambda returns kNow on every call, so two writes in one test get the same time.
    ClientsRepository clients{temp.db(), [] { return kNow; }};

    // Inserts one account row straight into the table; a nullopt clientId leaves the account
    // without a client, a nullopt raw leaves raw_data NULL, and deleted stamps deletedAt so the
    // row counts as removed.
    void addAccount(std::optional<qint64> clientId, std::optional<QString> raw, bool deleted = false)
    {
        // The name given to the row plays no part in these tests; only the client, the raw data
        // and the deletion mark are varied.
        auto row = test::accountRow(QStringLiteral("x"));
        row.clientId = clientId;
        row.rawData = raw;
        if (deleted)
            row.deletedAt = std::optional<QDateTime>(kNow);
        test::insertRow(temp, row);
    }

    // Counts configuration rows with plain SQL instead of through the repository, so rows a failed
    // save left behind under any client would still show up.
    qint64 configRows()
    {
        return temp.run([](SqlConnection& c) {
            return c.selectFirst(QStringLiteral("SELECT COUNT(*) AS n FROM client_field_configs"))
                ->integer(u"n")
                .value_or(0);
        });
    }
};

// Renders each detected field as key:filled/total in detection order, joined by spaces; a field
// filled in 1 of 3 accounts gives "a:1/3", and an empty detection gives an empty string.
QString detectionText(const FieldDetection& detection)
{
    QStringList parts;
    for (const DetectedField& field : detection.fields)
        parts << QStringLiteral("%1:%2/%3").arg(field.key).arg(field.filled).arg(field.total);
    return parts.join(QLatin1Char(' '));
}

// Keeps "no configuration at all" (nullopt, shown as "none") apart from "configured but everything
// hidden" (an empty vector, shown as ""), which the data rows check separately.
QString visibleText(const std::optional<std::vector<VisibleField>>& fields)
{
    if (!fields)
        return QStringLiteral("none");
    QStringList parts;
    for (const VisibleField& field : *fields)
        parts << field.key + QLatin1Char('=') + field.label;
    return parts.join(QLatin1Char(' '));
}

// Marks a raw_data cell that is NULL in the detection cases.
const QString kNull = QStringLiteral("<NULL>");

}  // namespace

// QtTest runs each private slot as a test; a slot ending in _data fills the rows its namesake then
// runs once per row.
class TestClientsRepository : public QObject {
    Q_OBJECT

private slots:
    void createTrimsAndReadsBack();
    void updateRewritesAllFourAndKeepsActive();
    void listOrderAndActiveOnly();
    void assignmentsAreIdempotent();
    void fieldConfigIsReplacedWhole();
    void failedFieldConfigSaveKeepsTheOldOne();
    void visibleFields_data();
    void visibleFields();
    void detectFields_data();
    void detectFields();
    void detectFieldsLooksAtLiveAccountsOfTheClientOnly();
    void accountCounts();
    void everyChangeWritesItsAuditEntry();
    void refusedAuditEntryKeepsTheChangeOut_data();
    void refusedAuditEntryKeepsTheChangeOut();
};

void TestClientsRepository::createTrimsAndReadsBack()
{
    Fixture f;
    // The input is name, code, notes and target leads in that order; the name loses a leading
    // non-breaking space and a trailing tab, and a code of blanks only becomes absent.
    const Client created = await(f.clients.create(
        {QString::fromUtf8("\u00A0 Acme Bank \t"), QStringLiteral("   "), QStringLiteral("  first notes "), 120},
        kActor));
    QCOMPARE(created.name, QStringLiteral("Acme Bank"));
    QCOMPARE(created.code, std::nullopt);
    QCOMPARE(created.notes, std::optional<QString>(QStringLiteral("first notes")));
    QCOMPARE(created.targetLeads, std::optional<qint64>(120));
    QVERIFY(created.isActive);
    QVERIFY(!created.uuid.isEmpty());
    // The client create returned must equal the one read back, so create reports what was stored
    // rather than what it was given.
    QCOMPARE(await(f.clients.byId(created.id)), std::optional<Client>(created));
    // An id no client has yields an empty optional, not an error.
    QVERIFY(!await(f.clients.byId(created.id + 100)));
}

void TestClientsRepository::updateRewritesAllFourAndKeepsActive()
{
    Fixture f;
    const Client created =
        await(f.clients.create({QStringLiteral("Acme"), QStringLiteral("AC"), QStringLiteral("n"), 5}, kActor));
    // Deactivating first shows that update leaves isActive alone: it writes only the four input
    // fields.
    await(f.clients.setActive(created.id, false, kActor));
    // Nullopt notes and target leads clear the stored values instead of keeping them, and a blank
    // code clears the code.
    await(f.clients.update(created.id, {QStringLiteral(" Acme Two "), QStringLiteral(" "), std::nullopt, std::nullopt},
                           kActor));
    const Client updated = *await(f.clients.byId(created.id));
    QCOMPARE(updated.name, QStringLiteral("Acme Two"));
    QCOMPARE(updated.code, std::nullopt);
    QCOMPARE(updated.notes, std::nullopt);
    QCOMPARE(updated.targetLeads, std::nullopt);
    QVERIFY(!updated.isActive);
    QCOMPARE(updated.updatedAt, kNow);
    // The uuid made at creation survives an update.
    QCOMPARE(updated.uuid, created.uuid);

    // An id that no client has changes nothing and reports nothing.
    await(f.clients.update(created.id + 1, {QStringLiteral("Ghost"), {}, {}, {}}, kActor));
    // Like update, setActive on an unknown id neither throws nor creates a row.
    await(f.clients.setActive(created.id + 1, true, kActor));
    // A single client in the list shows the ghost update and activation inserted nothing.
    QCOMPARE(await(f.clients.list()).size(), size_t(1));
}

void TestClientsRepository::listOrderAndActiveOnly()
{
    Fixture f;
    for (const char* name : {"beta", "Zulu", "Alpha", "alpha"})
        await(f.clients.create({QString::fromLatin1(name), {}, {}, {}}, kActor));
    const Client inactive = await(f.clients.create({QStringLiteral("Aardvark"), {}, {}, {}}, kActor));
    await(f.clients.setActive(inactive.id, false, kActor));

    auto names = [](const std::vector<Client>& clients) {
        QStringList list;
        for (const Client& client : clients)
            list << client.name;
        return list;
    };
    // Active clients come first, ordered by exact character order (upper case before lower case,
    // so "Zulu" precedes "alpha"), and the inactive client follows them.
    QCOMPARE(names(await(f.clients.list())), QStringList({"Alpha", "Zulu", "alpha", "beta", "Aardvark"}));
    // Passing false leaves the inactive client out and keeps the same order for the rest.
    QCOMPARE(names(await(f.clients.list(false))), QStringList({"Alpha", "Zulu", "alpha", "beta"}));
}

void TestClientsRepository::assignmentsAreIdempotent()
{
    Fixture f;
    // Client ids 1 and 2 belong to no created client; the assignment table takes them as given.
    await(f.clients.assignUser(1, QStringLiteral("u1"), kActor));
    // A repeated assignment adds no second row.
    await(f.clients.assignUser(1, QStringLiteral("u1"), kActor));
    await(f.clients.assignUser(2, QStringLiteral("u1"), kActor));
    await(f.clients.assignUser(1, QStringLiteral("u2"), kActor));
    const qint64 rows = f.temp.run([](SqlConnection& c) {
        return c.selectFirst(QStringLiteral("SELECT COUNT(*) AS n FROM client_assignments"))->integer(u"n").value_or(0);
    });
    // Three distinct pairs remain: (1, u1), (2, u1) and (1, u2).
    QCOMPARE(rows, qint64(3));
    QCOMPARE(await(f.clients.clientIdsForUser(QStringLiteral("u1"))), (std::set<qint64>{1, 2}));
    QCOMPARE(await(f.clients.userUuidsForClient(1)), (std::set<QString>{QStringLiteral("u1"), QStringLiteral("u2")}));

    await(f.clients.unassignUser(1, QStringLiteral("u1"), kActor));
    // Removing a pair that was never assigned is not an error.
    await(f.clients.unassignUser(1, QStringLiteral("never-assigned"), kActor));
    QCOMPARE(await(f.clients.clientIdsForUser(QStringLiteral("u1"))), (std::set<qint64>{2}));
    QCOMPARE(await(f.clients.userUuidsForClient(1)), (std::set<QString>{QStringLiteral("u2")}));
    // A user with no assignments gets an empty set.
    QCOMPARE(await(f.clients.clientIdsForUser(QStringLiteral("nobody"))), std::set<qint64>{});
}

void TestClientsRepository::fieldConfigIsReplacedWhole()
{
    Fixture f;
    await(f.clients.saveFieldConfig(1, {{QStringLiteral("old"), QStringLiteral("Old"), true, 0}}));
    await(f.clients.saveFieldConfig(2, {{QStringLiteral("other"), QString(), true, 0}}));
    // Saving again for client 1 replaces its whole configuration, so "old" is gone; the label "
    // Bee  " is trimmed and a blank label is stored as absent.
    await(f.clients.saveFieldConfig(1, {{QStringLiteral("b"), QStringLiteral("  Bee  "), false, 2},
                                        {QStringLiteral("a"), QStringLiteral("   "), true, 1}}));
    const auto rows = await(f.clients.fieldConfig(1));
    QCOMPARE(rows.size(), size_t(2));
    // Rows come back ordered by sortOrder, so "a" (1) precedes "b" (2) although "b" was given
    // first.
    QCOMPARE(rows[0].fieldKey, QStringLiteral("a"));
    QCOMPARE(rows[0].label, std::nullopt);
    QVERIFY(rows[0].visible);
    QCOMPARE(rows[1].fieldKey, QStringLiteral("b"));
    QCOMPARE(rows[1].label, std::optional<QString>(QStringLiteral("Bee")));
    QVERIFY(!rows[1].visible);
    QCOMPARE(rows[1].sortOrder, qint64(2));
    QCOMPARE(rows[1].updatedAt, kNow);
    // The other client's configuration is untouched.
    QCOMPARE(await(f.clients.fieldConfig(2)).size(), size_t(1));
}

void TestClientsRepository::failedFieldConfigSaveKeepsTheOldOne()
{
    Fixture f;
    // A saved configuration that a failing save must leave in place.
    await(f.clients.saveFieldConfig(1, {{QStringLiteral("keep"), QStringLiteral("Keep"), true, 0}}));
    // A repeated key breaks the one-row-per-key rule halfway through the save.
    QVERIFY_THROWS_EXCEPTION(DatabaseError,
                             await(f.clients.saveFieldConfig(1, {{QStringLiteral("x"), QString(), true, 0},
                                                                 {QStringLiteral("x"), QString(), true, 1}})));
    // The save is all or nothing: the first "x" row written before the duplicate failed is gone
    // and "keep" is still there.
    const auto rows = await(f.clients.fieldConfig(1));
    QCOMPARE(rows.size(), size_t(1));
    QCOMPARE(rows[0].fieldKey, QStringLiteral("keep"));
    // Counting through SQL shows no stray row survives anywhere in the table.
    QCOMPARE(f.configRows(), qint64(1));
}

void TestClientsRepository::visibleFields_data()
{
    // Each config line is split on "|" into key, label, visibility ("1" means visible) and sort
    // order.
    QTest::addColumn<QStringList>("config");  // "key|label|visible|sortOrder"; empty: unconfigured
    QTest::addColumn<QString>("expected");

    // No line means the client is never saved, so it has no configuration and the result is
    // nullopt.
    QTest::newRow("unconfigured") << QStringList{} << "none";
    // Everything hidden gives an empty list, not nullopt.
    QTest::newRow("all hidden") << QStringList{"a|A|0|0", "b|B|0|1"} << "";
    // Visible fields are ordered by sortOrder (a at 1, c at 3) and hidden "b" is dropped.
    QTest::newRow("by sort order, hidden skipped") << QStringList{"c|Cee|1|3", "a|Ay|1|1", "b|Bee|0|2"} << "a=Ay c=Cee";
    // A blank or whitespace-only label falls back to the field key as its label.
    QTest::newRow("blank label shows the key")
        << QStringList{"ref_no| \t |1|0", "plain||1|1"} << "ref_no=ref_no plain=plain";
    QTest::newRow("label trimmed") << QStringList{"k|  Key Label  |1|0"} << "k=Key Label";
}

void TestClientsRepository::visibleFields()
{
    QFETCH(QStringList, config);
    QFETCH(QString, expected);
    Fixture f;
    std::vector<FieldConfigInput> inputs;
    for (const QString& line : config) {
        const QStringList parts = line.split(QLatin1Char('|'));
        inputs.push_back({parts[0], parts[1], parts[2] == QLatin1String("1"), parts[3].toLongLong()});
    }
    // Saving is skipped for an empty config so client 7 stays unconfigured.
    if (!inputs.empty())
        await(f.clients.saveFieldConfig(7, inputs));
    QCOMPARE(visibleText(await(f.clients.visibleFieldsFor(7))), expected);
}

void TestClientsRepository::detectFields_data()
{
    // Each text becomes the raw_data of one account of client 5; kNull stands for a NULL column.
    QTest::addColumn<QStringList>("raws");  // one raw_data text per account of the client
    QTest::addColumn<QString>("expected");
    QTest::addColumn<qlonglong>("unreadable");

    QTest::newRow("no accounts") << QStringList{} << "" << 0LL;
    // A value counts as filled unless it is null, an empty string or a string of whitespace only
    // (a non-breaking space included); zero, false and an empty array all count as filled.
    QTest::newRow("what counts as filled")
        << QStringList{R"({"zero":0,"text":"x","empty":"","blanks":"  ","nbsp":"\u00a0","null":null,"flag":false,"list":[]})"}
        << "zero:1/1 text:1/1 empty:0/1 blanks:0/1 nbsp:0/1 null:0/1 flag:1/1 list:1/1" << 0LL;
    // Keys are listed in the order first seen across accounts (b and a from the first, c from the
    // second), and every total counts all accounts, so c, absent from the first, is 1/2.
    QTest::newRow("first-seen order across accounts")
        << QStringList{R"({"b":"1","a":"2"})", R"({"c":"3","a":"","b":"4"})"} << "b:2/2 a:1/2 c:1/2" << 0LL;
    // NULL and empty raw data are not unreadable, but both still count towards the total of 3.
    QTest::newRow("missing and empty raw data count in the total")
        << QStringList{kNull, "", R"({"a":"1"})"} << "a:1/3" << 0LL;
    // An array, invalid JSON, a bare string, a single blank and truncated JSON are each unreadable
    // (5), yet all six accounts count in the total.
    QTest::newRow("text that is not an object is skipped and counted")
        << QStringList{"[1,2]", "not json", R"("a string")", " ", R"({"a":"x"})", "{\"a\": "} << "a:1/6" << 5LL;
    // A number alone is unreadable and yields no fields.
    QTest::newRow("only unreadable") << QStringList{"42"} << "" << 1LL;
}

void TestClientsRepository::detectFields()
{
    QFETCH(QStringList, raws);
    QFETCH(QString, expected);
    QFETCH(qlonglong, unreadable);
    Fixture f;
    for (const QString& raw : raws)
        f.addAccount(5, raw == kNull ? std::nullopt : std::optional<QString>(raw));
    const FieldDetection detection = await(f.clients.detectFields(5));
    QCOMPARE(detectionText(detection), expected);
    QCOMPARE(detection.unreadable, qint64(unreadable));
}

void TestClientsRepository::detectFieldsLooksAtLiveAccountsOfTheClientOnly()
{
    Fixture f;
    f.addAccount(5, QStringLiteral(R"({"mine":"1"})"));
    f.addAccount(5, QStringLiteral(R"({"deleted":"1"})"), true);
    f.addAccount(6, QStringLiteral(R"({"theirs":"1"})"));
    f.addAccount(std::nullopt, QStringLiteral(R"({"loose":"1"})"));
    // Only the live account of client 5 counts: the deleted one, another client's and the
    // client-less one are all ignored.
    QCOMPARE(detectionText(await(f.clients.detectFields(5))), QStringLiteral("mine:1/1"));
}

void TestClientsRepository::accountCounts()
{
    Fixture f;
    // With no accounts the map is empty rather than holding zero counts.
    QCOMPARE(await(f.clients.accountCounts()), (std::map<qint64, qint64>{}));
    f.addAccount(1, std::nullopt);
    f.addAccount(1, std::nullopt);
    f.addAccount(1, std::nullopt, true);
    f.addAccount(3, std::nullopt);
    f.addAccount(std::nullopt, std::nullopt);
    // Client 1 counts 2 because its deleted account is left out, client 3 counts 1, and the
    // client-less account has no key.
    QCOMPARE(await(f.clients.accountCounts()), (std::map<qint64, qint64>{{1, 2}, {3, 1}}));
}

// QTEST_GUILESS_MAIN supplies main() with a QCoreApplication, and the moc include supplies the
// meta-object code for the class declared in this file.
QTEST_GUILESS_MAIN(TestClientsRepository)
#include "tst_clients_repository.moc"

void TestClientsRepository::everyChangeWritesItsAuditEntry()
{
    Fixture f;
    // A stored user whose name the assignment and removal details quote as "name (uuid)".
    test::insertRow(f.temp,
                    test::userRow(QStringLiteral("u1"), QStringLiteral("Mia Manager"), QStringLiteral("manager")));
    // The create detail quotes the trimmed name.
    const Client client = await(f.clients.create({QStringLiteral(" Acme "), QStringLiteral("AC"), {}, {}}, kActor));
    await(f.clients.update(client.id, {QStringLiteral("Acme Bank"), QStringLiteral("AC"), {}, 100}, kActor));
    await(f.clients.setActive(client.id, false, kActor));
    await(f.clients.setActive(client.id, true, kActor));
    await(f.clients.assignUser(client.id, QStringLiteral("u1"), kActor));
    // A repeated assignment changes nothing and writes no entry.
    await(f.clients.assignUser(client.id, QStringLiteral("u1"), kActor));  // already assigned: no change
    // A user not stored here still gets an entry, named by uuid alone.
    await(f.clients.assignUser(client.id, QStringLiteral("u9"), kActor));  // a user not stored here
    await(f.clients.unassignUser(client.id, QStringLiteral("u1"), kActor));
    // Removing an assignment that is already gone writes no entry, and neither do the two
    // operations on a missing id below.
    await(f.clients.unassignUser(client.id, QStringLiteral("u1"), kActor));  // nothing to remove
    await(f.clients.update(client.id + 1, {QStringLiteral("Ghost"), {}, {}, {}}, kActor));
    await(f.clients.setActive(client.id + 1, false, kActor));

    // The actor part of each line: uuid, then name, each followed by "|".
    const QString who = QStringLiteral("admin-1|Ada Admin|");
    const QString entity = QStringLiteral("client|") + client.uuid + u'|';
    // Seven entries for eleven calls; from the update on, each detail quotes the client's current
    // name.
    QCOMPARE(
        test::auditTrail(f.temp.db()),
        QStringList({
            QStringLiteral("create|") + entity + who + QStringLiteral("Created client Acme."),
            QStringLiteral("update|") + entity + who + QStringLiteral("Updated client Acme Bank."),
            QStringLiteral("deactivate|") + entity + who + QStringLiteral("Deactivated client Acme Bank."),
            QStringLiteral("activate|") + entity + who + QStringLiteral("Activated client Acme Bank."),
            QStringLiteral("assign_user|") + entity + who +
                QStringLiteral("Assigned user Mia Manager (u1) to client Acme Bank."),
            QStringLiteral("assign_user|") + entity + who + QStringLiteral("Assigned user u9 to client Acme Bank."),
            QStringLiteral("unassign_user|") + entity + who +
                QStringLiteral("Removed user Mia Manager (u1) from client Acme Bank."),
        }));
}

void TestClientsRepository::refusedAuditEntryKeepsTheChangeOut_data()
{
    QTest::addColumn<QString>("action");
    // One row per audited action, each refusing only audit entries of that action.
    for (const char* action : {"create", "update", "deactivate", "assign_user", "unassign_user"})
        QTest::newRow(action) << QString::fromLatin1(action);
}

// The change and its entry are one transaction: when the entry cannot be written, the change is
// not kept either, and the caller hears of the failure.
void TestClientsRepository::refusedAuditEntryKeepsTheChangeOut()
{
    QFETCH(QString, action);
    Fixture f;
    const Client client = await(f.clients.create({QStringLiteral("Acme"), QStringLiteral("AC"), {}, 7}, kActor));
    // An existing assignment gives the unassign row something to remove and lets the end check
    // show it survived.
    await(f.clients.assignUser(client.id, QStringLiteral("kept"), kActor));
    // From here on, writing an audit entry for this action fails.
    test::refuseAuditEntries(f.temp.db(), action);

    // Runs the one operation whose audit entry is refused; create's future is converted to
    // QFuture<void> so every branch returns the same type.
    const auto attempt = [&]() -> QFuture<void> {
        if (action == QLatin1String("create"))
            return QFuture<void>(f.clients.create({QStringLiteral("Other"), {}, {}, {}}, kActor));
        if (action == QLatin1String("update"))
            return f.clients.update(client.id, {QStringLiteral("Renamed"), {}, {}, {}}, kActor);
        if (action == QLatin1String("deactivate"))
            return f.clients.setActive(client.id, false, kActor);
        if (action == QLatin1String("assign_user"))
            return f.clients.assignUser(client.id, QStringLiteral("new"), kActor);
        return f.clients.unassignUser(client.id, QStringLiteral("kept"), kActor);
    };
    QVERIFY_THROWS_EXCEPTION(DatabaseError, await(attempt()));

    // Still exactly one client, equal to the one created: no extra client, no rename, no
    // deactivation.
    const auto clients = await(f.clients.list());
    QCOMPARE(clients.size(), size_t(1));
    QCOMPARE(clients.front(), client);
    // The assignments are exactly as before the failed call.
    QCOMPARE(await(f.clients.userUuidsForClient(client.id)), std::set<QString>{QStringLiteral("kept")});
}
