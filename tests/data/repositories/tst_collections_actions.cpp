/*
 * Exercises CollectionsActions, the operations that record work on a collection account (logging
 * activities, consent and do-not-contact flags, status, assignment, promise-to-pay results,
 * tracker fields, skiptraces, field visits and endorsements), against a temporary database with a
 * fixed clock. Each test seeds an account through the Fixture, runs one operation through its
 * future and compares the stored row with the caller's copy plus only the changes it expects, so
 * any extra column written fails the comparison. A seeded account's attempts count is backed by as
 * many earlier call rows, because the actions take attempts from calls on record; activities()
 * filters those seed calls out again. The failure tables run every writing operation through
 * runOperation and compare a Snapshot of all writable tables before and after, showing that a
 * failed operation leaves nothing behind.
 */
#include "data/database/column_stamps.h"
#include "data/repositories/collections_actions.h"
#include "support/audit_log_reader.h"
#include "support/await_future.h"
#include "support/collections_rows.h"
#include "support/temp_database.h"
#include "support/user_rows.h"
#include "tables/collection_accounts_table.h"
#include "tables/collection_activities_table.h"
#include "tables/field_visits_table.h"
#include "tables/skiptrace_logs_table.h"

#include <QTest>

#include <algorithm>
#include <limits>

using namespace virav;
using test::await;

// QTest data columns and QFETCH need these optional types registered as metatypes.
Q_DECLARE_METATYPE(std::optional<QString>)
Q_DECLARE_METATYPE(std::optional<qint64>)
Q_DECLARE_METATYPE(std::optional<QDateTime>)
Q_DECLARE_METATYPE(std::optional<bool>)

namespace {

// The only time the actions' clock returns; each write is expected to stamp this value.
const QDateTime kNow(QDate(2026, 3, 15), QTime(10, 0, 0));
// The time seeded rows claim as their last update, earlier than kNow, so any write shows as
// updatedAt moving to kNow.
const QDateTime kLoaded(QDate(2026, 3, 1), QTime(8, 0, 0));
// Promise date already on the seeded account, which a call without promise values must keep.
const QDateTime kOldPromise(QDate(2026, 3, 5), QTime(0, 0, 0));
// Follow-up already on the seeded account, kept when an activity brings no disposition.
const QDateTime kOldFollowUp(QDate(2026, 3, 10), QTime(9, 0, 0));
// Promise date that inputs pass in, distinct from the seeded one so a change is visible.
const QDateTime kPromise(QDate(2026, 3, 20), QTime(0, 0, 0));
// Follow-up date that inputs pass in, also used as a visit's scheduled date.
const QDateTime kFollowUp(QDate(2026, 3, 18), QTime(9, 30, 0));
// Status date seeded for the tracker tests, kept or replaced depending on the status field.
const QDateTime kOldStatusDate(QDate(2026, 2, 1), QTime(12, 0, 0));
// Tracker field date and a later visit's scheduled date.
const QDateTime kFieldDate(QDate(2026, 4, 2), QTime(0, 0, 0));
// Customer name on every seeded account; audit details and remarks quote it.
const QString kName = QStringLiteral("Juan dela Cruz");
// Remark that marks the seed calls, so activities() can drop them and leave only what a test
// wrote.
const QString kEarlierCall = QStringLiteral("an earlier call");
// The acting user; the stored actor the Fixture creates carries this same uuid and name.
const Actor kActor{QStringLiteral("actor-uuid"), QStringLiteral("Ana Actor")};

// Builds an input of the given type with direction "out" and an optional disposition; every other
// field keeps its default.
ActivityInput activity(const QString& type, std::optional<QString> disposition = std::nullopt)
{
    ActivityInput input;
    input.type = type;
    input.direction = QStringLiteral("out");
    input.disposition = std::move(disposition);
    return input;
}

// Renders an expected audit line as action, entity type, entity uuid, actor uuid, actor name and
// details joined by "|", with "-" for anything absent, so sections 3 and 4 hold the actor.
QString auditLine(const QString& action, const std::optional<QString>& entityUuid, const QString& details,
                  const Actor& actor = kActor)
{
    return QStringList{action,
                       QStringLiteral("collection_account"),
                       entityUuid.value_or(QStringLiteral("-")),
                       actor.uuid.value_or(QStringLiteral("-")),
                       actor.name.value_or(QStringLiteral("-")),
                       details}
        .join(QLatin1Char('|'));
}

// The message of the failure the job reported, or "no failure".
QString failureOf(QFuture<void> future)
{
    // Waiting on the future rethrows the failure the job raised, and its what() text is what the
    // tests compare.
    try {
        await(future);
    } catch (const std::exception& error) {
        return QString::fromUtf8(error.what());
    }
    return QStringLiteral("no failure");
}

// Everything the actions may write, to show that a failed one wrote nothing.
struct Snapshot {
    // Read without clearing its column stamps, so a failed operation that changed only stamps
    // still breaks equality; after deleteAccount it is nullopt.
    std::optional<CollectionAccount> account;
    std::vector<CollectionActivity> activities;
    std::vector<FieldVisit> visits;
    std::vector<SkiptraceLog> skiptraces;
    QStringList audit;

    // The defaulted comparison checks every member, in declaration order.
    bool operator==(const Snapshot&) const = default;
};

// Members are built in declaration order: the database first, then the users stored in it, then
// the actions that use it.
struct Fixture {
    test::TempDatabase temp;
    // The operations check who acts: the actor is a stored super administrator.
    const User storedActor = test::storeActor(temp.db(), kActor);
    // Accounts are assigned only to users who exist here.
    const User assignee = test::storeUser(
        temp.db(),
        {.username = QStringLiteral("agent2"), .name = QStringLiteral("Ben Reyes"), .uuid = QStringLiteral("agent-2")});
    // The clock lambda returns kNow on every call.
    CollectionsActions actions{temp.db(), [] { return kNow; }};

    // An account with some contact history, stored with a known updated_at and sync state so a
    // test can tell exactly which columns a write changed.
    CollectionAccountsCompanion accountRow(const QString& status = QStringLiteral("new"))
    {
        auto row = test::accountRow(kName);
        row.status = status;
        // Three attempts make addAccount log three seed calls, so the next call an action logs is
        // attempt 4.
        row.attempts = 3;
        row.area = std::optional<QString>(QStringLiteral("Makati"));
        row.lastDisposition = std::optional<QString>(QStringLiteral("callback"));
        row.nextFollowUp = std::optional<QDateTime>(kOldFollowUp);
        // Promise values already on the account let the promise tests tell "kept", "cleared" and
        // "replaced" apart.
        row.ptpAmountCents = std::optional<qint64>(12000);
        row.ptpDate = std::optional<QDateTime>(kOldPromise);
        row.lastContactAt = std::optional<QDateTime>(kLoaded);
        row.lastAttemptAt = std::optional<QDateTime>(kLoaded);
        row.outstandingCents = 500000;
        row.updatedAt = kLoaded;
        // Seeded as "synced" so a write shows up as the switch to "pending".
        row.syncStatus = QStringLiteral("synced");
        return row;
    }

    // The attempts an account counts are calls on record: as many as it says, logged before.
    CollectionAccount addAccount(const CollectionAccountsCompanion& row)
    {
        // Reads the inserted row back, so the returned copy holds the id, uuid and values as
        // stored.
        const CollectionAccount added = account(test::insertRow(temp, row));
        // Seed calls are numbered 1 to attempts, matching the stored count.
        for (qint64 attempt = 1; attempt <= added.attempts; ++attempt)
            addCall(added.uuid, kEarlierCall, attempt);
        return added;
    }
    // Inserts one call with the given remark and number; a deletedAt marks it as removed.
    void addCall(const QString& accountUuid, const QString& remark, std::optional<qint64> attemptNo,
                 std::optional<QDateTime> deletedAt = std::nullopt)
    {
        auto call = test::activityRow(accountUuid, QStringLiteral("call"));
        call.remarks = std::optional<QString>(remark);
        call.attemptNo = attemptNo;
        call.occurredAt = kLoaded;
        call.updatedAt = kLoaded;
        call.deletedAt = deletedAt;
        call.syncStatus = QStringLiteral("synced");
        test::insertRow(temp, call);
    }
    // A default account starts as "new" with the contact history above.
    CollectionAccount addAccount(const QString& status = QStringLiteral("new"))
    {
        return addAccount(accountRow(status));
    }

    // The account as stored, less its column stamps (the synchronisation tests follow those): the
    // tests here say which columns an action writes.
    CollectionAccount account(qint64 id)
    {
        // Dereferenced without a check: the tests call this only for accounts that still exist.
        CollectionAccount stored = *temp.run([id](SqlConnection& c) {
            return c.selectRow<CollectionAccount>(QStringLiteral("SELECT * FROM collection_accounts WHERE id = ?"),
                                                  {id});
        });
        stored.fieldStamps = std::nullopt;
        return stored;
    }

    // A promise logged earlier, not yet marked.
    CollectionActivity addPromise(const QString& accountUuid)
    {
        // A promise of 20000 cents whose kept flag is unset, so markPtp has something to mark.
        auto row = test::activityRow(accountUuid, QStringLiteral("ptp"));
        row.ptpAmountCents = std::optional<qint64>(20000);
        row.updatedAt = kLoaded;
        row.syncStatus = QStringLiteral("synced");
        const qint64 id = test::insertRow(temp, row);
        // Returned as stored, with its id and uuid, so markPtp can be given this copy.
        return *temp.run([id](SqlConnection& c) {
            return c.selectRow<CollectionActivity>(QStringLiteral("SELECT * FROM collection_activities WHERE id = ?"),
                                                   {id});
        });
    }

    // The activities the test wrote, without the calls its accounts were made with.
    std::vector<CollectionActivity> activities()
    {
        std::vector<CollectionActivity> rows = test::allRows<CollectionActivity>(temp);
        // Filters by remark, so a test must not use kEarlierCall as the notes of an activity it
        // logs.
        std::erase_if(rows, [](const CollectionActivity& row) { return row.remarks == kEarlierCall; });
        return rows;
    }

    // The stamp the stored account carries for a column, in Unix seconds.
    qint64 stampOf(qint64 id, const char* column)
    {
        // ColumnStamps::stampOfSql builds the SQL that reads one column's stamp; value_or(0) turns
        // a missing stamp into 0.
        return temp.run([id, column](SqlConnection& c) {
            return c
                .selectFirst(QStringLiteral("SELECT %1 AS stamp FROM collection_accounts WHERE id = ?")
                                 .arg(ColumnStamps::stampOfSql(QString::fromLatin1(column))),
                             {id})
                ->integer(u"stamp")
                .value_or(0);
        });
    }

    std::vector<FieldVisit> visits() { return test::allRows<FieldVisit>(temp); }

    std::vector<SkiptraceLog> skiptraces() { return test::allRows<SkiptraceLog>(temp); }

    QStringList audit() { return test::auditTrail(temp.db()); }

    Snapshot snapshot(qint64 accountId)
    {
        auto row = temp.run([accountId](SqlConnection& c) {
            return c.selectRow<CollectionAccount>(QStringLiteral("SELECT * FROM collection_accounts WHERE id = ?"),
                                                  {accountId});
        });
        // Captures the account row and every table an action may write, including the audit trail.
        return {row, activities(), visits(), skiptraces(), audit()};
    }

    // Deletes the row directly, as if it vanished after the caller loaded its copy.
    void deleteAccount(qint64 id)
    {
        temp.run([id](SqlConnection& c) {
            c.execute(QStringLiteral("DELETE FROM collection_accounts WHERE id = ?"), {id});
        });
    }

    // With no action named, every audit entry is refused, which the failure table relies on for
    // all operations.
    void refuseAuditEntries() { test::refuseAuditEntries(temp.db()); }

    // One call of each writing operation, by name, for the failure tables.
    QFuture<void> runOperation(const QString& name, const CollectionAccount& account, const CollectionActivity& promise,
                               const Actor& actor = kActor)
    {
        if (name == u"logActivity")
            return actions.logActivity(account, actor, activity(QStringLiteral("call"), QStringLiteral("rpc")));
        if (name == u"logSms")
            return actions.logActivity(account, actor, activity(QStringLiteral("sms")));
        if (name == u"logPromise") {
            ActivityInput input = activity(QStringLiteral("ptp"), QStringLiteral("ptp"));
            // A positive amount, so the promise passes the above-zero check and fails only for the
            // reason a test sets up.
            input.promisedCents = 5000;
            return actions.logActivity(account, actor, input);
        }
        if (name == u"setConsent")
            return actions.setConsent(account, actor, true, false);
        if (name == u"setDoNotContact")
            return actions.setDoNotContact(account, true, actor);
        if (name == u"setStatus")
            return actions.setStatus(account, QStringLiteral("lost"), actor);
        if (name == u"assign")
            return actions.assign(account, QStringLiteral("agent-2"), actor, QStringLiteral("Ben"));
        // Works from the promise, not the account: markPtp finds the account through the stored
        // activity.
        if (name == u"markPtpBroken")
            return actions.markPtp(promise, false, actor);
        if (name == u"updateTracker")
            return actions.updateTracker(
                account, actor, TrackerInput{.campaign = QStringLiteral("Q2"), .statusField = QStringLiteral("X")});
        if (name == u"addSkiptrace")
            return actions.addSkiptrace(account, actor, QStringLiteral("New St."), std::nullopt, std::nullopt);
        // A field disposition makes this a completed visit.
        if (name == u"scheduleVisit")
            return actions.scheduleVisit(account, actor, VisitInput{.fieldDisposition = QStringLiteral("found")});
        // Only a scheduled date, so this visit stays scheduled.
        if (name == u"scheduleVisitLater")
            return actions.scheduleVisit(account, actor, VisitInput{.scheduledDate = kFieldDate});
        if (name == u"endorse")
            return actions.endorse(account, QStringLiteral("legal"), actor, std::nullopt);
        // An unknown name aborts the run, so a misspelt table row cannot pass without running
        // anything.
        qFatal("unknown operation");
    }
};

// The account as the caller had it, with the columns every account write stamps.
CollectionAccount touched(CollectionAccount account)
{
    account.updatedAt = kNow;
    account.syncStatus = QStringLiteral("pending");
    return account;
}

// The one history row an assignment or an endorsement leaves: the actor's, dated now, with its
// remark and nothing of a contact attempt.
void verifyHistoryRow(const std::vector<CollectionActivity>& rows, const CollectionAccount& account,
                      const QString& type, const QString& remark)
{
    // A failed QCOMPARE here returns from this helper only, which is why callers check
    // QTest::currentTestFailed afterwards.
    QCOMPARE(rows.size(), size_t(1));
    const CollectionActivity& activity = rows.front();
    QCOMPARE(activity.accountUuid, account.uuid);
    QCOMPARE(activity.type, type);
    QCOMPARE(activity.agentUuid, kActor.uuid);
    QCOMPARE(activity.agentName, kActor.name);
    QCOMPARE(activity.remarks, std::optional<QString>(remark));
    QCOMPARE(activity.occurredAt, kNow);
    QCOMPARE(activity.disposition, std::nullopt);
    QCOMPARE(activity.attemptNo, std::nullopt);
    QCOMPARE(activity.direction, std::nullopt);
    QCOMPARE(activity.ptpAmountCents, std::nullopt);
}

}  // namespace

// Private slots are run by QtTest; each _data slot feeds rows to the slot of the same name.
class TestCollectionsActions : public QObject {
    Q_OBJECT

private slots:
    void logActivityWritesTheActivityRow();
    void logActivityUpdatesOnlyItsAccountColumns();
    void statusAndAttemptsByType_data();
    void statusAndAttemptsByType();
    void promiseColumns_data();
    void promiseColumns();
    void dispositionAndAuditDetail_data();
    void dispositionAndAuditDetail();
    void withoutDispositionKeepsLastDisposition();
    void logActivityUsesTheStoredRowNotTheCallersCopy();
    void attemptsAreTheCallsOnRecord();
    void aWorkedOutStatusStaysBelowASetOne_data();
    void aWorkedOutStatusStaysBelowASetOne();
    void logActivityInsideCallersTransactionUndoesOnlyItself();
    void promisedAmountNotAboveZeroIsRefused_data();
    void promisedAmountNotAboveZeroIsRefused();
    void historyNamesTheStoredUser_data();
    void historyNamesTheStoredUser();
    void failedAuditWritesNothing_data();
    void failedAuditWritesNothing();
    void vanishedAccountWritesNothing_data();
    void vanishedAccountWritesNothing();
    void setConsent_data();
    void setConsent();
    void setDoNotContact_data();
    void setDoNotContact();
    void setStatusAuditsTheChangeWithoutHistory();
    void assign_data();
    void assign();
    void markPtpBrokenReopensTheAccount();
    void markPtpKeptTwiceLeavesTheStatus();
    void markPtpReadsTheStoredActivity();
    void markPtpOnVanishedActivity();
    void updateTrackerStatusDate_data();
    void updateTrackerStatusDate();
    void updateTrackerWritesAllSixFields();
    void addSkiptrace();
    void scheduleVisit_data();
    void scheduleVisit();
    void endorse_data();
    void endorse();
};

void TestCollectionsActions::logActivityWritesTheActivityRow()
{
    Fixture f;
    // "in_progress" is already a worked-out status, so the call does not move it.
    const CollectionAccount account = f.addAccount(QStringLiteral("in_progress"));
    ActivityInput input = activity(QStringLiteral("call"), QStringLiteral("rpc"));
    input.direction = QStringLiteral("in");
    input.notes = QStringLiteral("Promised on payday");
    input.promisedCents = 25000;
    input.promisedDate = kPromise;
    input.followUpDate = kFollowUp;
    input.responseType = QStringLiteral("nego");
    await(f.actions.logActivity(account, kActor, input));

    const auto rows = f.activities();
    QCOMPARE(rows.size(), size_t(1));
    const CollectionActivity& row = rows.front();
    QVERIFY(!row.uuid.isEmpty());
    // The activity gets a uuid of its own, never the account's.
    QVERIFY(row.uuid != account.uuid);
    QCOMPARE(row.accountUuid, account.uuid);
    QCOMPARE(row.agentUuid, kActor.uuid);
    QCOMPARE(row.agentName, kActor.name);
    QCOMPARE(row.type, QStringLiteral("call"));
    QCOMPARE(row.disposition, std::optional<QString>(QStringLiteral("rpc")));
    QCOMPARE(row.remarks, std::optional<QString>(QStringLiteral("Promised on payday")));
    // "rpc" counts as connected and falls into the "rpc" disposition group.
    QCOMPARE(row.connected, std::optional<bool>(true));
    QCOMPARE(row.dispositionGroup, std::optional<QString>(QStringLiteral("rpc")));
    // Three seed calls plus this one make it attempt 4.
    QCOMPARE(row.attemptNo, std::optional<qint64>(4));
    QCOMPARE(row.recordingRef, std::nullopt);
    QCOMPARE(row.direction, std::optional<QString>(QStringLiteral("in")));
    QCOMPARE(row.responseType, std::optional<QString>(QStringLiteral("nego")));
    QCOMPARE(row.ptpAmountCents, std::optional<qint64>(25000));
    QCOMPARE(row.ptpDate, std::optional<QDateTime>(kPromise));
    // Whether a promise was kept stays unset until markPtp.
    QCOMPARE(row.ptpKept, std::nullopt);
    QCOMPARE(row.followUpDate, std::optional<QDateTime>(kFollowUp));
    QCOMPARE(row.occurredAt, kNow);
    QCOMPARE(row.deletedAt, std::nullopt);
    // New rows are written as "pending" for synchronisation.
    QCOMPARE(row.syncStatus, QStringLiteral("pending"));
}

void TestCollectionsActions::logActivityUpdatesOnlyItsAccountColumns()
{
    Fixture f;
    const CollectionAccount before = f.addAccount(QStringLiteral("in_progress"));
    ActivityInput input = activity(QStringLiteral("sms"), QStringLiteral("no_answer"));
    input.followUpDate = kFollowUp;
    await(f.actions.logActivity(before, kActor, input));

    // The stored row must equal the caller's copy with updatedAt, syncStatus and exactly these
    // five columns changed, nothing else.
    CollectionAccount expected = touched(before);
    expected.lastContactAt = kNow;
    expected.lastDisposition = QStringLiteral("no_answer");
    expected.nextFollowUp = kFollowUp;
    // An SMS is an attempt, so the count goes from 3 to 4 and lastAttemptAt moves to now.
    expected.attempts = 4;
    expected.lastAttemptAt = kNow;
    QCOMPARE(f.account(before.id), expected);
    // The detail names the type's label, the customer and the disposition's label after an em
    // dash.
    QCOMPARE(f.audit(), QStringList{auditLine(QStringLiteral("log_activity"), before.uuid,
                                              QString::fromUtf8("SMS on Juan dela Cruz \u2014 No Answer."))});
}

void TestCollectionsActions::statusAndAttemptsByType_data()
{
    QTest::addColumn<QString>("type");
    QTest::addColumn<QString>("statusBefore");
    QTest::addColumn<QString>("statusAfter");
    QTest::addColumn<bool>("isAttempt");

    // Notes and e-mails put a new account to work without counting an attempt.
    QTest::newRow("note on new") << "note"
                                 << "new"
                                 << "in_progress" << false;
    QTest::newRow("email on new") << "email"
                                  << "new"
                                  << "in_progress" << false;
    // Calls, SMS and field visits count as attempts but leave a status that was set, such as paid
    // or lost.
    QTest::newRow("call on new") << "call"
                                 << "new"
                                 << "in_progress" << true;
    QTest::newRow("call on paid") << "call"
                                  << "paid"
                                  << "paid" << true;
    QTest::newRow("sms on ptp") << "sms"
                                << "ptp"
                                << "ptp" << true;
    QTest::newRow("field on lost") << "field"
                                   << "lost"
                                   << "lost" << true;
    // A promise sets "ptp" even on a paid account; a payment sets "paid" whatever the status was.
    QTest::newRow("ptp on paid") << "ptp"
                                 << "paid"
                                 << "ptp" << false;
    QTest::newRow("payment on new") << "payment"
                                    << "new"
                                    << "paid" << false;
    QTest::newRow("payment on ptp") << "payment"
                                    << "ptp"
                                    << "paid" << false;
    // A note leaves an endorsed account's status alone.
    QTest::newRow("note on endorsed") << "note"
                                      << "endorsed"
                                      << "endorsed" << false;
}

void TestCollectionsActions::statusAndAttemptsByType()
{
    QFETCH(QString, type);
    QFETCH(QString, statusBefore);
    QFETCH(QString, statusAfter);
    QFETCH(bool, isAttempt);

    Fixture f;
    const CollectionAccount before = f.addAccount(statusBefore);
    await(f.actions.logActivity(before, kActor, activity(type)));

    const CollectionAccount after = f.account(before.id);
    QCOMPARE(after.status, statusAfter);
    QCOMPARE(after.lastContactAt, std::optional<QDateTime>(kNow));
    // Only attempt types add one to the count and move lastAttemptAt; lastContactAt moves for
    // every type.
    QCOMPARE(after.attempts, isAttempt ? before.attempts + 1 : before.attempts);
    QCOMPARE(after.lastAttemptAt, isAttempt ? std::optional<QDateTime>(kNow) : before.lastAttemptAt);
    // Seeded attempts are 3, so an attempt is numbered 4; anything else gets no number.
    QCOMPARE(f.activities().front().attemptNo, isAttempt ? std::optional<qint64>(4) : std::nullopt);
}

void TestCollectionsActions::promiseColumns_data()
{
    QTest::addColumn<QString>("type");
    QTest::addColumn<std::optional<qint64>>("cents");
    QTest::addColumn<std::optional<QDateTime>>("date");
    QTest::addColumn<std::optional<qint64>>("expectedCents");
    QTest::addColumn<std::optional<QDateTime>>("expectedDate");

    const std::optional<qint64> none;
    const std::optional<QDateTime> noDate;
    // A promise writes amount and date as given.
    QTest::newRow("ptp with both") << "ptp" << std::optional<qint64>(30000) << std::optional(kPromise)
                                   << std::optional<qint64>(30000) << std::optional(kPromise);
    // A promise rewrites both columns, so a missing date clears the stored one.
    QTest::newRow("ptp amount without date clears date")
        << "ptp" << std::optional<qint64>(30000) << noDate << std::optional<qint64>(30000) << noDate;
    QTest::newRow("ptp with neither clears both") << "ptp" << none << noDate << none << noDate;
    // A call with no promise values keeps the stored 12000 cents and old promise date.
    QTest::newRow("call with neither keeps both")
        << "call" << none << noDate << std::optional<qint64>(12000) << std::optional(kOldPromise);
    // A call that carries a date still rewrites both columns, so the stored amount is cleared.
    QTest::newRow("call with a date clears amount")
        << "call" << none << std::optional(kPromise) << none << std::optional(kPromise);
}

void TestCollectionsActions::promiseColumns()
{
    QFETCH(QString, type);
    QFETCH(std::optional<qint64>, cents);
    QFETCH(std::optional<QDateTime>, date);
    QFETCH(std::optional<qint64>, expectedCents);
    QFETCH(std::optional<QDateTime>, expectedDate);

    Fixture f;
    const CollectionAccount before = f.addAccount(QStringLiteral("in_progress"));
    ActivityInput input = activity(type);
    input.promisedCents = cents;
    input.promisedDate = date;
    await(f.actions.logActivity(before, kActor, input));

    const CollectionAccount after = f.account(before.id);
    QCOMPARE(after.ptpAmountCents, expectedCents);
    QCOMPARE(after.ptpDate, expectedDate);
    // The activity keeps what was passed in, whatever the account does.
    QCOMPARE(f.activities().front().ptpAmountCents, cents);
    QCOMPARE(f.activities().front().ptpDate, date);
}

void TestCollectionsActions::dispositionAndAuditDetail_data()
{
    QTest::addColumn<QString>("type");
    QTest::addColumn<std::optional<QString>>("disposition");
    QTest::addColumn<std::optional<bool>>("connected");
    QTest::addColumn<std::optional<QString>>("group");
    QTest::addColumn<QString>("detail");

    const auto text = [](const char* value) { return std::optional<QString>(QString::fromLatin1(value)); };
    // Each row lists the disposition, whether it counts as connected, its group, and the label the
    // audit detail shows.
    QTest::newRow("call rpc") << "call" << text("rpc") << std::optional(true) << text("rpc")
                              << QString::fromUtf8("Call on Juan dela Cruz \u2014 Right Party Contact.");
    // "busy" counts as connected but falls into the "other" group.
    QTest::newRow("busy counts as connected") << "call" << text("busy") << std::optional(true) << text("other")
                                              << QString::fromUtf8("Call on Juan dela Cruz \u2014 User is Busy.");
    // A field visit left unattended is not connected and falls into the "unconnected" group.
    QTest::newRow("field unreachable") << "field" << text("unattended") << std::optional(false) << text("unconnected")
                                       << QString::fromUtf8(
                                              "Field Visit on Juan dela Cruz \u2014 Unattended / Unreachable.");
    QTest::newRow("ptp ptp") << "ptp" << text("ptp") << std::optional(true) << text("ptp")
                             << QString::fromUtf8("Promise to Pay on Juan dela Cruz \u2014 Promise to Pay.");
    // Codes match by exact case: "RPC" is not listed, so it is not connected, falls into "other"
    // and appears raw in the detail.
    QTest::newRow("unlisted code") << "call" << text("RPC") << std::optional(false) << text("other")
                                   << QString::fromUtf8("Call on Juan dela Cruz \u2014 RPC.");
    // Without a disposition, connected and group stay unset and the detail ends after the name.
    QTest::newRow("note without") << "note" << std::optional<QString>() << std::optional<bool>()
                                  << std::optional<QString>() << QStringLiteral("Note on Juan dela Cruz.");
    // An unlisted type appears raw in the detail.
    QTest::newRow("unlisted type") << "visit" << std::optional<QString>() << std::optional<bool>()
                                   << std::optional<QString>() << QStringLiteral("visit on Juan dela Cruz.");
}

void TestCollectionsActions::dispositionAndAuditDetail()
{
    QFETCH(QString, type);
    QFETCH(std::optional<QString>, disposition);
    QFETCH(std::optional<bool>, connected);
    QFETCH(std::optional<QString>, group);
    QFETCH(QString, detail);

    Fixture f;
    const CollectionAccount account = f.addAccount();
    await(f.actions.logActivity(account, kActor, activity(type, disposition)));

    const CollectionActivity row = f.activities().front();
    QCOMPARE(row.disposition, disposition);
    QCOMPARE(row.connected, connected);
    QCOMPARE(row.dispositionGroup, group);
    QCOMPARE(f.audit(), QStringList{auditLine(QStringLiteral("log_activity"), account.uuid, detail)});
}

void TestCollectionsActions::withoutDispositionKeepsLastDisposition()
{
    Fixture f;
    const CollectionAccount before = f.addAccount(QStringLiteral("in_progress"));
    // A call without a disposition keeps the stored last disposition and follow-up instead of
    // clearing them.
    await(f.actions.logActivity(before, kActor, activity(QStringLiteral("call"))));

    const CollectionAccount after = f.account(before.id);
    QCOMPARE(after.lastDisposition, std::optional<QString>(QStringLiteral("callback")));
    QCOMPARE(after.nextFollowUp, std::optional<QDateTime>(kOldFollowUp));
    const CollectionActivity row = f.activities().front();
    QCOMPARE(row.disposition, std::nullopt);
    QCOMPARE(f.audit(), QStringList{auditLine(QStringLiteral("log_activity"), before.uuid,
                                              QStringLiteral("Call on Juan dela Cruz."))});
}

void TestCollectionsActions::logActivityUsesTheStoredRowNotTheCallersCopy()
{
    Fixture f;
    auto row = f.accountRow(QStringLiteral("new"));
    // No attempts, so no seed calls: the count starts from zero.
    row.attempts = 0;
    const CollectionAccount stale = f.addAccount(row);
    // The same stale copy, still saying 0 attempts, is passed twice; the stored calls decide,
    // giving attempts 1 and then 2.
    await(f.actions.logActivity(stale, kActor, activity(QStringLiteral("call"))));
    await(f.actions.logActivity(stale, kActor, activity(QStringLiteral("call"))));

    QCOMPARE(f.account(stale.id).attempts, 2);
    const auto rows = f.activities();
    QCOMPARE(rows.size(), size_t(2));
    QCOMPARE(rows[0].attemptNo, std::optional<qint64>(1));
    QCOMPARE(rows[1].attemptNo, std::optional<qint64>(2));

    // A status and a name changed since the copy was loaded are the ones that count.
    f.temp.run([id = stale.id](SqlConnection& c) {
        // Changes status and customer name behind the copy's back, making the copy stale in both.
        c.execute(QStringLiteral("UPDATE collection_accounts SET status = 'paid', customer_name = 'Maria Santos' "
                                 "WHERE id = ?"),
                  {id});
    });
    await(f.actions.logActivity(stale, kActor, activity(QStringLiteral("note"))));
    // A note does not move "paid", and the stored status, not the copy's "new", is the one judged.
    QCOMPARE(f.account(stale.id).status, QStringLiteral("paid"));
    // The detail quotes the stored customer name, not the copy's.
    QCOMPARE(f.audit().last(),
             auditLine(QStringLiteral("log_activity"), stale.uuid, QStringLiteral("Note on Maria Santos.")));
}

// Another PC's calls count once they are here, whatever the stored count says; a removed one
// does not.
void TestCollectionsActions::attemptsAreTheCallsOnRecord()
{
    Fixture f;
    const CollectionAccount account = f.addAccount(QStringLiteral("in_progress"));
    // Three seed calls plus two live calls from elsewhere make five on record; the removed call is
    // not counted, so this call is attempt 6.
    f.addCall(account.uuid, QStringLiteral("logged on another PC"), 1);
    f.addCall(account.uuid, QStringLiteral("logged on another PC"), 2);
    f.addCall(account.uuid, QStringLiteral("removed"), 3, kLoaded);
    await(f.actions.logActivity(account, kActor, activity(QStringLiteral("call"))));

    // The stored count becomes 6, whatever it said before.
    QCOMPARE(f.account(account.id).attempts, 6);
    const auto rows = f.activities();
    const auto logged =
        std::find_if(rows.begin(), rows.end(), [](const CollectionActivity& row) { return row.occurredAt == kNow; });
    QVERIFY(logged != rows.end());
    QCOMPARE(logged->attemptNo, std::optional<qint64>(6));

    // A note is no attempt, so the count stays at 6.
    await(f.actions.logActivity(account, kActor, activity(QStringLiteral("note"))));
    QCOMPARE(f.account(account.id).attempts, 6);
}

void TestCollectionsActions::aWorkedOutStatusStaysBelowASetOne_data()
{
    QTest::addColumn<QString>("type");
    QTest::addColumn<QString>("statusBefore");
    QTest::addColumn<QString>("statusAfter");
    QTest::addColumn<QDateTime>("statusStamp");

    // The seeded status stamp is kLoaded, as the last row shows; a worked-out status takes one
    // second past it.
    const QDateTime worked = kLoaded.addSecs(1);
    QTest::newRow("a call puts a new account to work") << "call"
                                                       << "new"
                                                       << "in_progress" << worked;
    QTest::newRow("a note puts a new account to work") << "note"
                                                       << "new"
                                                       << "in_progress" << worked;
    QTest::newRow("a promise sets its status") << "ptp"
                                               << "new"
                                               << "ptp" << kNow;
    // A payment sets "paid" even over "lost", stamped now.
    QTest::newRow("a payment sets its status") << "payment"
                                               << "lost"
                                               << "paid" << kNow;
    QTest::newRow("a call leaves a set status") << "call"
                                                << "lost"
                                                << "lost" << kLoaded;
}

// A status worked out from "new" carries a stamp just past that of "new", so that a status set on
// another PC after the account was made outranks it; a status an activity sets takes its time.
void TestCollectionsActions::aWorkedOutStatusStaysBelowASetOne()
{
    QFETCH(QString, type);
    QFETCH(QString, statusBefore);
    QFETCH(QString, statusAfter);
    QFETCH(QDateTime, statusStamp);

    Fixture f;
    const CollectionAccount before = f.addAccount(statusBefore);
    await(f.actions.logActivity(before, kActor, activity(type)));

    QCOMPARE(f.account(before.id).status, statusAfter);
    // Stamps are compared in whole Unix seconds.
    QCOMPARE(f.stampOf(before.id, "status"), statusStamp.toSecsSinceEpoch());
    // last_contact_at is stamped now for every activity.
    QCOMPARE(f.stampOf(before.id, "last_contact_at"), kNow.toSecsSinceEpoch());
}

void TestCollectionsActions::logActivityInsideCallersTransactionUndoesOnlyItself()
{
    Fixture f;
    const CollectionAccount kept = f.addAccount();
    const CollectionAccount gone = f.addAccount();
    // The second account is gone before the call, so logging on it fails.
    f.deleteAccount(gone.id);

    const QString failure = f.temp.run([&](SqlConnection& c) {
        // The test's own transaction: the first log joins it, and only the caller's commit makes
        // it last.
        Transaction transaction(c);
        // This overload takes the open connection and the time directly instead of a future and
        // the clock.
        CollectionsActions::logActivity(c, kept, kActor, activity(QStringLiteral("call")), kNow);
        QString message;
        // The failure is caught inside the open transaction, which then still commits; only the
        // failed call's own writes must vanish.
        try {
            CollectionsActions::logActivity(c, gone, kActor, activity(QStringLiteral("call")), kNow);
        } catch (const DatabaseError& error) {
            message = error.message();
        }
        transaction.commit();
        return message;
    });

    QCOMPARE(failure, QStringLiteral("The account no longer exists."));
    const auto rows = f.activities();
    QCOMPARE(rows.size(), size_t(1));
    QCOMPARE(rows.front().accountUuid, kept.uuid);
    // The account that existed gets its one attempt added.
    QCOMPARE(f.account(kept.id).attempts, kept.attempts + 1);
    // Only the successful log left an audit entry.
    QCOMPARE(f.audit().size(), 1);
}

void TestCollectionsActions::promisedAmountNotAboveZeroIsRefused_data()
{
    QTest::addColumn<qint64>("cents");
    QTest::newRow("zero") << qint64(0);
    QTest::newRow("negative") << qint64(-500);
    // The most negative value is refused as well.
    QTest::newRow("smallest") << std::numeric_limits<qint64>::min();
}

void TestCollectionsActions::promisedAmountNotAboveZeroIsRefused()
{
    QFETCH(qint64, cents);
    Fixture f;
    const CollectionAccount account = f.addAccount();
    const Snapshot before = f.snapshot(account.id);
    ActivityInput promise = activity(QStringLiteral("ptp"), QStringLiteral("ptp"));
    promise.promisedCents = cents;
    promise.promisedDate = kPromise;

    QCOMPARE(failureOf(f.actions.logActivity(account, kActor, promise)),
             QStringLiteral("The promised amount must be above zero."));
    // The refused promise changed no table at all.
    QVERIFY(f.snapshot(account.id) == before);
}

void TestCollectionsActions::historyNamesTheStoredUser_data()
{
    QTest::addColumn<QString>("operation");
    QTest::addColumn<std::optional<QString>>("givenName");

    // A name that does not belong to the actor's uuid, given with every operation that writes a
    // history row.
    const std::optional<QString> forged(QStringLiteral("System Administrator"));
    for (const char* name : {"logActivity", "logSms", "logPromise", "assign", "addSkiptrace", "scheduleVisit",
                             "scheduleVisitLater", "endorse"})
        QTest::newRow(name) << QString::fromLatin1(name) << forged;
    QTest::newRow("logActivity, no name given") << QStringLiteral("logActivity") << std::optional<QString>();
    // The assignee's stored name, given as the actor's name, must not be used either.
    QTest::newRow("assign, the assignee's name given")
        << QStringLiteral("assign") << std::optional(QStringLiteral("Ben Reyes"));
}

// Whatever name comes with the actor's uuid, the account's history and the audit trail name the
// user as the stored row has it.
void TestCollectionsActions::historyNamesTheStoredUser()
{
    QFETCH(QString, operation);
    QFETCH(std::optional<QString>, givenName);
    Fixture f;
    const CollectionAccount account = f.addAccount();
    const CollectionActivity promise = f.addPromise(account.uuid);

    // The actor keeps the stored uuid but carries the given name, or none.
    await(f.runOperation(operation, account, promise, Actor{kActor.uuid, givenName}));

    QStringList named;
    const auto add = [&named](const auto& rows) {
        for (const auto& row : rows)
            named << row.agentUuid.value_or(QStringLiteral("-")) + QLatin1Char('|') +
                         row.agentName.value_or(QStringLiteral("-"));
    };
    std::vector<CollectionActivity> activities = f.activities();
    // The seeded promise carries its own agent fields, so it is left out of the check.
    std::erase_if(activities, [&promise](const CollectionActivity& row) { return row.id == promise.id; });
    add(activities);
    add(f.visits());
    add(f.skiptraces());
    // Exactly one history row was written, in whichever table the operation uses, and it names the
    // stored user.
    QCOMPARE(named, QStringList{QStringLiteral("actor-uuid|Ana Actor")});
    const QStringList audit = f.audit();
    QCOMPARE(audit.size(), 1);
    // Sections 3 and 4 of the audit line are the actor's uuid and name.
    QCOMPARE(audit.front().section(QLatin1Char('|'), 3, 4), QStringLiteral("actor-uuid|Ana Actor"));
}

void TestCollectionsActions::failedAuditWritesNothing_data()
{
    QTest::addColumn<QString>("operation");
    // Every writing operation, each run against an audit trail that refuses all entries.
    for (const char* name : {"logActivity", "setConsent", "setDoNotContact", "setStatus", "assign", "markPtpBroken",
                             "updateTracker", "addSkiptrace", "scheduleVisit", "endorse"})
        QTest::newRow(name) << QString::fromLatin1(name);
}

void TestCollectionsActions::failedAuditWritesNothing()
{
    QFETCH(QString, operation);
    Fixture f;
    const CollectionAccount account = f.addAccount();
    const CollectionActivity promise = f.addPromise(account.uuid);
    // Refusal is set up before the snapshot, so the snapshot already reflects it and only the
    // operation's effect is compared.
    f.refuseAuditEntries();
    const Snapshot before = f.snapshot(account.id);

    // The refusal's message reaches the caller through the future.
    QVERIFY(failureOf(f.runOperation(operation, account, promise)).contains(QStringLiteral("audit refused")));
    QVERIFY(f.snapshot(account.id) == before);
}

void TestCollectionsActions::vanishedAccountWritesNothing_data()
{
    QTest::addColumn<QString>("operation");
    // Every writing operation, each run on an account deleted after the caller loaded it.
    for (const char* name : {"logActivity", "setConsent", "setDoNotContact", "setStatus", "assign", "markPtpBroken",
                             "updateTracker", "addSkiptrace", "scheduleVisit", "endorse"})
        QTest::newRow(name) << QString::fromLatin1(name);
}

void TestCollectionsActions::vanishedAccountWritesNothing()
{
    QFETCH(QString, operation);
    Fixture f;
    const CollectionAccount account = f.addAccount();
    const CollectionActivity promise = f.addPromise(account.uuid);
    // Deleted after the promise was seeded, so markPtp still finds its activity but not the
    // account.
    f.deleteAccount(account.id);
    const Snapshot before = f.snapshot(account.id);

    // Every operation, markPtp included, reports the same message.
    QCOMPARE(failureOf(f.runOperation(operation, account, promise)), QStringLiteral("The account no longer exists."));
    QVERIFY(f.snapshot(account.id) == before);
}

void TestCollectionsActions::setConsent_data()
{
    QTest::addColumn<std::optional<bool>>("call");
    QTest::addColumn<std::optional<bool>>("sms");
    QTest::addColumn<bool>("callAfter");
    QTest::addColumn<bool>("smsAfter");

    // Stored before: call consent given, SMS consent not.
    const std::optional<bool> none;
    // An unset value leaves that consent as stored; a set one overwrites it.
    QTest::newRow("both") << std::optional(false) << std::optional(true) << false << true;
    QTest::newRow("call only") << std::optional(false) << none << false << false;
    QTest::newRow("sms only") << none << std::optional(true) << true << true;
    QTest::newRow("neither") << none << none << true << false;
}

void TestCollectionsActions::setConsent()
{
    QFETCH(std::optional<bool>, call);
    QFETCH(std::optional<bool>, sms);
    QFETCH(bool, callAfter);
    QFETCH(bool, smsAfter);

    Fixture f;
    auto row = f.accountRow();
    row.consentCall = true;
    const CollectionAccount before = f.addAccount(row);
    await(f.actions.setConsent(before, kActor, call, sms));

    CollectionAccount expected = touched(before);
    expected.consentCall = callAfter;
    expected.consentSms = smsAfter;
    QCOMPARE(f.account(before.id), expected);
    QCOMPARE(f.audit(), QStringList{auditLine(QStringLiteral("set_consent"), before.uuid,
                                              QStringLiteral("Updated consent for Juan dela Cruz."))});
    // Consent changes leave no history row.
    QVERIFY(f.activities().empty());
}

void TestCollectionsActions::setDoNotContact_data()
{
    QTest::addColumn<bool>("flag");
    QTest::addColumn<QString>("action");
    QTest::addColumn<QString>("detail");

    QTest::newRow("flag") << true << "set_dnc"
                          << "Flagged Do-Not-Contact for Juan dela Cruz.";
    QTest::newRow("clear") << false << "clear_dnc"
                           << "Cleared Do-Not-Contact for Juan dela Cruz.";
}

void TestCollectionsActions::setDoNotContact()
{
    QFETCH(bool, flag);
    QFETCH(QString, action);
    QFETCH(QString, detail);

    Fixture f;
    auto row = f.accountRow();
    // The stored flag is the opposite of the new one, so each row is a real change.
    row.doNotContact = !flag;
    const CollectionAccount before = f.addAccount(row);
    await(f.actions.setDoNotContact(before, flag, kActor));

    CollectionAccount expected = touched(before);
    expected.doNotContact = flag;
    QCOMPARE(f.account(before.id), expected);
    QCOMPARE(f.audit(), QStringList{auditLine(action, before.uuid, detail)});
}

void TestCollectionsActions::setStatusAuditsTheChangeWithoutHistory()
{
    Fixture f;
    const CollectionAccount before = f.addAccount(QStringLiteral("ptp"));
    await(f.actions.setStatus(before, QStringLiteral("lost"), kActor));

    CollectionAccount expected = touched(before);
    expected.status = QStringLiteral("lost");
    QCOMPARE(f.account(before.id), expected);
    QVERIFY(f.activities().empty());
    // Status changes are audited as old label to new label and leave no history row.
    QCOMPARE(f.audit(), QStringList{auditLine(QStringLiteral("set_status"), before.uuid,
                                              QStringLiteral("Promise to Pay \u2192 Lost"))});
}

void TestCollectionsActions::assign_data()
{
    QTest::addColumn<std::optional<QString>>("assigneeUuid");
    QTest::addColumn<std::optional<QString>>("assigneeName");
    QTest::addColumn<std::optional<QString>>("storedName");
    QTest::addColumn<QString>("remark");
    QTest::addColumn<QString>("detail");

    const std::optional<QString> agent(QStringLiteral("agent-2"));
    const std::optional<QString> ben(QStringLiteral("Ben Reyes"));
    const std::optional<QString> none;
    // Each row gives the assignee's uuid and name, the name expected to be stored, the history
    // remark and the audit detail.
    QTest::newRow("with name") << agent << ben << ben << "Assigned to Ben Reyes."
                               << "Assigned Juan dela Cruz to Ben Reyes.";
    // Without a name, nothing is stored as the name and the uuid stands in for it in the remark
    // and detail.
    QTest::newRow("uuid stands for a missing name") << agent << none << none << "Assigned to agent-2."
                                                    << "Assigned Juan dela Cruz to agent-2.";
    QTest::newRow("unassign") << none << none << none << "Unassigned."
                              << "Unassigned Juan dela Cruz.";
    // Unassigning clears the name even when one is given.
    QTest::newRow("unassign ignores a stray name") << none << ben << none << "Unassigned."
                                                   << "Unassigned Juan dela Cruz.";
}

void TestCollectionsActions::assign()
{
    QFETCH(std::optional<QString>, assigneeUuid);
    QFETCH(std::optional<QString>, assigneeName);
    QFETCH(std::optional<QString>, storedName);
    QFETCH(QString, remark);
    QFETCH(QString, detail);

    Fixture f;
    auto row = f.accountRow(QStringLiteral("in_progress"));
    // A previous assignee that every row replaces or clears.
    row.assignedTo = std::optional<QString>(QStringLiteral("agent-1"));
    row.assignedName = std::optional<QString>(QStringLiteral("Old Agent"));
    const CollectionAccount before = f.addAccount(row);
    await(f.actions.assign(before, assigneeUuid, kActor, assigneeName));

    CollectionAccount expected = touched(before);
    expected.assignedTo = assigneeUuid;
    expected.assignedName = storedName;
    QCOMPARE(f.account(before.id), expected);

    verifyHistoryRow(f.activities(), before, QStringLiteral("assign"), remark);
    // verifyHistoryRow's failed checks only leave the helper, so the test stops here instead of
    // piling up further failures.
    if (QTest::currentTestFailed())
        return;
    QCOMPARE(f.audit(), QStringList{auditLine(QStringLiteral("assign"), before.uuid, detail)});
}

void TestCollectionsActions::markPtpBrokenReopensTheAccount()
{
    Fixture f;
    const CollectionAccount account = f.addAccount(QStringLiteral("ptp"));
    const CollectionActivity promise = f.addPromise(account.uuid);
    await(f.actions.markPtp(promise, false, kActor));

    // The promise row records the result and is itself stamped and marked pending.
    CollectionActivity expectedPromise = promise;
    expectedPromise.ptpKept = false;
    expectedPromise.updatedAt = kNow;
    expectedPromise.syncStatus = QStringLiteral("pending");
    QVERIFY(f.activities() == std::vector<CollectionActivity>{expectedPromise});

    CollectionAccount expected = touched(account);
    // A broken promise reopens a "ptp" account as "in_progress".
    expected.status = QStringLiteral("in_progress");
    QCOMPARE(f.account(account.id), expected);
    QCOMPARE(f.audit(),
             QStringList{auditLine(QStringLiteral("ptp_result"), account.uuid, QStringLiteral("PTP broken."))});
}

void TestCollectionsActions::markPtpKeptTwiceLeavesTheStatus()
{
    Fixture f;
    const CollectionAccount account = f.addAccount(QStringLiteral("ptp"));
    const CollectionActivity promise = f.addPromise(account.uuid);
    await(f.actions.markPtp(promise, true, kActor));
    // Marking the same result again is allowed and audited again.
    await(f.actions.markPtp(promise, true, kActor));

    // Only stamped, as with every record of its history (the second mark one second past the
    // first): the status stays.
    CollectionAccount expected = touched(account);
    // Under a fixed clock the second write lands one second past the first.
    expected.updatedAt = kNow.addSecs(1);
    QCOMPARE(f.account(account.id), expected);
    QCOMPARE(f.activities().front().ptpKept, std::optional<bool>(true));
    const QString line = auditLine(QStringLiteral("ptp_result"), account.uuid, QStringLiteral("PTP kept."));
    QCOMPARE(f.audit(), (QStringList{line, line}));
}

void TestCollectionsActions::markPtpReadsTheStoredActivity()
{
    Fixture f;
    const CollectionAccount account = f.addAccount(QStringLiteral("ptp"));
    const CollectionAccount other = f.addAccount(QStringLiteral("ptp"));
    CollectionActivity copy = f.addPromise(account.uuid);
    // The caller's copy claims another account; only the stored activity decides which account is
    // changed.
    copy.accountUuid = other.uuid;
    await(f.actions.markPtp(copy, false, kActor));

    // The promise's real account is reopened while the other one is left exactly as loaded.
    QCOMPARE(f.account(account.id).status, QStringLiteral("in_progress"));
    QCOMPARE(f.account(other.id), other);
    QCOMPARE(f.audit(),
             QStringList{auditLine(QStringLiteral("ptp_result"), account.uuid, QStringLiteral("PTP broken."))});
}

void TestCollectionsActions::markPtpOnVanishedActivity()
{
    Fixture f;
    const CollectionAccount account = f.addAccount(QStringLiteral("ptp"));
    const CollectionActivity promise = f.addPromise(account.uuid);
    // The activity vanishes after the caller loaded its copy.
    f.temp.run([id = promise.id](SqlConnection& c) {
        c.execute(QStringLiteral("DELETE FROM collection_activities WHERE id = ?"), {id});
    });

    QCOMPARE(failureOf(f.actions.markPtp(promise, false, kActor)), QStringLiteral("The activity no longer exists."));
    // The account and audit trail are untouched when the activity is gone.
    QCOMPARE(f.account(account.id), account);
    QVERIFY(f.audit().isEmpty());
}

void TestCollectionsActions::updateTrackerStatusDate_data()
{
    QTest::addColumn<std::optional<QString>>("storedField");
    QTest::addColumn<std::optional<QString>>("newField");
    QTest::addColumn<std::optional<QDateTime>>("statusDate");

    // Each row gives the stored status field, the new one, and the status date expected
    // afterwards.
    const std::optional<QString> skip(QStringLiteral("SKIP"));
    const std::optional<QString> none;
    const std::optional<QDateTime> old(kOldStatusDate);
    QTest::newRow("unchanged keeps the date") << skip << skip << old;
    // A changed field stamps the status date now.
    QTest::newRow("changed stamps now") << skip << std::optional<QString>(QStringLiteral("PTP")) << std::optional(kNow);
    // Clearing the field clears its date.
    QTest::newRow("cleared clears the date") << skip << none << std::optional<QDateTime>();
    QTest::newRow("set for the first time") << none << skip << std::optional(kNow);
    // Staying absent counts as no change, so the old date stays.
    QTest::newRow("absent both times keeps the date") << none << none << old;
    // Fields compare by exact case, so "Skip" differs from "SKIP".
    QTest::newRow("letter case is a change")
        << skip << std::optional<QString>(QStringLiteral("Skip")) << std::optional(kNow);
}

void TestCollectionsActions::updateTrackerStatusDate()
{
    QFETCH(std::optional<QString>, storedField);
    QFETCH(std::optional<QString>, newField);
    QFETCH(std::optional<QDateTime>, statusDate);

    Fixture f;
    auto row = f.accountRow();
    row.statusField = storedField;
    row.statusDate = std::optional<QDateTime>(kOldStatusDate);
    const CollectionAccount before = f.addAccount(row);
    // The caller's copy claims another field: only the stored one decides.
    CollectionAccount stale = before;
    stale.statusField = QStringLiteral("STALE");
    // Only the status field is given; the stored field, not the stale copy's, is compared with it.
    await(f.actions.updateTracker(stale, kActor, TrackerInput{.statusField = newField}));

    const CollectionAccount after = f.account(before.id);
    QCOMPARE(after.statusField, newField);
    QCOMPARE(after.statusDate, statusDate);
}

void TestCollectionsActions::updateTrackerWritesAllSixFields()
{
    Fixture f;
    auto row = f.accountRow(QStringLiteral("in_progress"));
    row.campaign = std::optional<QString>(QStringLiteral("Old campaign"));
    row.level = std::optional<QString>(QStringLiteral("L1"));
    row.plusObCents = 900;
    row.discountAmountCents = 800;
    row.fieldDate = std::optional<QDateTime>(kOldStatusDate);
    const CollectionAccount before = f.addAccount(row);

    // A nullopt campaign clears the stored one, and a zero discount is written as zero rather than
    // skipped.
    await(f.actions.updateTracker(before, kActor,
                                  TrackerInput{.campaign = std::nullopt,
                                               .discountAmountCents = 0,
                                               .fieldDate = kFieldDate,
                                               .level = QStringLiteral("L3"),
                                               .plusObCents = 4500,
                                               .statusField = QStringLiteral("FIELD")}));

    CollectionAccount expected = touched(before);
    expected.campaign = std::nullopt;
    expected.level = QStringLiteral("L3");
    expected.plusObCents = 4500;
    expected.discountAmountCents = 0;
    expected.fieldDate = kFieldDate;
    expected.statusField = QStringLiteral("FIELD");
    // The status field went from unset to "FIELD", so its date is stamped now.
    expected.statusDate = kNow;
    QCOMPARE(f.account(before.id), expected);
    // A tracker update is audited as "update" with no entity uuid, and it writes no history row.
    QCOMPARE(f.audit(), QStringList{auditLine(QStringLiteral("update"), std::nullopt,
                                              QStringLiteral("Updated tracker fields for Juan dela Cruz."))});
    QVERIFY(f.activities().empty());
}

void TestCollectionsActions::addSkiptrace()
{
    Fixture f;
    const CollectionAccount account = f.addAccount();
    await(f.actions.addSkiptrace(account, kActor, QStringLiteral("12 New St., Pasig"), QStringLiteral("09171234567"),
                                 std::nullopt));

    const auto rows = f.skiptraces();
    QCOMPARE(rows.size(), size_t(1));
    const SkiptraceLog& log = rows.front();
    QVERIFY(!log.uuid.isEmpty());
    QCOMPARE(log.accountUuid, account.uuid);
    QCOMPARE(log.foundAddress, std::optional<QString>(QStringLiteral("12 New St., Pasig")));
    QCOMPARE(log.foundContact, std::optional<QString>(QStringLiteral("09171234567")));
    QCOMPARE(log.source, std::nullopt);
    QCOMPARE(log.notes, std::nullopt);
    QCOMPARE(log.agentUuid, kActor.uuid);
    QCOMPARE(log.agentName, kActor.name);
    // A skiptrace leaves the account row exactly as loaded, not even stamped.
    QCOMPARE(f.account(account.id), account);
    QVERIFY(f.activities().empty());
    QCOMPARE(f.audit(), QStringList{auditLine(QStringLiteral("skiptrace"), account.uuid,
                                              QStringLiteral("Skiptrace info added for Juan dela Cruz."))});
}

void TestCollectionsActions::scheduleVisit_data()
{
    QTest::addColumn<std::optional<QString>>("area");
    QTest::addColumn<std::optional<QString>>("disposition");
    QTest::addColumn<QString>("storedArea");
    QTest::addColumn<QString>("status");
    QTest::addColumn<std::optional<QDateTime>>("visitedAt");
    QTest::addColumn<QString>("action");
    QTest::addColumn<QString>("detail");

    const std::optional<QString> none;
    const std::optional<QString> pasig(QStringLiteral("Pasig"));
    // With a disposition the visit is completed and dated now, audited as field_visit; an unset
    // area takes the account's stored area.
    QTest::newRow("done, own area") << pasig << std::optional<QString>(QStringLiteral("moved")) << "Pasig"
                                    << "completed" << std::optional(kNow) << "field_visit"
                                    << "Field visit (Moved / Relocated) for Juan dela Cruz.";
    QTest::newRow("done, account's area") << none << std::optional<QString>(QStringLiteral("found")) << "Makati"
                                          << "completed" << std::optional(kNow) << "field_visit"
                                          << "Field visit (Found / Contacted) for Juan dela Cruz.";
    // Without a disposition the visit stays scheduled with no visit date, audited as
    // field_schedule.
    QTest::newRow("scheduled, account's area") << none << none << "Makati"
                                               << "scheduled" << std::optional<QDateTime>() << "field_schedule"
                                               << "Scheduled field visit for Juan dela Cruz.";
    QTest::newRow("scheduled, own area") << pasig << none << "Pasig"
                                         << "scheduled" << std::optional<QDateTime>() << "field_schedule"
                                         << "Scheduled field visit for Juan dela Cruz.";
}

void TestCollectionsActions::scheduleVisit()
{
    QFETCH(std::optional<QString>, area);
    QFETCH(std::optional<QString>, disposition);
    QFETCH(QString, storedArea);
    QFETCH(QString, status);
    QFETCH(std::optional<QDateTime>, visitedAt);
    QFETCH(QString, action);
    QFETCH(QString, detail);

    Fixture f;
    const CollectionAccount account = f.addAccount();
    await(f.actions.scheduleVisit(account, kActor,
                                  VisitInput{.area = area,
                                             .fieldDisposition = disposition,
                                             .result = QStringLiteral("Talked to the sister"),
                                             .scheduledDate = kFollowUp,
                                             .signedPromise = true}));

    const auto rows = f.visits();
    QCOMPARE(rows.size(), size_t(1));
    const FieldVisit& visit = rows.front();
    QVERIFY(!visit.uuid.isEmpty());
    QCOMPARE(visit.accountUuid, account.uuid);
    QCOMPARE(visit.agentUuid, kActor.uuid);
    QCOMPARE(visit.agentName, kActor.name);
    QCOMPARE(visit.area, std::optional<QString>(storedArea));
    QCOMPARE(visit.disposition, disposition);
    QCOMPARE(visit.result, std::optional<QString>(QStringLiteral("Talked to the sister")));
    QCOMPARE(visit.scheduledDate, std::optional<QDateTime>(kFollowUp));
    // The input's signedPromise is stored as signedPtp.
    QVERIFY(visit.signedPtp);
    QCOMPARE(visit.status, status);
    QCOMPARE(visit.visitedAt, visitedAt);
    // No notes were given, so none are stored.
    QCOMPARE(visit.notes, std::nullopt);
    // A visit is no activity; the account only takes its stamp, as with every record of its history.
    QCOMPARE(f.account(account.id), touched(account));
    QVERIFY(f.activities().empty());
    QCOMPARE(f.audit(), QStringList{auditLine(action, account.uuid, detail)});
}

void TestCollectionsActions::endorse_data()
{
    QTest::addColumn<QString>("team");
    QTest::addColumn<std::optional<QString>>("notes");
    QTest::addColumn<QString>("remark");
    QTest::addColumn<QString>("detail");

    // Each row gives the team, the notes, the history remark and the audit detail.
    QTest::newRow("legal, no notes") << "legal" << std::optional<QString>() << "Endorsed to Legal."
                                     << "Endorsed Juan dela Cruz to Legal.";
    // Notes of blanks only are dropped as if absent.
    QTest::newRow("legal, blank notes") << "legal" << std::optional<QString>(QStringLiteral("  "))
                                        << "Endorsed to Legal."
                                        << "Endorsed Juan dela Cruz to Legal.";
    // Notes are appended to the remark after a colon, never to the audit detail.
    QTest::newRow("digital with notes") << "digital" << std::optional<QString>(QStringLiteral("no answer for weeks"))
                                        << "Endorsed to Digital (blast): no answer for weeks."
                                        << "Endorsed Juan dela Cruz to Digital (blast).";
    QTest::newRow("field") << "field" << std::optional<QString>() << "Endorsed to Skips / Field."
                           << "Endorsed Juan dela Cruz to Skips / Field.";
    // An unlisted team appears under its raw code.
    QTest::newRow("unlisted team") << "vip" << std::optional<QString>() << "Endorsed to vip."
                                   << "Endorsed Juan dela Cruz to vip.";
}

void TestCollectionsActions::endorse()
{
    QFETCH(QString, team);
    QFETCH(std::optional<QString>, notes);
    QFETCH(QString, remark);
    QFETCH(QString, detail);

    Fixture f;
    const CollectionAccount before = f.addAccount(QStringLiteral("in_progress"));
    await(f.actions.endorse(before, team, kActor, notes));

    CollectionAccount expected = touched(before);
    expected.endorsedTeam = team;
    // Endorsing stamps the time along with the team.
    expected.endorsedAt = kNow;
    QCOMPARE(f.account(before.id), expected);

    verifyHistoryRow(f.activities(), before, QStringLiteral("endorse"), remark);
    // verifyHistoryRow's failed checks only leave the helper, so the test stops before checking
    // the audit trail.
    if (QTest::currentTestFailed())
        return;
    QCOMPARE(f.audit(), QStringList{auditLine(QStringLiteral("endorse"), before.uuid, detail)});
}

// QTEST_GUILESS_MAIN supplies main() with a QCoreApplication, and the moc include supplies the
// meta-object code for the class declared in this file.
QTEST_GUILESS_MAIN(TestCollectionsActions)
#include "tst_collections_actions.moc"
