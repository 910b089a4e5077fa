/*
 * Tests the read-only summaries and lookups over collection accounts, activities, users, skip
 * traces, field visits and payment arrangements. Each case fills a fresh TempDatabase through
 * Fixture, awaits one CollectionsSummaries or CollectionsLookups future and compares the result.
 * Fixture gives both objects the same database, and the summaries get a clock fixed at kNow so
 * that "today" and "due" are deterministic. dpdText and countsText flatten results into one
 * string, so a single comparison checks order, codes and figures together.
 */
#include "core/platform/uuid.h"
#include "data/repositories/collections_lookups.h"
#include "data/repositories/collections_summaries.h"
#include "support/await_future.h"
#include "support/collections_rows.h"
#include "support/temp_database.h"
#include "tables/collection_accounts_table.h"
#include "tables/collection_activities_table.h"
#include "tables/field_visits_table.h"
#include "tables/payment_arrangements_table.h"
#include "tables/skiptrace_logs_table.h"
#include "tables/users_table.h"

#include <QTest>

using namespace virav;
using test::await;

namespace {

// kNow is the fixed clock time, and kStartOfToday is midnight of the same day, the lower edge for
// "today" counts.
const QDateTime kNow(QDate(2026, 3, 15), QTime(10, 0, 0));
const QDateTime kStartOfToday(QDate(2026, 3, 15), QTime(0, 0, 0));

struct Fixture {
    test::TempDatabase temp;
    // The lambda replaces the wall clock, so every day-based count is computed against kNow.
    CollectionsSummaries summaries{temp.db(), [] { return kNow; }};
    CollectionsLookups lookups{temp.db()};

    // Inserts any companion row and returns its new id from test::insertRow.
    template <class Companion>
    qint64 add(const Companion& row)
    {
        return test::insertRow(temp, row);
    }

    // Builds an account from test::accountRow with only bucket and balance set, so the caller can
    // adjust status, client or assignment before inserting it.
    CollectionAccountsCompanion account(const QString& name, const QString& bucket, qint64 cents)
    {
        auto row = test::accountRow(name);
        row.dpdBucket = bucket;
        row.outstandingCents = cents;
        return row;
    }
};

// Formats each entry as "bucket:count/balanceCents" and joins them with spaces. For example, two
// accounts of 1000 and 500 in bucket 30 give "30:2/1500".
QString dpdText(const std::vector<DpdSummary>& summary)
{
    QStringList parts;
    for (const DpdSummary& entry : summary)
        parts << QStringLiteral("%1:%2/%3").arg(entry.bucket).arg(entry.count).arg(entry.balanceCents);
    return parts.join(QLatin1Char(' '));
}

// Formats each entry as "code:count" in the order entries() returns them.
QString countsText(const CodeCounts& counts)
{
    QStringList parts;
    for (const CodeCount& entry : counts.entries())
        parts << QStringLiteral("%1:%2").arg(entry.code).arg(entry.count);
    return parts.join(QLatin1Char(' '));
}

}  // namespace

class TestCollectionsSummaries : public QObject {
    Q_OBJECT

private slots:
    void emptyDatabase();
    void dpdSummaryBucketsFilterAndScope();
    void teamAndStatusCountsAppendUnknownCodes();
    void dueCountAtTheDaysEdges();
    void segregationCountsTodaysContactAttempts();
    void assignableAgents();
    void blastRecipients_data();
    void blastRecipients();
    void accountHistoryNewestFirst();
    void latestArrangement();
};

// With no rows, every fixed bucket, team and status still appears with zero in a fixed order, and
// segregation equals a default-constructed value.
void TestCollectionsSummaries::emptyDatabase()
{
    Fixture f;
    QCOMPARE(dpdText(await(f.summaries.dpdSummary())),
             QStringLiteral("current:0/0 30:0/0 60:0/0 90:0/0 120:0/0 150:0/0 180:0/0"));
    QCOMPARE(countsText(await(f.summaries.teamCounts())), QStringLiteral("tele:0 digital:0 field:0 legal:0"));
    QCOMPARE(countsText(await(f.summaries.statusSummary())),
             QStringLiteral("new:0 in_progress:0 ptp:0 paid:0 lost:0 endorsed:0"));
    QCOMPARE(await(f.summaries.dueCount()), qint64(0));
    QCOMPARE(await(f.summaries.segregationToday()), TodaySegregation{});
}

void TestCollectionsSummaries::dpdSummaryBucketsFilterAndScope()
{
    Fixture f;
    auto a = f.account(QStringLiteral("a"), QStringLiteral("30"), 1000);
    a.status = QStringLiteral("new");
    a.clientId = 1;
    auto b = f.account(QStringLiteral("b"), QStringLiteral("30"), 500);
    b.status = QStringLiteral("paid");
    b.clientId = 2;
    auto c = f.account(QStringLiteral("c"), QStringLiteral("180"), 7000);
    c.status = QStringLiteral("new");
    c.clientId = 1;
    c.assignedTo = QStringLiteral("agent-1");
    auto odd = f.account(QStringLiteral("odd"), QStringLiteral("45"), 999);
    odd.clientId = 1;
    auto gone = f.account(QStringLiteral("gone"), QStringLiteral("30"), 100000);
    gone.deletedAt = std::optional<QDateTime>(kNow);
    // odd has bucket "45", which is not a listed bucket, and gone is soft-deleted. Neither shows
    // up in any figure below.
    for (const auto& row : {a, b, c, odd, gone})
        f.add(row);

    // An unknown stored bucket is in no entry; a deleted account in none either.
    const QString all = QStringLiteral("current:0/0 30:2/1500 60:0/0 90:0/0 120:0/0 150:0/0 180:1/7000");
    QCOMPARE(dpdText(await(f.summaries.dpdSummary())), all);
    // The query's own bucket plays no part, so every card keeps its figure.
    QCOMPARE(dpdText(await(f.summaries.dpdSummary(AccountsQuery().copyWith({.dpd = QStringLiteral("180")})))), all);
    // Status "new" drops b, which leaves a (1000) in bucket 30 and c (7000) in bucket 180.
    QCOMPARE(dpdText(await(f.summaries.dpdSummary(AccountsQuery().copyWith({.status = QStringLiteral("new")})))),
             QStringLiteral("current:0/0 30:1/1000 60:0/0 90:0/0 120:0/0 150:0/0 180:1/7000"));
    // Client 2 keeps only b, so bucket 30 shows one account of 500.
    QCOMPARE(dpdText(await(f.summaries.dpdSummary(AccountsQuery().copyWith({.clientId = 2})))),
             QStringLiteral("current:0/0 30:1/500 60:0/0 90:0/0 120:0/0 150:0/0 180:0/0"));
    // The scope allows client 1 and agent-1. a is in client 1 but not assigned to agent-1, so only
    // c remains.
    QCOMPARE(dpdText(await(f.summaries.dpdSummary(std::nullopt, {std::set<qint64>{1}, QStringLiteral("agent-1")}))),
             QStringLiteral("current:0/0 30:0/0 60:0/0 90:0/0 120:0/0 150:0/0 180:1/7000"));
    // AccountScope::nothing() empties every bucket even though the query has no filter.
    QCOMPARE(dpdText(await(f.summaries.dpdSummary(AccountsQuery(), AccountScope::nothing()))),
             QStringLiteral("current:0/0 30:0/0 60:0/0 90:0/0 120:0/0 150:0/0 180:0/0"));
}

void TestCollectionsSummaries::teamAndStatusCountsAppendUnknownCodes()
{
    Fixture f;
    auto add = [&f](std::optional<QString> team, const QString& status, bool deleted = false) {
        auto row = test::accountRow(QStringLiteral("x"));
        row.endorsedTeam = team;
        row.status = status;
        row.dpdBucket = QStringLiteral("bogus");  // counted by team and status all the same
        if (deleted)
            row.deletedAt = std::optional<QDateTime>(kNow);
        f.add(row);
    };
    add(std::nullopt, QStringLiteral("new"));
    add(std::nullopt, QStringLiteral("new"));
    add(QStringLiteral("tele"), QStringLiteral("paid"));
    add(QStringLiteral("legal"), QStringLiteral("archived"));
    add(QStringLiteral("zeta"), QStringLiteral("ptp"));
    add(QStringLiteral("alpha"), QStringLiteral("Paid"));
    // The deleted digital account is not counted, so digital stays at 0.
    add(QStringLiteral("digital"), QStringLiteral("new"), true);

    // The two accounts with no endorsed team are counted under tele, giving tele:3. The unknown
    // teams come after the fixed ones as alpha before zeta, although zeta was inserted first.
    QCOMPARE(countsText(await(f.summaries.teamCounts())),
             QStringLiteral("tele:3 digital:0 field:0 legal:1 alpha:1 zeta:1"));
    // Status codes are matched by exact case, so "Paid" is a code of its own apart from "paid".
    // The unknown codes follow the six fixed ones.
    QCOMPARE(countsText(await(f.summaries.statusSummary())),
             QStringLiteral("new:2 in_progress:0 ptp:1 paid:1 lost:0 endorsed:0 Paid:1 archived:1"));
}

void TestCollectionsSummaries::dueCountAtTheDaysEdges()
{
    Fixture f;
    // Each account gets an optional follow-up time and may be soft-deleted. The count includes
    // every live account whose follow-up falls before the start of the day after kNow.
    auto add = [&f](std::optional<QDateTime> followUp, bool deleted = false) {
        auto row = test::accountRow(QStringLiteral("x"));
        row.nextFollowUp = followUp;
        if (deleted)
            row.deletedAt = std::optional<QDateTime>(kNow);
        f.add(row);
    };
    add(kStartOfToday.addDays(-40));            // long overdue: due
    add(kStartOfToday.addSecs(-1));             // yesterday 23:59:59: due
    add(kStartOfToday.addSecs(24 * 3600 - 1));  // today 23:59:59: due
    add(kStartOfToday.addSecs(24 * 3600));      // tomorrow 00:00:00: not
    add(std::nullopt);                          // no follow-up: not
    add(kStartOfToday, true);                   // deleted: not
    // Only the three rows commented "due" are counted. The edges are the last second of today
    // (counted) and midnight tomorrow (not counted).
    QCOMPARE(await(f.summaries.dueCount()), qint64(3));
}

void TestCollectionsSummaries::segregationCountsTodaysContactAttempts()
{
    Fixture f;
    // Adds one activity of the given type and time, with its connected flag and disposition group,
    // optionally soft-deleted.
    auto add = [&f](const char* type, const QDateTime& at, std::optional<bool> connected, std::optional<QString> group,
                    bool deleted = false) {
        auto row = test::activityRow(QStringLiteral("acc"), QString::fromLatin1(type));
        row.occurredAt = at;
        row.connected = connected;
        row.dispositionGroup = group;
        if (deleted)
            row.deletedAt = std::optional<QDateTime>(at);
        f.add(row);
    };
    add("call", kStartOfToday, true, QStringLiteral("rpc"));
    add("sms", kNow, false, QStringLiteral("unconnected"));
    add("field", kNow, std::nullopt, QStringLiteral("ptp"));
    add("call", kNow, true, QStringLiteral("tpc"));
    add("call", kNow, true, QStringLiteral("other"));
    add("call", kStartOfToday.addSecs(-1), true, QStringLiteral("rpc"));  // yesterday 23:59:59
    add("note", kNow, true, QStringLiteral("rpc"));
    add("email", kNow, true, QStringLiteral("rpc"));
    add("payment", kNow, true, QStringLiteral("ptp"));
    add("call", kNow, true, QStringLiteral("rpc"), true);

    const TodaySegregation today = await(f.summaries.segregationToday());
    // The contacts are the live call, sms and field rows from today, which gives five. The note,
    // email and payment rows, the call from yesterday and the deleted call are left out.
    QCOMPARE(today.contacts, qint64(5));
    // The three today calls with connected true. The field row has no flag and the sms is false.
    QCOMPARE(today.connected, qint64(3));
    // Only the sms row, which is not connected and belongs to group "unconnected".
    QCOMPARE(today.unconnected, qint64(1));
    // The note and email rows are in group rpc but are not contact types, so only the midnight
    // call counts.
    QCOMPARE(today.rpc, qint64(1));
    QCOMPARE(today.tpc, qint64(1));
    // The field visit is the ptp. The payment row in group ptp is not a contact attempt. The
    // "other" group adds only to contacts and connected.
    QCOMPARE(today.ptp, qint64(1));
}

void TestCollectionsSummaries::assignableAgents()
{
    Fixture f;
    // Adds a user with the given role, active flag and deletion. Each name is unique, so the name
    // alone identifies the row.
    auto add = [&f](const char* name, const char* role, bool active = true, bool deleted = false) {
        auto row = UsersCompanion::insert(
            QString::fromLatin1(name) + QStringLiteral("-uuid"), QString::fromLatin1(name),
            QString::fromLatin1(name).toLower() + QStringLiteral("_login"), QStringLiteral("hash"));
        row.role = QString::fromLatin1(role);
        row.isActive = active;
        if (deleted)
            row.deletedAt = std::optional<QDateTime>(kNow);
        f.add(row);
    };
    add("Zed", "agent");
    add("Amy", "supervisor");
    add("Max", "agent");
    add("Mia", "manager");
    add("Ivy", "agent", false);
    add("Del", "agent", true, true);
    add("Sam", "super_admin");
    QStringList names;
    for (const User& user : await(f.summaries.assignableAgents()))
        names << user.name;
    // Only active, live agents and supervisors are returned, sorted by name. Mia (manager) and Sam
    // (super_admin) are left out by role, Ivy because she is inactive, and Del because he is
    // deleted.
    QCOMPARE(names, QStringList({"Amy", "Max", "Zed"}));
}

void TestCollectionsSummaries::blastRecipients_data()
{
    QTest::addColumn<QString>("channel");
    QTest::addColumn<bool>("consentOnly");
    // An empty status leaves the query without a status filter, as blastRecipients shows below.
    QTest::addColumn<QString>("status");  // empty: no status filter
    QTest::addColumn<bool>("scoped");
    QTest::addColumn<QStringList>("expected");

    // For sms, a mobile of a single space is kept but an empty one is not. A missing mobile and
    // the do-not-contact account are left out. The order is by balance: 900, 500, 300.
    QTest::newRow("sms") << "sms" << false << "" << false << QStringList{"Big", "Blank mobile", "No consent"};
    // consentOnly drops the account without sms consent.
    QTest::newRow("sms with consent only") << "sms" << true << "" << false << QStringList{"Big", "Blank mobile"};
    // For email, consentOnly makes no difference: Mail only has no consent and is kept. No consent
    // has an empty email and is left out.
    QTest::newRow("email ignores consent") << "email" << true << "" << false << QStringList{"Big", "Mail only"};
    // The query's status filter "paid" leaves only the paid account.
    QTest::newRow("query filter applies") << "sms" << false << "paid" << false << QStringList{"No consent"};
    // The scope limited to client 2 leaves only the account stored under that client.
    QTest::newRow("scope applies") << "sms" << false << "" << true << QStringList{"Blank mobile"};
}

void TestCollectionsSummaries::blastRecipients()
{
    QFETCH(QString, channel);
    QFETCH(bool, consentOnly);
    QFETCH(QString, status);
    QFETCH(bool, scoped);
    QFETCH(QStringList, expected);
    Fixture f;
    auto add = [&f](const char* name, qint64 cents, std::optional<QString> mobile, std::optional<QString> email,
                    bool consent, const char* accountStatus = "new", bool doNotContact = false, qint64 client = 1) {
        auto row = test::accountRow(QString::fromLatin1(name));
        row.outstandingCents = cents;
        row.mobile = mobile;
        row.email = email;
        row.consentSms = consent;
        row.status = QString::fromLatin1(accountStatus);
        row.doNotContact = doNotContact;
        row.clientId = client;
        f.add(row);
    };
    add("Big", 900, QStringLiteral("0917"), QStringLiteral("big@example.com"), true);
    add("Blank mobile", 500, QStringLiteral(" "), std::nullopt, true, "new", false, 2);
    add("No consent", 300, QStringLiteral("0918"), QStringLiteral(""), false, "paid");
    add("Empty mobile", 200, QStringLiteral(""), std::nullopt, true);
    add("Mail only", 100, std::nullopt, QStringLiteral("m@example.com"), false);
    add("Do not contact", 800, QStringLiteral("0919"), QStringLiteral("d@example.com"), true, "new", true);

    AccountsQuery query;
    if (!status.isEmpty())
        query = query.copyWith({.status = status});
    // A scoped run allows client 2 with no agent restriction. Otherwise the scope is unrestricted.
    const AccountScope scope = scoped ? AccountScope{std::set<qint64>{2}, std::nullopt} : AccountScope::unrestricted();
    // Balance high to low is the default order.
    QCOMPARE(test::customerNames(await(f.summaries.blastRecipients(query, scope, channel, consentOnly))), expected);
}

void TestCollectionsSummaries::accountHistoryNewestFirst()
{
    Fixture f;
    // Adds a call activity with a remark and time for an account, optionally soft-deleted.
    auto activity = [&f](const char* remark, const QString& account, const QDateTime& at, bool deleted = false) {
        auto row = test::activityRow(account, QStringLiteral("call"));
        row.remarks = QString::fromLatin1(remark);
        row.occurredAt = at;
        if (deleted)
            row.deletedAt = std::optional<QDateTime>(at);
        f.add(row);
    };
    activity("old", QStringLiteral("A"), kNow.addDays(-2));
    activity("same second, first", QStringLiteral("A"), kNow);
    activity("same second, second", QStringLiteral("A"), kNow);
    activity("middle", QStringLiteral("A"), kNow.addDays(-1));
    activity("deleted", QStringLiteral("A"), kNow.addDays(1), true);
    activity("other account", QStringLiteral("B"), kNow);
    QStringList remarks;
    for (const CollectionActivity& row : await(f.lookups.activities(QStringLiteral("A"))))
        remarks << row.remarks.value_or(QString());
    // Newest first by occurredAt. The two rows from the same second come back with the later
    // insert first. The deleted row and account B's row are left out, even though the deleted one
    // is the newest.
    QCOMPARE(remarks, QStringList({"same second, second", "same second, first", "middle", "old"}));

    auto trace = [&f](const char* note, const QDateTime& at) {
        auto row = SkiptraceLogsCompanion::insert(platform::newUuid(), QStringLiteral("A"));
        row.notes = QString::fromLatin1(note);
        row.createdAt = at;
        f.add(row);
    };
    trace("older", kNow.addDays(-3));
    trace("newer", kNow);
    QStringList notes;
    for (const SkiptraceLog& row : await(f.lookups.skiptraces(QStringLiteral("A"))))
        notes << row.notes.value_or(QString());
    // Skip traces also come newest first by createdAt.
    QCOMPARE(notes, QStringList({"newer", "older"}));

    auto visit = [&f](const char* note, const QDateTime& at, bool deleted = false) {
        auto row = FieldVisitsCompanion::insert(platform::newUuid(), QStringLiteral("A"));
        row.notes = QString::fromLatin1(note);
        row.createdAt = at;
        if (deleted)
            row.deletedAt = std::optional<QDateTime>(at);
        f.add(row);
    };
    visit("first", kNow.addDays(-1));
    visit("second", kNow);
    visit("deleted", kNow.addDays(1), true);
    notes.clear();
    for (const FieldVisit& row : await(f.lookups.visits(QStringLiteral("A"))))
        notes << row.notes.value_or(QString());
    // Field visits come newest first, and a soft-deleted visit is left out even though it is the
    // newest.
    QCOMPARE(notes, QStringList({"second", "first"}));
}

void TestCollectionsSummaries::latestArrangement()
{
    Fixture f;
    // An account with no arrangements gives an empty optional.
    QVERIFY(!await(f.lookups.latestArrangement(QStringLiteral("A"))));
    auto add = [&f](const char* note, const QString& account, const QDateTime& at, bool deleted = false) {
        auto row = PaymentArrangementsCompanion::insert(platform::newUuid(), account);
        row.notes = QString::fromLatin1(note);
        row.createdAt = at;
        if (deleted)
            row.deletedAt = std::optional<QDateTime>(at);
        f.add(row);
    };
    add("older", QStringLiteral("A"), kNow.addDays(-5));
    add("latest", QStringLiteral("A"), kNow);
    add("middle", QStringLiteral("A"), kNow.addDays(-1));
    add("deleted newer", QStringLiteral("A"), kNow.addDays(1), true);
    add("other account", QStringLiteral("B"), kNow.addDays(2));
    // The result is the live arrangement of A with the latest createdAt, not the one inserted last
    // ("middle"). The deleted row and account B's newer row are both passed over.
    QCOMPARE(await(f.lookups.latestArrangement(QStringLiteral("A")))->notes,
             std::optional<QString>(QStringLiteral("latest")));
}

QTEST_GUILESS_MAIN(TestCollectionsSummaries)
#include "tst_collections_summaries.moc"
