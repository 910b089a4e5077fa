/*
 * Tests the collections reports against a temporary database. Each case builds a Fixture, which
 * opens the database, creates the report reader and stores a super-admin viewer. The case inserts
 * rows through the Fixture's helpers, awaits a report future and compares the result with expected
 * values. Agent and commission rows are flattened to one-line strings, so a whole report compares
 * as a QStringList and a mismatch prints every field. dayFiguresEqualAPlainRecount checks the
 * reports against plainRecount and checks the per-day table against a full rebuild. The rounding
 * cases call report_math directly.
 */
#include "core/platform/uuid.h"
#include "data/database/activity_day_figures.h"
#include "data/repositories/collections_reports.h"
#include "support/await_future.h"
#include "support/collections_rows.h"
#include "support/temp_database.h"
#include "support/user_rows.h"
#include "tables/collection_activities_table.h"
#include "tables/collection_payments_table.h"
#include "tables/field_visits_table.h"

#include <QTest>

#include <functional>
#include <limits>

using namespace virav;
using test::await;

namespace {

// kFrom and kTo bound March to the second at both ends, and the range tests treat both as
// inclusive.
const QDateTime kFrom(QDate(2026, 3, 1), QTime(0, 0, 0));
const QDateTime kTo(QDate(2026, 3, 31), QTime(23, 59, 59));
// Falls well inside the range, so rows stamped with it are counted unless deleted.
const QDateTime kMidMonth(QDate(2026, 3, 15), QTime(10, 0, 0));

struct Fixture {
    test::TempDatabase temp;
    // Members are built in declaration order, so temp must stay above reports; otherwise reports
    // would read the database of an unconstructed TempDatabase.
    CollectionsReports reports{temp.db()};
    // The reports are read by someone who reaches them; they count every record whoever that is.
    const Actor viewer = test::actorOf(test::storeUser(
        temp.db(), {.username = QStringLiteral("boss"), .role = AppRole::SuperAdmin, .uuid = QStringLiteral("boss")}));

    // Inserts an account with the given name and returns its uuid. When deleted is true it is
    // soft-deleted at kMidMonth, which the call log and visit tests use to show that names still
    // resolve.
    QString account(const QString& name, bool deleted = false)
    {
        auto row = test::accountRow(name);
        if (deleted)
            row.deletedAt = std::optional<QDateTime>(kMidMonth);
        test::insertRow(temp, row);
        // value() requires test::accountRow to have filled in the uuid; the returned uuid is what
        // activities and visits link to.
        return row.uuid.value();
    }

    // An activity by an agent (none: no agent) at a time; `more` sets what the test is about.
    qint64 activity(const QString& type, const std::optional<QString>& agent, const QDateTime& at,
                    const std::function<void(CollectionActivitiesCompanion&)>& more = {},
                    const QString& accountUuid = QStringLiteral("acc"))
    {
        auto row = test::activityRow(accountUuid, type);
        row.agentUuid = agent;
        // The name is derived from the uuid, so agent "a1" is named "a1 name"; that is why
        // expected agent texts read "a1 name a1 …".
        row.agentName = agent ? std::optional<QString>(*agent + QStringLiteral(" name")) : std::nullopt;
        row.occurredAt = at;
        // The callback runs after the defaults are set, so it can override the agent name,
        // disposition, promise mark, deletion or update time.
        if (more)
            more(row);
        return test::insertRow(temp, row);
    }

    // Inserts a payment on account "acc" with its amount in cents and its stored fee rate in basis
    // points. A deleted payment gets its own timestamp as deletedAt, so only the soft-delete flag
    // keeps it out of the range.
    qint64 payment(const std::optional<QString>& agent, const std::optional<QString>& agentName, qint64 cents,
                   const QDateTime& at, qint64 rateBps = 0, bool deleted = false)
    {
        auto row = CollectionPaymentsCompanion::insert(platform::newUuid(), QStringLiteral("acc"), at);
        row.agentUuid = agent;
        row.agentName = agentName;
        row.amountCents = cents;
        row.cfRateBps = rateBps;
        if (deleted)
            row.deletedAt = std::optional<QDateTime>(at);
        return test::insertRow(temp, row);
    }

    // Inserts a field visit; a nullopt scheduled date stands for a visit with no schedule, which
    // the ordering test relies on.
    qint64 visit(const QString& accountUuid, const QString& status, const std::optional<QDateTime>& scheduled,
                 const QDateTime& created, const QString& notes)
    {
        auto row = FieldVisitsCompanion::insert(platform::newUuid(), accountUuid);
        row.status = status;
        row.scheduledDate = scheduled;
        row.createdAt = created;
        row.notes = notes;
        return test::insertRow(temp, row);
    }
};

QString agentText(const AgentReportRow& r)
{
    // Each chained arg() fills the lowest-numbered placeholder left, so %10 is filled by
    // collectedCents last. A row reads like "Ana a3 c1 u1 rpc1 tpc0 ptp0 kept0 pay1 1000".
    return QStringLiteral("%1 a%2 c%3 u%4 rpc%5 tpc%6 ptp%7 kept%8 pay%9 %10")
        .arg(r.agentName)
        .arg(r.attempts)
        .arg(r.connected)
        .arg(r.unconnected)
        .arg(r.rpc)
        .arg(r.tpc)
        .arg(r.ptp)
        .arg(r.ptpKept)
        .arg(r.payments)
        .arg(r.collectedCents);
}

QStringList agentTexts(const std::vector<AgentReportRow>& rows)
{
    // Keeps the report's order, so comparisons against agentTexts also check the sorting.
    QStringList texts;
    for (const AgentReportRow& row : rows)
        texts << agentText(row);
    return texts;
}

QString commissionText(const CommissionRow& r)
{
    // Reads like "Ana n2 30000 cf6500 com1500 base50000": payment count, collected cents, fee,
    // commission and base allowance.
    return QStringLiteral("%1 n%2 %3 cf%4 com%5 base%6")
        .arg(r.agentName)
        .arg(r.payments)
        .arg(r.collectedCents)
        .arg(r.cfCents)
        .arg(r.commissionCents)
        .arg(r.baseAllowanceCents);
}

QStringList commissionTexts(const CommissionReport& report)
{
    QStringList texts;
    for (const CommissionRow& row : report.rows)
        texts << commissionText(row);
    // The total row goes last, so expected lists end with the "TOTAL" line.
    texts << commissionText(report.total);
    return texts;
}

void setDisposition(CollectionActivitiesCompanion& row, std::optional<bool> connected, const QString& group)
{
    // The disposition text is made from the group, e.g. "d-rpc". The counts in these tests come
    // from connected and dispositionGroup, and connected may be left empty.
    row.disposition = QStringLiteral("d-") + group;
    row.connected = connected;
    row.dispositionGroup = group;
}

}  // namespace

// Each private slot is a test; a slot ending in _data fills the rows that its namesake reads with
// QFETCH.
class TestCollectionsReports : public QObject {
    Q_OBJECT

private slots:
    void emptyRangeGivesZeros();
    void rangeIncludesBothEndsToTheSecond_data();
    void rangeIncludesBothEndsToTheSecond();
    void summaryCountsContactsOutcomesPromisesAndPayments();
    void promiseKeptCountsByThePromisesDate();
    void agentReportGroupsNamesAndSorts();
    void callLogKeepsTheLatestContactAttempts();
    void callLogNamesAccountsOrAnEmDash();
    void visitsOrderAndStatusFilter();
    void commissionGroupsFeesAndTotal();
    void commissionRoundsEachFeeBeforeAdding();
    void commissionRejectsARateThatIsNotANumber();
    void negativeRateEarnsNoCommission();
    void negativeBaseAllowanceCountsAsZero();
    void dayFiguresEqualAPlainRecount();
    void roundingHalfAwayFromZero_data();
    void roundingHalfAwayFromZero();
};

void TestCollectionsReports::emptyRangeGivesZeros()
{
    // Rows one day before kFrom and one day after kTo must leave every report empty.
    Fixture f;
    // Data outside the range only.
    f.activity(QStringLiteral("call"), QStringLiteral("a1"), kFrom.addDays(-1));
    f.payment(QStringLiteral("a1"), QStringLiteral("Ana"), 500, kTo.addDays(1), 1500);

    // A default ReportSummary is all zeros, so any count taken from the outside rows would fail
    // here.
    QCOMPARE(await(f.reports.reportSummary(kFrom, kTo, f.viewer)), ReportSummary{});
    QVERIFY(await(f.reports.agentReport(kFrom, kTo, f.viewer)).empty());
    QVERIFY(await(f.reports.callLogs(kFrom, kTo, f.viewer)).empty());
    const CommissionReport commission = await(f.reports.commissionReport(10000, kFrom, kTo, 5.0, f.viewer));
    QVERIFY(commission.rows.empty());
    // Even with a base allowance of 10000 the total keeps base zero. The total's base is the sum
    // over agent rows (see commissionGroupsFeesAndTotal: three rows give 150000), and here there
    // are none.
    QCOMPARE(commission.total, CommissionRow{.agentName = QStringLiteral("TOTAL")});
}

void TestCollectionsReports::rangeIncludesBothEndsToTheSecond_data()
{
    QTest::addColumn<QDateTime>("at");
    QTest::addColumn<bool>("counted");
    // One second either side of the bounds is excluded, while the bounds themselves are included.
    QTest::newRow("a second before the first day") << kFrom.addSecs(-1) << false;
    QTest::newRow("first day 00:00:00") << kFrom << true;
    QTest::newRow("last day 23:59:59") << kTo << true;
    QTest::newRow("a second after the last day") << kTo.addSecs(1) << false;
}

void TestCollectionsReports::rangeIncludesBothEndsToTheSecond()
{
    QFETCH(QDateTime, at);
    QFETCH(bool, counted);
    Fixture f;
    f.activity(QStringLiteral("call"), QStringLiteral("a1"), at);
    f.payment(QStringLiteral("a1"), QStringLiteral("Ana"), 1000, at);
    // Every report below must see exactly one record when counted and none otherwise.
    const qint64 n = counted ? 1 : 0;

    const ReportSummary summary = await(f.reports.reportSummary(kFrom, kTo, f.viewer));
    QCOMPARE(summary.contacts, n);
    QCOMPARE(summary.paymentsCount, n);
    QCOMPARE(await(f.reports.agentReport(kFrom, kTo, f.viewer)).size(), size_t(n));
    QCOMPARE(await(f.reports.callLogs(kFrom, kTo, f.viewer)).size(), size_t(n));
    // A zero allowance is enough here, because only the payment count of the total is checked.
    QCOMPARE(await(f.reports.commissionReport(0, kFrom, kTo, 5.0, f.viewer)).total.payments, n);
}

void TestCollectionsReports::summaryCountsContactsOutcomesPromisesAndPayments()
{
    Fixture f;
    const QString a = QStringLiteral("a1");
    f.activity(QStringLiteral("call"), a, kMidMonth, [](auto& r) { setDisposition(r, true, QStringLiteral("rpc")); });
    f.activity(QStringLiteral("sms"), a, kMidMonth, [](auto& r) { setDisposition(r, true, QStringLiteral("tpc")); });
    f.activity(QStringLiteral("field"), a, kMidMonth, [](auto& r) {
        setDisposition(r, true, QStringLiteral("ptp"));
        r.ptpKept = std::optional<bool>(true);
    });
    f.activity(QStringLiteral("call"), a, kMidMonth,
               [](auto& r) { setDisposition(r, false, QStringLiteral("unconnected")); });
    // A contact attempt without disposition counts as a contact only.
    f.activity(QStringLiteral("call"), a, kMidMonth);
    // Other types are never contacts, whatever their flags; their promise marks still count.
    f.activity(QStringLiteral("payment"), a, kMidMonth,
               [](auto& r) { setDisposition(r, true, QStringLiteral("rpc")); });
    // The "ptp" type is not a contact, but its broken promise mark (false) still counts as
    // ptpBroken.
    f.activity(QStringLiteral("ptp"), a, kMidMonth, [](auto& r) { r.ptpKept = std::optional<bool>(false); });
    f.activity(QStringLiteral("note"), std::nullopt, kMidMonth, [](auto& r) { r.ptpKept = std::optional<bool>(true); });
    // Deleted rows count nowhere.
    f.activity(QStringLiteral("call"), a, kMidMonth, [](auto& r) {
        setDisposition(r, true, QStringLiteral("rpc"));
        r.ptpKept = std::optional<bool>(true);
        r.deletedAt = std::optional<QDateTime>(kMidMonth);
    });
    f.payment(a, QStringLiteral("Ana"), 1500, kMidMonth);
    f.payment(std::nullopt, std::nullopt, 250, kMidMonth);
    // A soft-deleted payment of 99999 must add neither to collectedCents nor to paymentsCount.
    f.payment(a, QStringLiteral("Ana"), 99999, kMidMonth, 0, true);

    // Worked counts: the contacts are the call, sms, field, unconnected call and bare call, 5 in
    // all. Of these the rpc, tpc and ptp rows are connected, 3 in all, and one is unconnected. The
    // "payment" activity's rpc counts nowhere. The kept marks are the field row and the note, 2 in
    // all; the broken mark is 1. Collected is 1500 + 250 = 1750 from 2 live payments, the one
    // without an agent included.
    const ReportSummary expected{.collectedCents = 1750,
                                 .connected = 3,
                                 .contacts = 5,
                                 .paymentsCount = 2,
                                 .ptp = 1,
                                 .ptpBroken = 1,
                                 .ptpKept = 2,
                                 .rpc = 1,
                                 .tpc = 1,
                                 .unconnected = 1};
    QCOMPARE(await(f.reports.reportSummary(kFrom, kTo, f.viewer)), expected);
}

void TestCollectionsReports::promiseKeptCountsByThePromisesDate()
{
    Fixture f;
    // Promised in February, marked kept in March: the mark changes the row, not its date.
    f.activity(QStringLiteral("call"), QStringLiteral("a1"), kFrom.addDays(-10), [](auto& r) {
        setDisposition(r, true, QStringLiteral("ptp"));
        r.ptpKept = std::optional<bool>(true);
        // Setting updatedAt to mid-March shows that the report dates a promise by occurredAt, not
        // by when it was marked.
        r.updatedAt = kMidMonth;
    });
    const QDateTime februaryFrom(QDate(2026, 2, 1), QTime(0, 0));
    const QDateTime februaryTo(QDate(2026, 2, 28), QTime(23, 59, 59));

    QCOMPARE(await(f.reports.reportSummary(kFrom, kTo, f.viewer)).ptpKept, qint64(0));
    QCOMPARE(await(f.reports.reportSummary(februaryFrom, februaryTo, f.viewer)).ptpKept, qint64(1));
    // The row's name is "a1 name" and its attempt count is 1, which is why "a1" appears twice in
    // the text.
    QCOMPARE(agentTexts(await(f.reports.agentReport(februaryFrom, februaryTo, f.viewer))),
             QStringList{"a1 name a1 c1 u0 rpc0 tpc0 ptp1 kept1 pay0 0"});
}

void TestCollectionsReports::agentReportGroupsNamesAndSorts()
{
    Fixture f;
    const QString ana = QStringLiteral("ana");
    const QString ben = QStringLiteral("ben");
    // Ana's first record names her row; a later name does not change it.
    f.activity(QStringLiteral("sms"), ana, kMidMonth, [](auto& r) { r.agentName = QStringLiteral("Ana"); });
    // This row is written second but stamped a minute later; it must not rename Ana's row, which
    // keeps "Ana" from the sms written first.
    f.activity(QStringLiteral("call"), ana, kMidMonth.addSecs(60), [](auto& r) {
        r.agentName = QStringLiteral("Ana Renamed");
        setDisposition(r, true, QStringLiteral("rpc"));
    });
    f.activity(QStringLiteral("call"), ana, kMidMonth, [](auto& r) {
        r.agentName = QStringLiteral("Ana");
        setDisposition(r, false, QStringLiteral("unconnected"));
    });
    // The payment's own name, "Ana Paid", is ignored because Ana's row already exists from her
    // activities.
    f.payment(ana, QStringLiteral("Ana Paid"), 1000, kMidMonth);
    // Ben works one call and texts with a promise.
    f.activity(QStringLiteral("sms"), ben, kMidMonth, [](auto& r) {
        r.agentName = QStringLiteral("Ben");
        setDisposition(r, true, QStringLiteral("ptp"));
        r.ptpKept = std::optional<bool>(true);
    });
    // Without an agent: activities and payments share the "System" row.
    f.activity(QStringLiteral("field"), std::nullopt, kMidMonth,
               [](auto& r) { setDisposition(r, true, QStringLiteral("tpc")); });
    // A payment without an agent joins the same "System" row as the field activity without one,
    // giving a1 and pay1 300.
    f.payment(std::nullopt, std::nullopt, 300, kMidMonth);
    // Only notes: a row of zeros. Only payments: a row named by the payment, sorted after.
    f.activity(QStringLiteral("note"), QStringLiteral("dan"), kMidMonth,
               [](auto& r) { r.agentName = QStringLiteral("Dan"); });
    // Cid has payments only: he gets a row with zero attempts, named by his first payment, and
    // both amounts add to 1500.
    f.payment(QStringLiteral("cid"), QStringLiteral("Cid"), 700, kMidMonth);
    f.payment(QStringLiteral("cid"), QStringLiteral("Cid Later"), 800, kMidMonth);
    // An agent's uuid without a name reads as "System" too, but stays its own row.
    f.activity(QStringLiteral("email"), QStringLiteral("eve"), kMidMonth, [](auto& r) { r.agentName = std::nullopt; });

    // By attempts, equal attempts in the order first met: activities by when they were written,
    // then payments.
    QCOMPARE(
        agentTexts(await(f.reports.agentReport(kFrom, kTo, f.viewer))),
        (QStringList{"Ana a3 c1 u1 rpc1 tpc0 ptp0 kept0 pay1 1000", "Ben a1 c1 u0 rpc0 tpc0 ptp1 kept1 pay0 0",
                     "System a1 c1 u0 rpc0 tpc1 ptp0 kept0 pay1 300", "Dan a0 c0 u0 rpc0 tpc0 ptp0 kept0 pay0 0",
                     "System a0 c0 u0 rpc0 tpc0 ptp0 kept0 pay0 0", "Cid a0 c0 u0 rpc0 tpc0 ptp0 kept0 pay2 1500"}));
}

void TestCollectionsReports::callLogKeepsTheLatestContactAttempts()
{
    Fixture f;
    // Three more attempts than the limit, so the three oldest (remarks 0, 1, 2) must be cut and
    // the last one kept is remarks "3".
    constexpr int kCount = CollectionsReports::kCallLogLimit + 3;
    const QString uuid = f.account(QStringLiteral("Ana"));
    // All rows are inserted in one transaction, alternating sms and call one minute apart from
    // kFrom, so their order by time equals their order by i.
    f.temp.run([&uuid](SqlConnection& c) {
        Transaction transaction(c);
        for (int i = 0; i < kCount; ++i) {
            auto row = test::activityRow(uuid, i % 2 ? QStringLiteral("call") : QStringLiteral("sms"));
            row.occurredAt = kFrom.addSecs(60 * i);
            row.remarks = QString::number(i);
            c.insert(row);
        }
        transaction.commit();
    });
    // Later, but not contact attempts, or deleted.
    f.activity(QStringLiteral("note"), std::nullopt, kTo, {}, uuid);
    f.activity(
        QStringLiteral("call"), std::nullopt, kTo, [](auto& r) { r.deletedAt = std::optional<QDateTime>(kTo); }, uuid);

    const std::vector<CallLogEntry> log = await(f.reports.callLogs(kFrom, kTo, f.viewer));
    QCOMPARE(log.size(), size_t(CollectionsReports::kCallLogLimit));
    // Newest first: the first entry is the last inserted, i = kCount - 1.
    QCOMPARE(log.front().act.remarks, std::optional<QString>(QString::number(kCount - 1)));
    QCOMPARE(log.back().act.remarks, std::optional<QString>(QString::number(3)));
    QVERIFY(std::is_sorted(log.begin(), log.end(), [](const CallLogEntry& a, const CallLogEntry& b) {
        return a.act.occurredAt > b.act.occurredAt;
    }));
}

void TestCollectionsReports::callLogNamesAccountsOrAnEmDash()
{
    Fixture f;
    const QString live = f.account(QStringLiteral("Ana Live"));
    const QString gone = f.account(QStringLiteral("Ben Deleted"), true);
    // first is the id of the call to the live account; it must be the second entry, behind the row
    // written after it in the same second.
    const qint64 first = f.activity(QStringLiteral("call"), QStringLiteral("a1"), kMidMonth, {}, live);
    // Written later within the same second: listed first.
    f.activity(QStringLiteral("field"), QStringLiteral("a1"), kMidMonth, {}, QStringLiteral("no-such-account"));
    // One second earlier and linked to a soft-deleted account, yet it still shows that account's
    // name, so deleted accounts keep naming their log entries.
    f.activity(QStringLiteral("sms"), QStringLiteral("a1"), kMidMonth.addSecs(-1), {}, gone);

    const std::vector<CallLogEntry> log = await(f.reports.callLogs(kFrom, kTo, f.viewer));
    QStringList names;
    for (const CallLogEntry& entry : log)
        names << entry.customerName;
    // An account uuid that matches no account yields an em dash (U+2014) as the customer name.
    QCOMPARE(names, (QStringList{QStringLiteral("\u2014"), "Ana Live", "Ben Deleted"}));
    // The entry carries the whole activity row.
    QCOMPARE(log.at(1).act.id, first);
    QCOMPARE(log.at(1).act.accountUuid, live);
    QCOMPARE(log.at(1).act.agentName, std::optional<QString>(QStringLiteral("a1 name")));
}

void TestCollectionsReports::visitsOrderAndStatusFilter()
{
    Fixture f;
    const QString ana = f.account(QStringLiteral("Ana"));
    const QDateTime day(QDate(2026, 3, 10), QTime(9, 0));
    f.visit(ana, QStringLiteral("scheduled"), day.addDays(2), day, QStringLiteral("later schedule"));
    f.visit(ana, QStringLiteral("completed"), std::nullopt, day, QStringLiteral("on the spot, older"));
    f.visit(ana, QStringLiteral("scheduled"), day.addDays(1), day, QStringLiteral("sooner, older"));
    f.visit(ana, QStringLiteral("scheduled"), day.addDays(1), day.addSecs(3600), QStringLiteral("sooner, newer"));
    f.visit(QStringLiteral("no-such-account"), QStringLiteral("completed"), std::nullopt, day.addDays(1),
            QStringLiteral("on the spot, newer"));
    // Soft-deleted visit on Ana's account, which no listing below may include.
    auto gone = FieldVisitsCompanion::insert(platform::newUuid(), ana);
    gone.deletedAt = std::optional<QDateTime>(day);
    gone.notes = QStringLiteral("deleted");
    test::insertRow(f.temp, gone);

    auto notes = [](const std::vector<VisitEntry>& visits) {
        QStringList texts;
        for (const VisitEntry& entry : visits)
            texts << entry.customerName + QStringLiteral(": ") + entry.visit.notes.value_or(QString());
        return texts;
    };
    // The expected order puts the two unscheduled completed visits first, newer before older. Next
    // come the scheduled visits by ascending scheduled date, with the newer creation first on a
    // tie. The visit to a missing account shows an em dash for its name.
    QCOMPARE(notes(await(f.reports.allVisits(f.viewer))),
             (QStringList{QStringLiteral("\u2014: on the spot, newer"), "Ana: on the spot, older", "Ana: sooner, newer",
                          "Ana: sooner, older", "Ana: later schedule"}));
    // The status filter keeps the order and leaves only the two completed visits.
    QCOMPARE(notes(await(f.reports.allVisits(f.viewer, QStringLiteral("completed")))),
             (QStringList{QStringLiteral("\u2014: on the spot, newer"), "Ana: on the spot, older"}));
    // A status that no visit has gives an empty list rather than all visits.
    QVERIFY(await(f.reports.allVisits(f.viewer, QStringLiteral("cancelled"))).empty());
}

void TestCollectionsReports::commissionGroupsFeesAndTotal()
{
    Fixture f;
    // Ana: two payments at different stored rates; the last one read names her group.
    f.payment(QStringLiteral("ana"), QStringLiteral("Ana Old"), 10000, kMidMonth, 1500);  // fee 1500
    f.payment(std::nullopt, std::nullopt, 1010, kMidMonth, 2000);                         // fee 202
    f.payment(QStringLiteral("ana"), QStringLiteral("Ana"), 20000, kMidMonth, 2500);      // fee 5000
    // Ben collects more than Ana's group but credited with no name on his last payment.
    f.payment(QStringLiteral("ben"), QStringLiteral("Ben"), 40001, kMidMonth, 1800);  // fee 7200.18
    f.payment(QStringLiteral("ben"), std::nullopt, 1, kMidMonth, 1800);               // fee 0.18
    // A soft-deleted payment, left out of every row and of the total.
    f.payment(QStringLiteral("ben"), QStringLiteral("Ben"), 100000, kMidMonth, 1800, true);

    const CommissionReport report = await(f.reports.commissionReport(50000, kFrom, kTo, 5.0, f.viewer));
    // Rows sort by collected cents in descending order. Ben's group is named "Unassigned" because
    // his last payment read has no name. Commission is 5 % of collected: 40002 gives 2000.1,
    // rounded to 2000, and 1010 gives 50.5, rounded to 51. The agentless payments form their own
    // "Unassigned" row. The total adds the rows, including 3 × 50000 of base allowance.
    QCOMPARE(commissionTexts(report),
             (QStringList{"Unassigned n2 40002 cf7200 com2000 base50000", "Ana n2 30000 cf6500 com1500 base50000",
                          "Unassigned n1 1010 cf202 com51 base50000", "TOTAL n5 71012 cf13902 com3551 base150000"}));
}

void TestCollectionsReports::commissionRoundsEachFeeBeforeAdding()
{
    Fixture f;
    // 3 × 1500 / 10000 = 0.45 each: 0 per payment, so 0 for the row, not 1.
    f.payment(QStringLiteral("ana"), QStringLiteral("Ana"), 3, kMidMonth, 1500);
    f.payment(QStringLiteral("ana"), QStringLiteral("Ana"), 3, kMidMonth, 1500);
    // 5 × 1000 / 10000 = 0.5: away from zero.
    f.payment(QStringLiteral("ben"), QStringLiteral("Ben"), 5, kMidMonth, 1000);

    // At 2.5 %, Ana's 6 gives 0.15 and Ben's 5 gives 0.125, so both commissions round to 0.
    const CommissionReport report = await(f.reports.commissionReport(0, kFrom, kTo, 2.5, f.viewer));
    QCOMPARE(commissionTexts(report),
             (QStringList{"Ana n2 6 cf0 com0 base0", "Ben n1 5 cf1 com0 base0", "TOTAL n3 11 cf1 com0 base0"}));
}

void TestCollectionsReports::commissionRejectsARateThatIsNotANumber()
{
    Fixture f;
    // A NaN or infinite commission rate must make the report throw std::invalid_argument rather
    // than produce a result.
    QVERIFY_THROWS_EXCEPTION(
        std::invalid_argument,
        await(f.reports.commissionReport(0, kFrom, kTo, std::numeric_limits<double>::quiet_NaN(), f.viewer)));
    QVERIFY_THROWS_EXCEPTION(
        std::invalid_argument,
        await(f.reports.commissionReport(0, kFrom, kTo, std::numeric_limits<double>::infinity(), f.viewer)));
}

void TestCollectionsReports::negativeRateEarnsNoCommission()
{
    Fixture f;
    f.payment(QStringLiteral("ana"), QStringLiteral("Ana"), 100000, kMidMonth, 1500);
    const CommissionReport report = await(f.reports.commissionReport(2000, kFrom, kTo, -5.0, f.viewer));
    // The fee still uses the stored 1500 bps, 100000 × 0.15 = 15000, and the base allowance still
    // shows, but the commission is 0.
    QCOMPARE(commissionTexts(report),
             (QStringList{"Ana n1 100000 cf15000 com0 base2000", "TOTAL n1 100000 cf15000 com0 base2000"}));
}

void TestCollectionsReports::negativeBaseAllowanceCountsAsZero()
{
    Fixture f;
    f.payment(QStringLiteral("ana"), QStringLiteral("Ana"), 100000, kMidMonth, 1500);
    f.payment(QStringLiteral("ben"), QStringLiteral("Ben"), 2000, kMidMonth, 1500);
    const CommissionReport report = await(f.reports.commissionReport(-50000, kFrom, kTo, 5.0, f.viewer));
    // The allowance reads as 0 in each row and in the total, while 5 % commissions are paid as
    // usual: 5000 and 100.
    QCOMPARE(commissionTexts(report),
             (QStringList{"Ana n1 100000 cf15000 com5000 base0", "Ben n1 2000 cf300 com100 base0",
                          "TOTAL n2 102000 cf15300 com5100 base0"}));
}

namespace {

// The summary and agent rows of a range counted the plain way, from every live activity.
std::pair<ReportSummary, QStringList> plainRecount(test::TempDatabase& temp, const QDateTime& from, const QDateTime& to)
{
    // BETWEEN is inclusive at both ends, matching the report's range, and the bounds are passed as
    // seconds since the epoch.
    const auto rows = temp.run([&](SqlConnection& c) {
        return c.selectRows<CollectionActivity>(
            QStringLiteral(
                "SELECT * FROM collection_activities WHERE deleted_at IS NULL AND occurred_at BETWEEN ? AND ?"),
            {from.toSecsSinceEpoch(), to.toSecsSinceEpoch()});
    });
    // Only activity counts are filled in; payments and collectedCents stay zero, which matches
    // because the recount test stores no payments.
    ReportSummary summary;
    std::map<QString, AgentReportRow> agents;
    for (const CollectionActivity& a : rows) {
        // Agentless rows collect under the key "-", apart from every uuid, mirroring the report's
        // separate "System" row.
        AgentReportRow& agent = agents[a.agentUuid.value_or(QStringLiteral("-"))];
        // Each row overwrites the name, so the last one read wins. This agrees with the report
        // only because every row of an agent in the test data carries the same name.
        agent.agentName = a.agentName.value_or(CollectionsReports::kSystemName);
        // Promise marks are counted before the type check, so notes and other non-contact types
        // add to kept and broken.
        if (a.ptpKept == std::optional<bool>(true)) {
            ++summary.ptpKept;
            ++agent.ptpKept;
        }
        if (a.ptpKept == std::optional<bool>(false))
            ++summary.ptpBroken;
        // Only call, sms and field count as contact attempts; the remaining checks apply to them
        // alone.
        if (a.type != u"call" && a.type != u"sms" && a.type != u"field")
            continue;
        ++summary.contacts;
        ++agent.attempts;
        // An empty connected flag counts as neither connected nor unconnected, yet the row is
        // still an attempt.
        if (a.connected) {
            ++(*a.connected ? summary.connected : summary.unconnected);
            ++(*a.connected ? agent.connected : agent.unconnected);
        }
        // Groups other than rpc, tpc and ptp, such as "other", or an empty group add to no outcome
        // count.
        const QString group = a.dispositionGroup.value_or(QString());
        if (group == u"rpc") {
            ++summary.rpc;
            ++agent.rpc;
        } else if (group == u"tpc") {
            ++summary.tpc;
            ++agent.tpc;
        } else if (group == u"ptp") {
            ++summary.ptp;
            ++agent.ptp;
        }
    }
    QStringList texts;
    for (const auto& [key, row] : agents)
        texts << agentText(row);
    // Sorting makes the comparison ignore row order, so the caller must sort the reported texts
    // the same way.
    texts.sort();
    return {summary, texts};
}

// The per-day table as text, "first" standing for a known first activity that must match.
QStringList dayTable(test::TempDatabase& temp)
{
    return temp.run([](SqlConnection& c) {
        QStringList lines;
        // Ordering by day and agent_key gives a stable line order, so two snapshots compare line
        // by line.
        c.forEachRow(QStringLiteral("SELECT * FROM collection_activity_days ORDER BY day, agent_key"), {},
                     [&lines](const ResultRow& row) {
                         QStringList parts;
                         for (const char* column : {"day", "agent_key", "activities", "attempts", "connected",
                                                    "unconnected", "rpc", "tpc", "ptp", "ptp_kept", "ptp_broken"})
                             parts << row.text(QString::fromLatin1(column)).value_or(QStringLiteral("NULL"));
                         lines << parts.join(u' ');
                     });
        return lines;
    });
}

}  // namespace

// The reports read whole days from the per-day table, kept in step by triggers through inserts,
// updates, soft and hard deletes; whatever happened, they must equal a count of the activities.
void TestCollectionsReports::dayFiguresEqualAPlainRecount()
{
    Fixture f;
    const QDateTime start(QDate(2026, 3, 10), QTime(0, 0, 0));
    // "call" appears twice, so calls make up a third of the rows; "payment" and "note" rows add
    // promise marks but no attempts.
    const QStringList types{"call", "sms", "field", "note", "payment", "call"};
    const QStringList groups{"rpc", "tpc", "ptp", "other", ""};
    const std::optional<QString> agents[] = {QStringLiteral("ana"), QStringLiteral("ben"), std::nullopt};
    f.temp.run([&](SqlConnection& c) {
        Transaction transaction(c);
        for (int i = 0; i < 600; ++i) {
            auto row = test::activityRow(QStringLiteral("acc"), types[i % types.size()]);
            row.agentUuid = agents[i % 3];
            row.agentName =
                agents[i % 3] ? std::optional<QString>(*agents[i % 3] + QStringLiteral(" name")) : std::nullopt;
            // 600 × 719 seconds is 431400, just under five days. With a step of about twelve
            // minutes, the rows cover every hour.
            row.occurredAt = start.addSecs(qint64(i) * 719);  // about five days, every hour of them
            // The connected flag cycles on i % 4: true at 0, false at 1 and 2, and empty at 3.
            if (i % 4 != 3)
                row.connected = std::optional<bool>(i % 4 == 0);
            if (!groups[i % 5].isEmpty())
                row.dispositionGroup = std::optional<QString>(groups[i % 5]);
            // The promise mark cycles on i % 9: kept at 0, broken at 1, and none otherwise.
            if (i % 9 < 2)
                row.ptpKept = std::optional<bool>(i % 9 == 0);
            c.insert(row);
        }
        transaction.commit();
    });
    f.temp.run([&](SqlConnection& c) {
        // The steps run in order and each fires the triggers differently. Soft deletes come first.
        // Hard deletes and mark flips follow. Rows are then moved a day later, some past the fifth
        // day, and reassigned to ben. Last, rows whose id is a multiple of 21 are restored,
        // undoing some earlier soft deletes.
        c.execute(QStringLiteral("UPDATE collection_activities SET deleted_at = 1 WHERE id % 7 = 0"));
        c.execute(QStringLiteral("DELETE FROM collection_activities WHERE id % 11 = 0"));
        c.execute(QStringLiteral("UPDATE collection_activities SET ptp_kept = (id % 2) WHERE id % 5 = 0"));
        c.execute(
            QStringLiteral("UPDATE collection_activities SET occurred_at = occurred_at + 86400 WHERE id % 13 = 0"));
        c.execute(QStringLiteral(
            "UPDATE collection_activities SET agent_uuid = 'ben', agent_name = 'ben name' WHERE id % 17 = 0"));
        c.execute(QStringLiteral("UPDATE collection_activities SET deleted_at = NULL WHERE id % 21 = 0"));
    });

    // The ranges check whole days read from the table, partial days at both ends, a span within
    // one day, and a range wide enough to hold all rows, including the moved ones.
    const std::pair<QDateTime, QDateTime> ranges[] = {
        {start, QDateTime(QDate(2026, 3, 14), QTime(23, 59, 59))},               // whole local days
        {start.addSecs(13 * 3600 + 1800), start.addSecs(3 * 86400 + 8 * 3600)},  // parts of days at both ends
        {start.addSecs(3600), start.addSecs(5 * 3600)},                          // within one day
        {start.addDays(-30), start.addDays(30)},                                 // everything
    };
    for (const auto& [from, to] : ranges) {
        const auto [summary, agentRows] = plainRecount(f.temp, from, to);
        QCOMPARE(await(f.reports.reportSummary(from, to, f.viewer)), summary);
        QStringList reported = agentTexts(await(f.reports.agentReport(from, to, f.viewer)));
        // Sorted because plainRecount returns its texts sorted, not in report order.
        reported.sort();
        QCOMPARE(reported, agentRows);
    }

    // The table kept up by the triggers must match one rebuilt from scratch, line by line.
    const QStringList kept = dayTable(f.temp);
    f.temp.run([](SqlConnection& c) { ActivityDayFigures::rebuild(c); });
    QCOMPARE(kept, dayTable(f.temp));
}

void TestCollectionsReports::roundingHalfAwayFromZero_data()
{
    // commission is the expected result of report_math::commissionCents at ratePct percent; fee is
    // the expected result of collectionFeeCents at rateBps basis points (500 bps is 5 %).
    QTest::addColumn<qint64>("cents");
    QTest::addColumn<double>("ratePct");
    QTest::addColumn<qint64>("commission");
    QTest::addColumn<qint64>("rateBps");
    QTest::addColumn<qint64>("fee");
    // 1010 × 5 % = 50.5, which rounds up to 51; 1010 × 500 / 10000 gives the same 50.5 for the
    // fee.
    QTest::newRow("5 % of 1010 is 50.5") << qint64(1010) << 5.0 << qint64(51) << qint64(500) << qint64(51);
    QTest::newRow("a refund rounds away from zero too")
        << qint64(-1010) << 5.0 << qint64(-51) << qint64(500) << qint64(-51);
    QTest::newRow("just under a half") << qint64(1009) << 5.0 << qint64(50) << qint64(500) << qint64(50);
    // 3 × 15 % = 0.45, which rounds to 0.
    QTest::newRow("0.45 goes down") << qint64(3) << 15.0 << qint64(0) << qint64(1500) << qint64(0);
    // 0.1 and 0.7 are not exact in binary; read as typed they give exact halves.
    QTest::newRow("0.1 % of 500") << qint64(500) << 0.1 << qint64(1) << qint64(10) << qint64(1);
    QTest::newRow("0.7 % of 50") << qint64(50) << 0.7 << qint64(0) << qint64(70) << qint64(0);
    QTest::newRow("0.7 % of 500") << qint64(500) << 0.7 << qint64(4) << qint64(70) << qint64(4);
    // The percentage keeps its fraction: 12.345 % gives 123450. Basis points are whole, so 1234
    // bps gives 1000000 × 1234 / 10000 = 123400.
    QTest::newRow("12.345 % of 1000000") << qint64(1000000) << 12.345 << qint64(123450) << qint64(1234)
                                         << qint64(123400);
    // Worked values: 9e17 × 5 % = 4.5e16, and 9e17 × 5 / 10000 = 4.5e14.
    QTest::newRow("large amount") << qint64(900000000000000000) << 5.0 << qint64(45000000000000000) << qint64(5)
                                  << qint64(450000000000000);
    QTest::newRow("zero") << qint64(0) << 5.0 << qint64(0) << qint64(1500) << qint64(0);
}

void TestCollectionsReports::roundingHalfAwayFromZero()
{
    QFETCH(qint64, cents);
    QFETCH(double, ratePct);
    QFETCH(qint64, commission);
    QFETCH(qint64, rateBps);
    QFETCH(qint64, fee);
    // Both functions are free functions and are checked without a database.
    QCOMPARE(report_math::commissionCents(cents, ratePct), commission);
    QCOMPARE(report_math::collectionFeeCents(cents, rateBps), fee);
}

// Runs every slot without a GUI application; the .moc include after it is needed because the
// Q_OBJECT class is defined in this .cpp.
QTEST_GUILESS_MAIN(TestCollectionsReports)
#include "tst_collections_reports.moc"
