/*
 * Tests how the calendar repository gathers dated events from follow-ups, promises to pay, field
 * visits, payment arrangements and approved leave within the span calendarSpan gives for a month.
 * The fixture seeds rows into a temporary database and reads them back as a super administrator
 * who may see everything. The tests check the span's edges, the fixed order of kinds, how deleted
 * or missing accounts show, local times across offset changes, batching of account lookups under
 * SQLite's variable limit, and which indexes an agent's reads use. Times are local, so TZ is
 * pinned before any test runs.
 */
#include "core/platform/uuid.h"
#include "data/repositories/calendar_repository.h"
#include "support/await_future.h"
#include "support/collections_rows.h"
#include "support/sql_statement_log.h"
#include "support/temp_database.h"
#include "support/user_rows.h"
#include "tables/field_visits_table.h"
#include "tables/leave_requests_table.h"
#include "tables/payment_arrangements_table.h"

#include <QScopeGuard>
#include <QTest>
#include <QTimeZone>

#include <sqlite3.h>

#include <vector>

using namespace virav;
using test::await;

namespace {

// Its value only marks a row as deleted; no test reads it back.
const QDateTime kDeleted(QDate(2026, 1, 2), QTime(8, 0));

// Local time under the TZ in force. Rows built without an hour land at 09:00, which is why
// undated-hour visits show 09:00 in the expected lines.
QDateTime at(int year, int month, int day, int hour = 9, int minute = 0, int second = 0)
{
    return QDateTime(QDate(year, month, day), QTime(hour, minute, second));
}

struct CalendarFixture {
    test::TempDatabase temp;
    CalendarRepository repository{temp.db()};
    // Reads show what their viewer may see: a super administrator sees everything.
    const Actor viewer = test::actorOf(test::storeUser(
        temp.db(), {.username = QStringLiteral("boss"), .role = AppRole::SuperAdmin, .uuid = QStringLiteral("boss")}));

    // Returns the uuid instead of the row id, because visits and arrangements refer to accounts by
    // uuid.
    QString account(const QString& name, const std::optional<QDateTime>& followUp,
                    const std::optional<QDateTime>& ptp = std::nullopt, std::optional<qint64> ptpCents = std::nullopt,
                    bool deleted = false)
    {
        auto row = test::accountRow(name);
        row.nextFollowUp = followUp;
        row.ptpDate = ptp;
        row.ptpAmountCents = ptpCents;
        if (deleted)
            row.deletedAt = std::optional<QDateTime>(kDeleted);
        test::insertRow(temp, row);
        return row.uuid.value();
    }
    void visit(const QString& accountUuid, const QDateTime& when, const std::optional<QString>& area)
    {
        auto row = FieldVisitsCompanion::insert(platform::newUuid(), accountUuid);
        row.scheduledDate = std::optional<QDateTime>(when);
        row.area = area;
        test::insertRow(temp, row);
    }
    void arrangement(const QString& accountUuid, const QDateTime& due, qint64 cents, bool deleted = false)
    {
        auto row = PaymentArrangementsCompanion::insert(platform::newUuid(), accountUuid);
        row.firstDueDate = std::optional<QDateTime>(due);
        row.amountCents = cents;
        if (deleted)
            row.deletedAt = std::optional<QDateTime>(kDeleted);
        test::insertRow(temp, row);
    }
    void leave(const QString& userUuid, const QString& type, const QDateTime& start, const QDateTime& end,
               const QString& status)
    {
        auto row = LeaveRequestsCompanion::insert(platform::newUuid(), userUuid, type, start, end);
        row.status = status;
        test::insertRow(temp, row);
    }
    // Reads exactly the span calendarSpan gives for that month, as the application would.
    std::vector<CalendarEvent> month(QDate month)
    {
        const DateWindow span = calendarSpan(month);
        return await(repository.events(span.start, span.end, viewer));
    }
};

// Packs one event per line so a whole month compares as one list. "account" only marks that an
// account uuid is present, and "-" stands for no uuid or no amount.
QStringList describe(const std::vector<CalendarEvent>& events)
{
    QStringList lines;
    for (const CalendarEvent& e : events) {
        lines << QStringLiteral("%1|%2|%3|%4|%5|%6")
                     .arg(e.type, e.date.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")), e.title, e.subtitle,
                          e.accountUuid ? QStringLiteral("account") : QStringLiteral("-"),
                          e.amountCents ? QString::number(*e.amountCents) : QStringLiteral("-"));
    }
    return lines;
}

}  // namespace

class TestCalendarRepository : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void januaryLoadsDecemberToFebruary();
    void eachKindInItsFixedOrder();
    void deletedRecordsAndMissingAccounts();
    void approvedLeaveOnItsStartDay();
    void localTimesFollowTheZoneAcrossItsChanges_data();
    void localTimesFollowTheZoneAcrossItsChanges();
    void accountsByUuidsIsSplitUnderTheVariableLimit();
    void anAgentsMonthSearchesTheirOwnDatedAccounts();
};

void TestCalendarRepository::initTestCase()
{
    // Pins local time so the at() stamps and the expected strings agree on any machine.
    qputenv("TZ", "Asia/Manila");
}

void TestCalendarRepository::januaryLoadsDecemberToFebruary()
{
    CalendarFixture f;
    // The four stamps sit on the span's edges. The last second before it and the first instant
    // after it fall outside; its first instant and its last second fall inside. So January shows
    // only First and Last.
    f.account("Before", at(2025, 11, 30, 23, 59, 59));
    f.account("First", at(2025, 12, 1, 0, 0, 0));
    f.account("Last", at(2026, 2, 28, 23, 59, 59));
    f.account("After", at(2026, 3, 1, 0, 0, 0));
    f.account("None", std::nullopt);
    QStringList titles;
    for (const CalendarEvent& e : f.month(QDate(2026, 1, 1)))
        titles << e.title;
    titles.sort();
    QCOMPARE(titles, (QStringList{"First", "Last"}));
}

void TestCalendarRepository::eachKindInItsFixedOrder()
{
    CalendarFixture f;
    test::insertRow(f.temp, test::userRow(QStringLiteral("u1"), QStringLiteral("Bea Santos"), QStringLiteral("agent")));
    f.leave("u1", "vacation", at(2026, 3, 2, 0), at(2026, 3, 4, 0), "approved");
    const QString both = f.account("Juan Dela Cruz", at(2026, 3, 10, 17, 30), at(2026, 3, 12, 0), 150000);
    f.arrangement(both, at(2026, 3, 20, 0), 0);
    f.visit(both, at(2026, 3, 11, 10), QStringLiteral("Quezon City"));
    f.visit(both, at(2026, 3, 11, 11), QStringLiteral(""));
    f.account("No amount", std::nullopt, at(2026, 3, 13, 0));
    // Events come grouped by kind in a fixed order, not by date: the leave dated earliest comes
    // last. Within the promise and visit groups, the earlier row comes first. A visit with an
    // empty area drops the "·" suffix. A promise without an amount shows "-", while an arrangement
    // of 0 still shows 0.
    QCOMPARE(describe(f.month(QDate(2026, 3, 1))),
             (QStringList{"followup|2026-03-10 17:30:00|Juan Dela Cruz|Follow-up|account|-",
                          "ptp|2026-03-12 00:00:00|Juan Dela Cruz|Promise to Pay|account|150000",
                          "ptp|2026-03-13 00:00:00|No amount|Promise to Pay|account|-",
                          "visit|2026-03-11 10:00:00|Juan Dela Cruz|Field visit \u00b7 Quezon City|account|-",
                          "visit|2026-03-11 11:00:00|Juan Dela Cruz|Field visit|account|-",
                          "arrangement|2026-03-20 00:00:00|Juan Dela Cruz|Arrangement due|account|0",
                          "leave|2026-03-02 00:00:00|Bea Santos|Leave \u00b7 Vacation|-|-"}));
}

void TestCalendarRepository::deletedRecordsAndMissingAccounts()
{
    CalendarFixture f;
    // A deleted account's own follow-up and promise are not shown, but a live visit on it still
    // is, under the account's name.
    const QString gone = f.account("Gone Account", at(2026, 3, 10), at(2026, 3, 11), 500, true);
    f.visit(gone, at(2026, 3, 12), std::nullopt);
    f.visit(QStringLiteral("no-such-account"), at(2026, 3, 13), std::nullopt);
    f.arrangement(gone, at(2026, 3, 14), 700, true);
    f.arrangement(QStringLiteral("no-such-account"), at(2026, 3, 15), 800);
    const auto events = f.month(QDate(2026, 3, 1));
    // A visit or arrangement whose account row does not exist still appears, titled "Account". The
    // deleted arrangement is left out.
    QCOMPARE(describe(events), (QStringList{"visit|2026-03-12 09:00:00|Gone Account|Field visit|account|-",
                                            "visit|2026-03-13 09:00:00|Account|Field visit|account|-",
                                            "arrangement|2026-03-15 09:00:00|Account|Arrangement due|account|800"}));
    // The missing account's uuid is kept on the event even though no row backs it.
    QCOMPARE(events[1].accountUuid, std::optional<QString>("no-such-account"));
}

void TestCalendarRepository::approvedLeaveOnItsStartDay()
{
    CalendarFixture f;
    test::insertRow(f.temp, test::userRow(QStringLiteral("u1"), QStringLiteral("Bea Santos"), QStringLiteral("agent")));
    // Only approved leave appears, and it is dated on its start day even when that day falls
    // before the span, as long as the leave reaches into it. The leave ending before the span is
    // left out.
    f.leave("u1", "sick", at(2026, 1, 28, 0), at(2026, 2, 3, 0), "approved");
    f.leave("u1", "vacation", at(2026, 2, 10, 0), at(2026, 2, 11, 0), "pending");
    f.leave("u1", "vacation", at(2026, 2, 12, 0), at(2026, 2, 13, 0), "rejected");
    // An unknown user shows as "Staff", and the unknown type keeps its raw spelling, while known
    // types are capitalised.
    f.leave("ghost", "sabbatical", at(2026, 4, 30, 0), at(2026, 5, 2, 0), "approved");
    f.leave("u1", "other", at(2026, 1, 1, 0), at(2026, 1, 31, 23, 59, 59), "approved");
    QCOMPARE(describe(f.month(QDate(2026, 3, 1))),
             (QStringList{"leave|2026-01-28 00:00:00|Bea Santos|Leave \u00b7 Sick|-|-",
                          "leave|2026-04-30 00:00:00|Staff|Leave \u00b7 sabbatical|-|-"}));
}

void TestCalendarRepository::localTimesFollowTheZoneAcrossItsChanges_data()
{
    QTest::addColumn<QByteArray>("zone");
    QTest::addColumn<QDate>("month");

    // Months whose span holds a change of the zone's offset, forwards and back.
    QTest::newRow("clocks forward") << QByteArray("America/New_York") << QDate(2026, 3, 1);
    QTest::newRow("clocks back") << QByteArray("Europe/London") << QDate(2026, 10, 1);
    QTest::newRow("southern zone, half an hour") << QByteArray("Australia/Lord_Howe") << QDate(2026, 4, 1);
    QTest::newRow("no change") << QByteArray("Asia/Manila") << QDate(2026, 3, 1);
}

void TestCalendarRepository::localTimesFollowTheZoneAcrossItsChanges()
{
    QFETCH(QByteArray, zone);
    QFETCH(QDate, month);
    const QTimeZone rules(zone);
    QVERIFY(rules.isValid());
    // The guard restores the pinned zone even when a failing QCOMPARE returns from the test early.
    qputenv("TZ", zone);
    const auto restore = qScopeGuard([] { qputenv("TZ", "Asia/Manila"); });
    CalendarFixture f;
    test::insertRow(f.temp, test::userRow(QStringLiteral("u1"), QStringLiteral("Bea Santos"), QStringLiteral("agent")));
    const DateWindow span = calendarSpan(month);
    // Every half hour for three hours either side of each change, the span's ends, and a leave
    // that began before the span.
    std::vector<qint64> stamps{span.start.toSecsSinceEpoch(), span.end.toSecsSinceEpoch()};
    for (const QTimeZone::OffsetData& change : rules.transitions(span.start, span.end)) {
        for (qint64 step = -6; step <= 6; ++step)
            stamps.push_back(change.atUtc.toSecsSinceEpoch() + step * 1800);
    }
    // Each zone other than the fixed one must really have a change inside the span, or the test
    // would prove nothing.
    QVERIFY(zone == "Asia/Manila" || stamps.size() > 2);
    for (size_t i = 0; i < stamps.size(); ++i)
        f.account(QString::number(i), QDateTime::fromSecsSinceEpoch(stamps[i], Qt::UTC));
    // Forty days before the span, so the leave starts outside it but still overlaps the span's
    // first two days.
    const qint64 leaveStart = span.start.toSecsSinceEpoch() - 40 * 86400;
    f.leave("u1", "sick", QDateTime::fromSecsSinceEpoch(leaveStart, Qt::UTC), span.start.addDays(2), "approved");

    const std::vector<CalendarEvent> events = f.month(month);
    // Every stamp, both ends included, plus the one leave event.
    QCOMPARE(events.size(), stamps.size() + 1);
    for (const CalendarEvent& event : events) {
        // The leave is dated on its start, so its expected instant is leaveStart.
        const qint64 stamp = event.type == CalendarEventType::kLeave ? leaveStart : stamps[size_t(event.title.toInt())];
        const QDateTime expected = QDateTime::fromSecsSinceEpoch(stamp, rules);
        // Checks the instant, then the local date, time and offset the zone's rules give for it,
        // so a wrong offset on either side of a change shows up.
        QCOMPARE(event.date.toSecsSinceEpoch(), stamp);
        QCOMPARE(event.date.date(), expected.date());
        QCOMPARE(event.date.time(), expected.time());
        QCOMPARE(event.date.offsetFromUtc(), expected.offsetFromUtc());
    }
}

void TestCalendarRepository::accountsByUuidsIsSplitUnderTheVariableLimit()
{
    CalendarFixture f;
    QSet<QString> uuids;
    for (int i = 0; i < 10; ++i)
        uuids.insert(f.account(QStringLiteral("Account %1").arg(i), std::nullopt, std::nullopt, std::nullopt, i == 3));
    uuids.insert(QStringLiteral("unknown"));
    for (const QString& uuid : uuids)
        f.visit(uuid, at(2026, 3, 12), std::nullopt);
    // Lowers SQLite's bound-parameter limit to 3 on the connection, so 11 uuids cannot fit one
    // statement and the lookup must run in batches.
    f.temp.run([](SqlConnection& c) { sqlite3_limit(c.handle(), SQLITE_LIMIT_VARIABLE_NUMBER, 3); });
    const auto accounts = await(f.repository.accountsByUuids(uuids, f.viewer));
    // 10 rows come back for 11 uuids: the deleted account is still returned, and only the unknown
    // uuid finds nothing.
    QCOMPARE(accounts.size(), 10);
    for (auto it = accounts.cbegin(); it != accounts.cend(); ++it)
        QCOMPARE(it.value().uuid, it.key());
    // An empty set of uuids gives an empty map.
    QVERIFY(await(f.repository.accountsByUuids({}, f.viewer)).isEmpty());
    // The visits' titles come through the same batches.
    int titled = 0;
    for (const CalendarEvent& e : f.month(QDate(2026, 3, 1)))
        titled += e.title.startsWith(QStringLiteral("Account ")) ? 1 : 0;
    // All 10 known accounts, deleted one included, title their visits. The unknown uuid's visit is
    // titled "Account", without the trailing space, so it does not count.
    QCOMPARE(titled, 10);
}

// An agent's months read their own accounts' follow-ups and promises from the index of each user's
// dated accounts, in proportion to their share of the portfolio, rather than every account of the
// span; the office's months keep the date's own index.
void TestCalendarRepository::anAgentsMonthSearchesTheirOwnDatedAccounts()
{
    CalendarFixture f;
    const Actor agent = test::actorOf(test::storeUser(
        f.temp.db(), {.username = QStringLiteral("agent"), .role = AppRole::Agent, .uuid = QStringLiteral("agent-1")}));
    for (const auto& [name, assignee] : {std::pair("Own", "agent-1"), std::pair("Colleague's", "agent-2")}) {
        auto row = test::accountRow(QString::fromLatin1(name));
        row.assignedTo = std::optional<QString>(QString::fromLatin1(assignee));
        row.nextFollowUp = std::optional<QDateTime>(at(2026, 3, 10));
        row.ptpDate = std::optional<QDateTime>(at(2026, 3, 11));
        test::insertRow(f.temp, row);
    }
    // Runs one month's read for a viewer while logging SQL. It collects the events as "type title"
    // into titles and returns the query plan of each account statement the read ran.
    const auto plansOf = [&f](const Actor& viewer, QStringList& titles) {
        const test::SqlStatementLog log(f.temp.db());
        const DateWindow span = calendarSpan(QDate(2026, 3, 1));
        for (const CalendarEvent& e : await(f.repository.events(span.start, span.end, viewer)))
            titles << e.type + QLatin1Char(' ') + e.title;
        QStringList plans;
        for (const QString& sql : log.statements()) {
            // Only the account statements are examined; the text is matched as written,
            // "+deleted_at" included.
            if (!sql.contains(QStringLiteral("FROM collection_accounts WHERE +deleted_at")))
                continue;
            plans << f.temp.run([&sql](SqlConnection& c) {
                QString plan;
                // Without statistics the plan does not depend on the values.
                const SqlParams values(size_t(sql.count(QLatin1Char('?'))), SqlValue(qint64(0)));
                c.forEachRow(QStringLiteral("EXPLAIN QUERY PLAN ") + sql, values,
                             [&plan](const ResultRow& row) { plan += row.text(u"detail").value_or(QString()); });
                return plan;
            });
        }
        return plans;
    };

    QStringList titles;
    const QStringList agentPlans = plansOf(agent, titles);
    // The agent sees only their own account's follow-up and promise.
    QCOMPARE(titles, (QStringList{"followup Own", "ptp Own"}));
    // Two account statements ran, one per date column, and each searched by assignee and date
    // range.
    QCOMPARE(agentPlans.size(), 2);
    QVERIFY2(agentPlans[0].contains(QStringLiteral(
                 "USING COVERING INDEX idx_collection_accounts_follow_up_assignee (assigned_to=? AND next_follow_up>? "
                 "AND next_follow_up<?)")),
             qPrintable(agentPlans[0]));
    QVERIFY2(agentPlans[1].contains(QStringLiteral("USING COVERING INDEX idx_collection_accounts_ptp_assignee "
                                                   "(assigned_to=? AND ptp_date>? AND ptp_date<?)")),
             qPrintable(agentPlans[1]));

    titles.clear();
    const QStringList officePlans = plansOf(f.viewer, titles);
    // The office viewer sees both accounts' two events, and the same two statements use the
    // date-only indexes instead.
    QCOMPARE(titles.size(), 4);
    QCOMPARE(officePlans.size(), 2);
    QVERIFY2(officePlans[0].contains(QStringLiteral("USING COVERING INDEX idx_collection_accounts_follow_up_dated")),
             qPrintable(officePlans[0]));
    QVERIFY2(officePlans[1].contains(QStringLiteral("USING COVERING INDEX idx_collection_accounts_ptp_dated")),
             qPrintable(officePlans[1]));
}

QTEST_GUILESS_MAIN(TestCalendarRepository)
#include "tst_calendar_repository.moc"
