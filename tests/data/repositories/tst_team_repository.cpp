/*
 * Tests the team repository: clocking in and out, manual time cards, worked-hour totals, the staff
 * list, filing and reviewing leave, and who may do each of these. Every test builds a fresh
 * Fixture that holds a temporary database, a repository whose clock reads the fixture's `now`, and
 * two stored users, an agent and a supervisor. Tests call the repository's future-returning
 * methods and block on each with `await`. Some tests write rows straight into the tables to create
 * states the repository itself would refuse to make. Refusals are checked through their typed
 * exceptions and messages, and by showing that cards, leave requests and the audit trail match a
 * snapshot taken before the refused call.
 */
#include "core/platform/uuid.h"
#include "data/repositories/actor_permissions.h"
#include "data/repositories/team_repository.h"
#include "support/audit_log_reader.h"
#include "support/await_future.h"
#include "support/temp_database.h"
#include "support/user_rows.h"
#include "tables/roles_table.h"

#include <QTest>

#include <functional>

using namespace virav;
using virav::test::await;

namespace {

// A fixed moment at 18:30 that the repository's clock returns unless a test moves `f.now`, so
// stored clock-in, clock-out and review times can be compared exactly.
const QDateTime kNow(QDate(2026, 3, 2), QTime(18, 30, 0));

// Members are initialised in declaration order: `temp` must come before `repository` and the users
// because both use `temp.db()`, and `now` must come before the repository that reads it.
struct Fixture {
    test::TempDatabase temp;
    QDateTime now = kNow;
    // The lambda captures `this` and reads `now` on every call, so a test that assigns `f.now`
    // changes the time seen by every later repository operation but by none before it.
    TeamRepository repository{temp.db(), [this] { return now; }};
    // Both users are stored when the fixture is built; later expectations (the staff list, the
    // "already approved by super" message) rely on their shown names being agent and super.
    User agent = test::storeUser(temp.db(), {.username = QStringLiteral("agent"), .role = AppRole::Agent});
    User supervisor = test::storeUser(temp.db(), {.username = QStringLiteral("super"), .role = AppRole::Supervisor});

    // Counts rows with raw SQL rather than through the repository, so the check also sees rows the
    // repository would not list. COUNT(*) always yields one row, which is why the result is
    // dereferenced without a check.
    qint64 cardCount()
    {
        return temp.run([](SqlConnection& c) {
            return *c.selectFirst(QStringLiteral("SELECT COUNT(*) AS n FROM time_cards"))->integer(u"n");
        });
    }
    // Same raw count as `cardCount`, for leave requests; used to prove that refused leave calls
    // inserted nothing.
    qint64 leaveCount()
    {
        return temp.run([](SqlConnection& c) {
            return *c.selectFirst(QStringLiteral("SELECT COUNT(*) AS n FROM leave_requests"))->integer(u"n");
        });
    }
    // A card written straight into the table, as a pull or an older version could have left it.
    void storeCard(const User& user, const QDateTime& in, const std::optional<QDateTime>& out)
    {
        // Skips the repository's own checks, so a test can store several open cards for one user,
        // or a card whose clock-out comes before its clock-in. The user's uuid and both times are
        // captured by value.
        temp.run([uuid = user.uuid, in, out](SqlConnection& c) {
            auto row = TimeCardsCompanion::insert(platform::newUuid(), uuid, in);
            // The companion insert takes only the clock-in, so a closed card gets its clock-out
            // set on the row before it is written.
            row.clockOut = out;
            c.insert(row);
        });
    }
    // Builds a manual card on kNow's day, between the two given times, with no note; e.g. 9:00 and
    // 17:00 give an eight-hour card on the same date as kNow.
    ManualTimeCard manual(const User& user, const QTime& in, const QTime& out)
    {
        return {user.uuid, QDateTime(kNow.date(), in), QDateTime(kNow.date(), out), std::nullopt};
    }
    // `std::nullopt` lists every user's requests; `cardsAndLeaveListedNewestFirst` shows that
    // passing a uuid narrows the list to that user. Each call runs a fresh query, so it reflects
    // writes made since the last call.
    std::vector<LeaveRequest> leave() { return await(repository.leaveRequests(std::nullopt)); }
    // A supervisor whose active custom role grants the Media Library only, in place of the
    // supervisor's sections: the team pages among them.
    User customSupervisor()
    {
        // Stored with the Supervisor role, then given a custom role below;
        // `refusedCallsWriteNothing` expects this user to be refused every manager action.
        User user = test::storeUser(temp.db(), {.username = QStringLiteral("librarian"), .role = AppRole::Supervisor});
        temp.run([&user](SqlConnection& c) {
            auto role = RolesCompanion::insert(QStringLiteral("role-librarian"), QStringLiteral("Librarian"));
            // The role's permissions are stored as a JSON array string, here holding a single
            // section.
            role.permissions = QStringLiteral(R"(["media"])");
            c.insert(role);
            // Points only this user's row at the new role, matching on its uuid through a bound
            // parameter.
            c.update(UsersCompanion{.roleUuid = std::optional<QString>(QStringLiteral("role-librarian"))},
                     QStringLiteral("uuid = ?"), {user.uuid});
        });
        return user;
    }
};

}  // namespace

// Lets ClockAction be used as a QTest data column and be compared with QCOMPARE.
Q_DECLARE_METATYPE(ClockAction)

class TestTeamRepository : public QObject {
    Q_OBJECT

private slots:
    void clockInTwiceOpensOneCard();
    void aClockActionActsOnlyWhereItApplies_data();
    void aClockActionActsOnlyWhereItApplies();
    void clockOutClosesOnlyTheNewestOpenCard();
    void workedHoursAddsClosedCardsOnly();
    void manualCardIsStoredClosedAndMarked();
    void endBeforeStartIsRefused();
    void leaveDaysCompareAsDays_data();
    void leaveDaysCompareAsDays();
    void staffListsLiveUsersByName();
    void cardsAndLeaveListedNewestFirst();
    void aDecidedRequestIsNotReviewedAgain_data();
    void aDecidedRequestIsNotReviewedAgain();
    void refusedCallsWriteNothing_data();
    void refusedCallsWriteNothing();
    void managersMayFileLeaveForOthers();
    void manualCardsAndReviewsAreAudited_data();
    void manualCardsAndReviewsAreAudited();
};

// Two clock-ins for the same user must open exactly one card, and the second must be refused with
// a ClockStateError naming the In action.
void TestTeamRepository::clockInTwiceOpensOneCard()
{
    Fixture f;
    const Actor self = test::actorOf(f.agent);
    // Both presses are queued before either runs: the second sees the card the first opened.
    QFuture<void> first = f.repository.clockIn(f.agent.uuid, self);
    QFuture<void> second = f.repository.clockIn(f.agent.uuid, self);
    // The first press completes normally, and only the second is expected to throw.
    await(first);
    try {
        await(second);
        QFAIL("the second clock-in was not refused");
    } catch (const ClockStateError& refusal) {
        QCOMPARE(refusal.refused(), ClockAction::In);
        QCOMPARE(QString::fromUtf8(refusal.what()), QStringLiteral("You are already clocked in."));
    }
    // Only one row exists, so the refused press left no second, partly written card behind.
    QCOMPARE(f.cardCount(), qint64(1));
    const std::optional<TimeCard> open = await(f.repository.openCard(f.agent.uuid));
    QVERIFY(open.has_value());
    QCOMPARE(open->clockIn, kNow);
    QCOMPARE(open->clockOut, std::optional<QDateTime>());
    // A card opened by the user's own clock-in is marked as self-entered, with the user as its
    // creator.
    QCOMPARE(open->source, QStringLiteral("self"));
    QCOMPARE(open->createdBy, std::optional<QString>(f.agent.uuid));
}

// Each row gives an intended action, the card the agent already has, the refusal text (empty when
// the action should succeed), the number of card rows afterwards and whether a card is still open.
void TestTeamRepository::aClockActionActsOnlyWhereItApplies_data()
{
    QTest::addColumn<ClockAction>("intent");
    QTest::addColumn<QString>("state");  // none, open, closed (only a closed card)
    QTest::addColumn<QString>("refusal");
    QTest::addColumn<qint64>("cardsAfter");
    QTest::addColumn<bool>("openAfter");

    QTest::newRow("clock in, nothing open") << ClockAction::In << "none" << QString() << qint64(1) << true;
    QTest::newRow("clock in, a card open") << ClockAction::In << "open"
                                           << "You are already clocked in." << qint64(1) << true;
    // A closed card does not block a clock-in, so a second row is added and the count goes from 1
    // to 2.
    QTest::newRow("clock in after a closed card") << ClockAction::In << "closed" << QString() << qint64(2) << true;
    QTest::newRow("clock out, a card open") << ClockAction::Out << "open" << QString() << qint64(1) << false;
    QTest::newRow("clock out, nothing open") << ClockAction::Out << "none"
                                             << "You are not clocked in." << qint64(0) << false;
    // Only an open card can be closed, so a closed card alone still leads to a refusal and the
    // count stays at 1.
    QTest::newRow("clock out after a closed card") << ClockAction::Out << "closed"
                                                   << "You are not clocked in." << qint64(1) << false;
}

void TestTeamRepository::aClockActionActsOnlyWhereItApplies()
{
    QFETCH(ClockAction, intent);
    QFETCH(QString, state);
    QFETCH(QString, refusal);
    QFETCH(qint64, cardsAfter);
    QFETCH(bool, openAfter);
    Fixture f;
    // The existing card starts an hour before kNow, at 17:30; the closed variant ends ten minutes
    // later, at 17:40.
    const QDateTime earlier = kNow.addSecs(-3600);
    if (state == QLatin1String("open"))
        f.storeCard(f.agent, earlier, std::nullopt);
    else if (state == QLatin1String("closed"))
        f.storeCard(f.agent, earlier, earlier.addSecs(600));
    // Snapshot taken before the action, so a refusal can be shown to have changed no row at all.
    const auto before = await(f.repository.timeCards(std::nullopt));

    try {
        // `clock` chooses between clocking in and clocking out by `intent`, and uses the same
        // refusals as the single-purpose calls.
        await(f.repository.clock(f.agent.uuid, intent, test::actorOf(f.agent)));
        QVERIFY2(refusal.isEmpty(), "the action was not refused");
    } catch (const ClockStateError& error) {
        QCOMPARE(QString::fromUtf8(error.what()), refusal);
        QCOMPARE(error.refused(), intent);
        // A refused action writes nothing.
        QCOMPARE(await(f.repository.timeCards(std::nullopt)), before);
    }
    QCOMPARE(f.cardCount(), cardsAfter);
    const std::optional<TimeCard> open = await(f.repository.openCard(f.agent.uuid));
    QCOMPARE(open.has_value(), openAfter);
    // A successful clock-in opens a card stamped with the repository's clock, which is kNow.
    if (refusal.isEmpty() && intent == ClockAction::In)
        QCOMPARE(open->clockIn, kNow);
    if (refusal.isEmpty() && intent == ClockAction::Out)
        QCOMPARE(await(f.repository.timeCards(std::nullopt)).front().clockOut, std::optional<QDateTime>(kNow));
}

// The agent has two open cards (two days and one day ago) and the supervisor has one; each
// clock-out must close only the agent's newest open card.
void TestTeamRepository::clockOutClosesOnlyTheNewestOpenCard()
{
    Fixture f;
    const QDateTime older = kNow.addDays(-2);
    const QDateTime newer = kNow.addDays(-1);
    f.storeCard(f.agent, older, std::nullopt);
    f.storeCard(f.agent, newer, std::nullopt);
    f.storeCard(f.supervisor, newer, std::nullopt);

    // A clock-in is refused while any card is open, even when several are already open.
    QVERIFY_THROWS_EXCEPTION(ClockStateError,
                             await(f.repository.clockIn(f.agent.uuid, test::actorOf(f.agent))));  // already open
    QCOMPARE(f.cardCount(), qint64(3));
    // First clock-out: it closes the card opened one day ago and leaves the older one and the
    // supervisor's card open.
    await(f.repository.clockOut(f.agent.uuid, test::actorOf(f.agent)));
    const auto cards = await(f.repository.timeCards(f.agent.uuid));
    QCOMPARE(cards.size(), size_t(2));
    // Cards are listed by clock-in, newest first, so index 0 is the card opened one day ago.
    QCOMPARE(cards[0].clockIn, newer);
    QCOMPARE(cards[0].clockOut, std::optional<QDateTime>(kNow));
    QCOMPARE(cards[1].clockOut, std::optional<QDateTime>());
    // With the newer card closed, openCard now reports the older one, which is still open.
    QCOMPARE(await(f.repository.openCard(f.agent.uuid))->clockIn, older);
    QVERIFY(!await(f.repository.openCard(f.supervisor.uuid))->clockOut.has_value());

    // The second clock-out closes the older card; a third has nothing left to close and is
    // refused.
    await(f.repository.clockOut(f.agent.uuid, test::actorOf(f.agent)));
    QVERIFY_THROWS_EXCEPTION(ClockStateError,
                             await(f.repository.clockOut(f.agent.uuid, test::actorOf(f.agent))));  // none open
    QVERIFY(!await(f.repository.openCard(f.agent.uuid)).has_value());
    // Clocking out only updates rows, so the three stored cards are still the only rows.
    QCOMPARE(f.cardCount(), qint64(3));
}

// workedHours totals clock-out minus clock-in over closed cards only, one entry per user who has
// any closed card, with the user whose newest closed card is most recent listed first.
void TestTeamRepository::workedHoursAddsClosedCardsOnly()
{
    Fixture f;
    // This user has only an open card, so they must not appear in the totals at all.
    const User onlyOpen = test::storeUser(f.temp.db(), {.username = QStringLiteral("open")});
    f.storeCard(onlyOpen, kNow.addDays(-1), std::nullopt);
    const Actor boss = test::actorOf(f.supervisor);
    await(f.repository.addManualTimeCard(f.manual(f.agent, QTime(9, 0), QTime(17, 0)), boss));
    // An older card entered backwards (left by another version) lowers the sum by its hour.
    f.storeCard(f.agent, kNow.addDays(-3), kNow.addDays(-3).addSecs(-3600));
    // Worked totals: the agent has 8 h from the manual card minus 1 h from the backward card,
    // 25200 s = 7 × 3600. The supervisor has 95 min from this card; the open card below adds
    // nothing.
    f.storeCard(f.supervisor, kNow.addDays(-5), kNow.addDays(-5).addSecs(95 * 60));
    f.storeCard(f.supervisor, kNow.addDays(-6), std::nullopt);

    const std::vector<WorkedTime> expected{{f.agent.uuid, 7 * 3600}, {f.supervisor.uuid, 95 * 60}};
    // The agent's manual card is on kNow's day and the supervisor's newest closed card is five
    // days back, so the agent comes first.
    QCOMPARE(await(f.repository.workedHours()), expected);

    // A newer closed card of the supervisor moves them to the front.
    f.storeCard(f.supervisor, kNow.addDays(1), kNow.addDays(1).addSecs(60));
    // The one-minute card adds 60 s, giving 95 + 1 = 96 min, and being a day ahead it is now the
    // newest closed card, so the supervisor moves first.
    const std::vector<WorkedTime> reordered{{f.supervisor.uuid, 96 * 60}, {f.agent.uuid, 7 * 3600}};
    QCOMPARE(await(f.repository.workedHours()), reordered);
}

// A manual card is stored already closed, marked manual, with its note and with the entering
// manager as its creator.
void TestTeamRepository::manualCardIsStoredClosedAndMarked()
{
    Fixture f;
    // Eight hours back from kNow (18:30) gives 10:30 on the same day, which is the clock-in
    // checked below.
    await(f.repository.addManualTimeCard({f.agent.uuid, kNow.addSecs(-8 * 3600), kNow, QStringLiteral("Field day")},
                                         test::actorOf(f.supervisor)));
    const auto cards = await(f.repository.timeCards(std::nullopt));
    QCOMPARE(cards.size(), size_t(1));
    QCOMPARE(cards[0].userUuid, f.agent.uuid);
    QCOMPARE(cards[0].clockIn, QDateTime(kNow.date(), QTime(10, 30)));
    QCOMPARE(cards[0].clockOut, std::optional<QDateTime>(kNow));
    QCOMPARE(cards[0].source, QStringLiteral("manual"));
    QCOMPARE(cards[0].note, std::optional<QString>(QStringLiteral("Field day")));
    QCOMPARE(cards[0].createdBy, std::optional<QString>(f.supervisor.uuid));
    // Because the card is closed, it does not count as an open card for the agent.
    QVERIFY(!await(f.repository.openCard(f.agent.uuid)).has_value());
}

// Both a manual card and a leave request must be refused when their end comes before their start,
// while a zero-length period is accepted.
void TestTeamRepository::endBeforeStartIsRefused()
{
    Fixture f;
    const Actor boss = test::actorOf(f.supervisor);
    // The end is one second before the start (17:00 against 16:59:59), which is enough for a
    // refusal.
    QVERIFY_THROWS_EXCEPTION(InvalidTimeRangeError, await(f.repository.addManualTimeCard(
                                                        f.manual(f.agent, QTime(17, 0), QTime(16, 59, 59)), boss)));
    const QDateTime day(QDate(2026, 3, 12), QTime(0, 0));
    // A leave request that ends two days before it starts is refused in the same way.
    QVERIFY_THROWS_EXCEPTION(InvalidTimeRangeError, await(f.repository.fileLeave({f.agent.uuid, QStringLiteral("sick"),
                                                                                  day, day.addDays(-2), std::nullopt},
                                                                                 test::actorOf(f.agent))));
    // Neither refused call wrote a row.
    QCOMPARE(f.cardCount(), qint64(0));
    QCOMPARE(f.leaveCount(), qint64(0));

    // An empty period is a period.
    await(f.repository.addManualTimeCard(f.manual(f.agent, QTime(9, 0), QTime(9, 0)), boss));
    await(
        f.repository.fileLeave({f.agent.uuid, QStringLiteral("sick"), day, day, std::nullopt}, test::actorOf(f.agent)));
    QCOMPARE(f.cardCount(), qint64(1));
    QCOMPARE(f.leaveCount(), qint64(1));
}

// Leave ends are compared by calendar day, not by instant: any end on the start's day or later is
// accepted, and only an end on an earlier day is refused.
void TestTeamRepository::leaveDaysCompareAsDays_data()
{
    QTest::addColumn<QDateTime>("start");
    QTest::addColumn<QDateTime>("end");
    QTest::addColumn<bool>("filed");
    const QDate day(2026, 3, 10);
    QTest::newRow("the same moment") << QDateTime(day, QTime(14, 23)) << QDateTime(day, QTime(14, 23)) << true;
    // "From" kept at the time the dialog opened, "To" picked for the same day: one day of leave.
    QTest::newRow("today, the end at midnight") << QDateTime(day, QTime(14, 23)) << QDateTime(day, QTime(0, 0)) << true;
    // The end is one second before the start but on the same day, so the request is still
    // accepted.
    QTest::newRow("one day, the end a second before the start")
        << QDateTime(day, QTime(23, 59, 59)) << QDateTime(day, QTime(23, 59, 58)) << true;
    // Only one minute apart, but they fall on two calendar days, and the request is accepted as
    // given.
    QTest::newRow("two days") << QDateTime(day, QTime(23, 59)) << QDateTime(day.addDays(1), QTime(0, 0)) << true;
    QTest::newRow("the end on the day before")
        << QDateTime(day, QTime(0, 0)) << QDateTime(day.addDays(-1), QTime(23, 59, 59)) << false;
}

void TestTeamRepository::leaveDaysCompareAsDays()
{
    QFETCH(QDateTime, start);
    QFETCH(QDateTime, end);
    QFETCH(bool, filed);
    Fixture f;
    const NewLeave leave{f.agent.uuid, QStringLiteral("vacation"), start, end, std::nullopt};
    // Accepted rows must store both ends unchanged, with no rounding to whole days.
    if (filed) {
        await(f.repository.fileLeave(leave, test::actorOf(f.agent)));
        QCOMPARE(f.leave().size(), size_t(1));
        // The two ends are stored as given.
        QCOMPARE(f.leave().front().startDate, start);
        QCOMPARE(f.leave().front().endDate, end);
    } else {
        // A refused request must leave the table empty.
        QVERIFY_THROWS_EXCEPTION(InvalidTimeRangeError, await(f.repository.fileLeave(leave, test::actorOf(f.agent))));
        QCOMPARE(f.leaveCount(), qint64(0));
    }
}

// The staff list leaves out deleted users but keeps inactive ones, and sorts by name
// case-sensitively.
void TestTeamRepository::staffListsLiveUsersByName()
{
    Fixture f;
    test::storeUser(f.temp.db(), {.username = QStringLiteral("user1"), .name = QStringLiteral("adam")});
    test::storeUser(f.temp.db(),
                    {.username = QStringLiteral("user2"), .name = QStringLiteral("Zed"), .isActive = false});
    test::storeUser(f.temp.db(),
                    {.username = QStringLiteral("user3"), .name = QStringLiteral("Bea"), .deletedAt = kNow});
    QStringList names;
    for (const User& user : await(f.repository.staff()))
        names << user.name;
    // Zed appears although inactive, and Bea is missing because deleted. The order is
    // case-sensitive: 'Z' (0x5A) sorts before 'a' (0x61), so Zed comes before adam, agent and
    // super.
    QCOMPARE(names, (QStringList{QStringLiteral("Zed"), QStringLiteral("adam"), QStringLiteral("agent"),
                                 QStringLiteral("super")}));
}

// Time cards and leave requests are both listed newest first, whatever order they were written in.
void TestTeamRepository::cardsAndLeaveListedNewestFirst()
{
    Fixture f;
    f.storeCard(f.agent, kNow.addDays(-2), kNow.addDays(-2).addSecs(60));
    f.storeCard(f.supervisor, kNow.addDays(-1), std::nullopt);
    f.storeCard(f.agent, kNow.addDays(-3), kNow.addDays(-3).addSecs(60));
    QList<QDateTime> everyone;
    for (const TimeCard& card : await(f.repository.timeCards(std::nullopt)))
        everyone << card.clockIn;
    // The cards were stored at −2, −1 and −3 days and are read back at −1, −2, −3, across both
    // users.
    QCOMPARE(everyone, (QList<QDateTime>{kNow.addDays(-1), kNow.addDays(-2), kNow.addDays(-3)}));
    QCOMPARE(await(f.repository.timeCards(f.agent.uuid)).size(), size_t(2));

    const QDateTime day(QDate(2026, 4, 1), QTime(0, 0));
    await(f.repository.fileLeave({f.agent.uuid, QStringLiteral("vacation"), day, day.addDays(2), std::nullopt},
                                 test::actorOf(f.agent)));
    // The clock moves forward one minute, so the second request is filed later; both start on the
    // same day, so only their filing order separates them.
    f.now = kNow.addSecs(60);
    await(f.repository.fileLeave({f.supervisor.uuid, QStringLiteral("sick"), day, day, QStringLiteral("Flu")},
                                 test::actorOf(f.supervisor)));
    const auto all = f.leave();
    QCOMPARE(all.size(), size_t(2));
    // The supervisor's request, filed last, is listed first.
    QCOMPARE(all[0].userUuid, f.supervisor.uuid);
    QCOMPARE(all[0].reason, std::optional<QString>(QStringLiteral("Flu")));
    // A newly filed request is pending, has no reviewer, and keeps its optional reason empty when
    // none was given.
    QCOMPARE(all[1].status, QStringLiteral("pending"));
    QCOMPARE(all[1].reason, std::optional<QString>());
    QCOMPARE(all[1].endDate, day.addDays(2));
    QCOMPARE(all[1].reviewedBy, std::optional<QString>());
    const auto own = await(f.repository.leaveRequests(f.agent.uuid));
    QCOMPARE(own.size(), size_t(1));
    QCOMPARE(own[0].type, QStringLiteral("vacation"));
}

void TestTeamRepository::aDecidedRequestIsNotReviewedAgain_data()
{
    QTest::addColumn<bool>("first");   // approves
    QTest::addColumn<bool>("second");  // approves
    QTest::addColumn<QString>("message");
    QTest::newRow("an approval rejected later")
        << true << false
        << QStringLiteral("This leave request was already approved by super and cannot be reviewed again.");
    QTest::newRow("a rejection approved later")
        << false << true
        << QStringLiteral("This leave request was already rejected by super and cannot be reviewed again.");
    // Repeating the same decision is refused just like reversing it.
    QTest::newRow("an approval approved again")
        << true << true
        << QStringLiteral("This leave request was already approved by super and cannot be reviewed again.");
}

// A decision stands: a second review, by another manager or the same, is refused with who decided
// and how, and leaves the request, its reviewer and the audit trail as the first review left them.
void TestTeamRepository::aDecidedRequestIsNotReviewedAgain()
{
    QFETCH(bool, first);
    QFETCH(bool, second);
    QFETCH(QString, message);
    Fixture f;
    const QDateTime day(QDate(2026, 4, 1), QTime(0, 0));
    await(f.repository.fileLeave({f.agent.uuid, QStringLiteral("other"), day, day, std::nullopt},
                                 test::actorOf(f.agent)));
    // The only request in the table, so its id is the one reviewed below.
    const qint64 id = f.leave().front().id;
    await(f.repository.reviewLeave(id, first, test::actorOf(f.supervisor)));
    const LeaveRequest decided = f.leave().front();
    QCOMPARE(decided.status, first ? QStringLiteral("approved") : QStringLiteral("rejected"));
    QCOMPARE(decided.reviewedBy, std::optional<QString>(f.supervisor.uuid));
    QCOMPARE(decided.reviewedAt, std::optional<QDateTime>(kNow));
    // Audit trail snapshot after the first review, so the refused reviews can be shown to add no
    // entry.
    const QStringList trail = test::auditTrail(f.temp.db());

    // An administrator is added to show that a second manager, and not only the first reviewer, is
    // refused.
    const User admin = test::storeUser(f.temp.db(), {.username = QStringLiteral("admin"), .role = AppRole::Admin});
    // The clock moves an hour ahead, so any rewrite of the review would show a reviewedAt
    // different from kNow.
    f.now = kNow.addSecs(3600);
    for (const User& reviewer : {admin, f.supervisor}) {
        try {
            await(f.repository.reviewLeave(id, second, test::actorOf(reviewer)));
            QFAIL("a decided request was reviewed again");
        } catch (const LeaveDecidedError& refusal) {
            QCOMPARE(QString::fromUtf8(refusal.what()), message);
        }
    }
    // The request, its status, reviewer and review time are exactly as the first review left them.
    QCOMPARE(f.leave().front(), decided);
    QCOMPARE(test::auditTrail(f.temp.db()), trail);

    // Reviewing an id that matches no request does not throw and changes nothing.
    await(f.repository.reviewLeave(id + 100, true, test::actorOf(admin)));  // gone: nothing
    QCOMPARE(f.leave().front(), decided);
}

using TeamCall = std::function<QFuture<void>(Fixture&, const Actor&)>;
// Registers the call type so that each data row can carry the repository call to try.
Q_DECLARE_METATYPE(TeamCall)

void TestTeamRepository::refusedCallsWriteNothing_data()
{
    QTest::addColumn<TeamCall>("call");
    QTest::addColumn<QString>("actor");  // agent, supervisor, custom supervisor, nobody, deleted
    QTest::addColumn<QString>("message");

    // Each call takes the fixture as an argument instead of capturing one, because every test row
    // builds its own Fixture in the test function.
    const TeamCall clockInAgent = [](Fixture& f, const Actor& a) { return f.repository.clockIn(f.agent.uuid, a); };
    const TeamCall clockOutAgent = [](Fixture& f, const Actor& a) { return f.repository.clockOut(f.agent.uuid, a); };
    const TeamCall manualForAgent = [](Fixture& f, const Actor& a) {
        return f.repository.addManualTimeCard(f.manual(f.agent, QTime(9, 0), QTime(17, 0)), a);
    };
    const TeamCall manualForSupervisor = [](Fixture& f, const Actor& a) {
        return f.repository.addManualTimeCard(f.manual(f.supervisor, QTime(9, 0), QTime(17, 0)), a);
    };
    // Reviews request id 1 with an approval; only the permission refusal is checked, whatever
    // request that id names.
    const TeamCall review = [](Fixture& f, const Actor& a) { return f.repository.reviewLeave(1, true, a); };
    const TeamCall leaveForSupervisor = [](Fixture& f, const Actor& a) {
        return f.repository.fileLeave({f.supervisor.uuid, QStringLiteral("sick"), kNow, kNow, std::nullopt}, a);
    };
    // Message endings shared by several rows; each expected message is a per-action prefix joined
    // to one of these.
    const QString self = QStringLiteral("is only for the signed-in user themself.");
    const QString manager =
        QStringLiteral("needs a manager (a super administrator, administrator, supervisor or manager) with access to ");

    // Clocking is for the signed-in user only, so even a supervisor cannot clock in for an agent.
    QTest::newRow("a manager clocks in for an agent") << clockInAgent << "supervisor"
                                                      << "Clocking in " + self;
    QTest::newRow("nobody clocks in") << clockInAgent << "nobody"
                                      << "Clocking in " + self;
    // A deleted account gets its own message rather than the self-only one, although it would be
    // clocking itself.
    QTest::newRow("a deleted account clocks in")
        << clockInAgent << "deleted" << QStringLiteral("Clocking in was refused: your account no longer exists.");
    QTest::newRow("a manager clocks out for an agent") << clockOutAgent << "supervisor"
                                                       << "Clocking out " + self;
    QTest::newRow("an agent enters a card for someone") << manualForSupervisor << "agent"
                                                        << "Entering a time card by hand " + manager + "Time Cards.";
    // A manual card needs a manager even when the card is the agent's own.
    QTest::newRow("an agent enters a card for themself") << manualForAgent << "agent"
                                                         << "Entering a time card by hand " + manager + "Time Cards.";
    QTest::newRow("nobody enters a card") << manualForAgent << "nobody"
                                          << "Entering a time card by hand " + manager + "Time Cards.";
    QTest::newRow("an agent reviews leave") << review << "agent"
                                            << "Reviewing leave " + manager + "Leave.";
    QTest::newRow("an agent files leave for someone") << leaveForSupervisor << "agent"
                                                      << "Filing leave for someone else " + manager + "Leave.";
    // A supervisor whose custom role leaves the team pages out holds none of their rights.
    QTest::newRow("a supervisor with a custom role enters a card")
        << manualForAgent << "custom supervisor"
        << "Entering a time card by hand " + manager + "Time Cards.";
    // The custom role keeps the Supervisor role but leaves out the Leave section, so reviewing is
    // refused.
    QTest::newRow("a supervisor with a custom role reviews leave") << review << "custom supervisor"
                                                                   << "Reviewing leave " + manager + "Leave.";
    QTest::newRow("a supervisor with a custom role files leave for someone")
        << TeamCall([](Fixture& f, const Actor& a) {
               return f.repository.fileLeave({f.agent.uuid, QStringLiteral("sick"), kNow, kNow, std::nullopt}, a);
           })
        << "custom supervisor"
        << "Filing leave for someone else " + manager + "Leave.";
}

// Every row must be refused with its exact PermissionDeniedError message and leave cards, leave
// requests and the audit trail unchanged.
void TestTeamRepository::refusedCallsWriteNothing()
{
    QFETCH(TeamCall, call);
    QFETCH(QString, actor);
    QFETCH(QString, message);
    Fixture f;
    const QDateTime day(QDate(2026, 4, 1), QTime(0, 0));
    // The state to protect: a pending request for each user and an open card for the agent, all
    // captured below before the refused call.
    await(
        f.repository.fileLeave({f.agent.uuid, QStringLiteral("sick"), day, day, std::nullopt}, test::actorOf(f.agent)));
    await(f.repository.fileLeave({f.supervisor.uuid, QStringLiteral("vacation"), day, day, std::nullopt},
                                 test::actorOf(f.supervisor)));
    f.storeCard(f.agent, kNow.addDays(-1), std::nullopt);
    const auto cardsBefore = await(f.repository.timeCards(std::nullopt));
    const auto leaveBefore = f.leave();
    const QStringList trailBefore = test::auditTrail(f.temp.db());
    // A deleted user with the SuperAdmin role, used for the deleted-account rows; the refusal it
    // gets is the deleted-account one, not a role-based one.
    const User gone = test::storeUser(
        f.temp.db(), {.username = QStringLiteral("gone"), .role = AppRole::SuperAdmin, .deletedAt = kNow});
    const User custom = f.customSupervisor();
    // Maps the row's actor name to an Actor; "nobody" gets a default-built Actor.
    const Actor acting = actor == QLatin1String("agent")               ? test::actorOf(f.agent)
                         : actor == QLatin1String("supervisor")        ? test::actorOf(f.supervisor)
                         : actor == QLatin1String("deleted")           ? test::actorOf(gone)
                         : actor == QLatin1String("custom supervisor") ? test::actorOf(custom)
                                                                       : Actor{};

    try {
        await(call(f, acting));
        QFAIL("the call was not refused");
    } catch (const PermissionDeniedError& error) {
        QCOMPARE(QString::fromUtf8(error.what()), message);
    }
    // All three comparisons use the snapshots taken before the call.
    QCOMPARE(await(f.repository.timeCards(std::nullopt)), cardsBefore);
    QCOMPARE(f.leave(), leaveBefore);
    QCOMPARE(test::auditTrail(f.temp.db()), trailBefore);
}

// Runs the audit check both for another person's card and request and for the manager's own.
void TestTeamRepository::manualCardsAndReviewsAreAudited_data()
{
    QTest::addColumn<bool>("own");  // the manager's own card and request
    QTest::newRow("another person's") << false;
    QTest::newRow("the manager's own") << true;
}

// Entering someone's hours and deciding their leave are a manager's word on a person's pay, their
// own included (an office whose only manager is its super administrator still records that
// person's time and leave): each is written to the audit trail under the manager, in the same
// transaction.
void TestTeamRepository::manualCardsAndReviewsAreAudited()
{
    QFETCH(bool, own);
    Fixture f;
    // `person` is either the agent or the supervisor, while the manager entering the card and
    // reviewing the leave is always the supervisor.
    const User& person = own ? f.supervisor : f.agent;
    const Actor boss = test::actorOf(f.supervisor);
    await(f.repository.addManualTimeCard(f.manual(person, QTime(9, 0), QTime(17, 0)), boss));
    const QDateTime day(QDate(2026, 4, 1), QTime(0, 0));
    // The person files their own leave, and the supervisor then approves it.
    await(f.repository.fileLeave({person.uuid, QStringLiteral("sick"), day, day.addDays(1), std::nullopt},
                                 test::actorOf(person)));
    // The only request in the table is the one just filed.
    await(f.repository.reviewLeave(f.leave().front().id, true, boss));

    const TimeCard card = await(f.repository.timeCards(person.uuid)).front();
    QCOMPARE(card.source, QStringLiteral("manual"));
    QCOMPARE(card.createdBy, std::optional<QString>(f.supervisor.uuid));
    const LeaveRequest request = f.leave().front();
    QCOMPARE(request.status, QStringLiteral("approved"));
    QCOMPARE(request.reviewedBy, std::optional<QString>(f.supervisor.uuid));
    // The audit entries identify the actor as uuid and name joined by '|'.
    const QString by = QStringList{f.supervisor.uuid, f.supervisor.name}.join(QLatin1Char('|'));
    // Exactly two entries, in order: the manual card, then the approval. Filing leave adds none.
    // Each entry holds action, entity type, entity uuid, actor and a message. Card times are shown
    // to the minute, leave as dates only, and the leave type is capitalised.
    QCOMPARE(test::auditTrail(f.temp.db()),
             (QStringList{QStringLiteral("time_card_manual|time_card|%1|%2|Time card entered by hand for %3: "
                                         "2026-03-02 09:00 to 2026-03-02 17:00.")
                              .arg(card.uuid, by, person.name),
                          QStringLiteral("leave_approve|leave_request|%1|%2|Approved Sick leave of %3: 2026-04-01 "
                                         "to 2026-04-02.")
                              .arg(request.uuid, by, person.name)}));
}

// A manager may file leave on someone else's behalf; the request belongs to the person named, not
// to the manager who filed it.
void TestTeamRepository::managersMayFileLeaveForOthers()
{
    Fixture f;
    await(f.repository.fileLeave({f.agent.uuid, QStringLiteral("unpaid"), kNow, kNow.addDays(1), std::nullopt},
                                 test::actorOf(f.supervisor)));
    QCOMPARE(f.leave().front().userUuid, f.agent.uuid);
}

// Runs the test class without a GUI application object.
QTEST_GUILESS_MAIN(TestTeamRepository)
#include "tst_team_repository.moc"
