/*
 * Checks the CollectionsPayments repository against a temporary database by reading back every row
 * it writes. Recording a payment adds a payment row and a history entry, lowers the stored
 * balance, sets the account status and adds one audit line. Recording an arrangement and changing
 * its status write an arrangement row and an audit line. Each test builds a fresh Fixture, which
 * stores the acting user and three possible assignees and gives the repository a clock fixed at
 * kNow. Each job returns a QFuture, and the test waits on it before checking rows.
 */
#include "data/repositories/collections_payments.h"
#include "data/repositories/collections_reports.h"
#include "support/audit_log_reader.h"
#include "support/await_future.h"
#include "support/collections_rows.h"
#include "support/temp_database.h"
#include "support/user_rows.h"
#include "tables/app_settings_table.h"
#include "tables/collection_accounts_table.h"
#include "tables/collection_activities_table.h"
#include "tables/collection_payments_table.h"
#include "tables/payment_arrangements_table.h"

#include <QTest>

#include <limits>
#include <stdexcept>

using namespace virav;
using test::await;

// QTest::addColumn and QFETCH only take types known to the meta-type system, so these declarations
// let the data tables carry optional texts and times.
Q_DECLARE_METATYPE(std::optional<QString>)
Q_DECLARE_METATYPE(std::optional<QDateTime>)

namespace {

// The repository's clock, so every write stamp can be predicted exactly; it differs from
// kBackDated so a test can tell a stamp taken from the clock from a date the caller passed in.
const QDateTime kNow(QDate(2026, 3, 15), QTime(10, 0, 0));
// A payment date earlier than the clock: where it appears in a row, the value came from the caller
// and not from the clock.
const QDateTime kBackDated(QDate(2026, 3, 2), QTime(9, 30, 0));
// An old time for values that an action must leave alone, and the removal time of the removed
// user.
const QDateTime kEarlier(QDate(2026, 1, 20), QTime(14, 0, 0));
// The updated_at given to every seeded row, so a row still showing it was not written; kNow there
// means the action wrote it.
const QDateTime kLoaded(QDate(2026, 3, 1), QTime(8, 0, 0));
// The acting user; the Fixture stores it, so its stored name is what the history and the audit
// trail should show, whatever name a caller passes.
const Actor kActor{QStringLiteral("actor-uuid"), QStringLiteral("Ana Actor")};

// Members are initialised in declaration order, so the database exists before the users are stored
// into it.
struct Fixture {
    // Owns the temporary database that every helper below reads and writes.
    test::TempDatabase temp;
    // The operations check who acts: the actor is a stored super administrator.
    const User storedActor = test::storeActor(temp.db(), kActor);
    // Assignees: one who works here, one deactivated, one removed.
    const User agent = test::storeUser(
        temp.db(),
        {.username = QStringLiteral("aga"), .name = QStringLiteral("Aga Agent"), .uuid = QStringLiteral("agent-uuid")});
    // A deactivated user: the attribution test expects payments to still credit this assignee.
    const User idle = test::storeUser(temp.db(), {.username = QStringLiteral("ida"),
                                                  .name = QStringLiteral("Ida Idle"),
                                                  .isActive = false,
                                                  .uuid = QStringLiteral("idle-uuid")});
    // A removed user: payments on accounts assigned to this user credit whoever records them
    // instead.
    const User gone = test::storeUser(temp.db(), {.username = QStringLiteral("gus"),
                                                  .name = QStringLiteral("Gus Gone"),
                                                  .deletedAt = kEarlier,
                                                  .uuid = QStringLiteral("gone-uuid")});
    // The clock always returns kNow, so stamps such as updatedAt and lastContactAt can be compared
    // exactly.
    CollectionsPayments payments{temp.db(), [] { return kNow; }};

    // Stored with a known updated_at and sync state, so a test can tell what a write changed.
    CollectionAccount addAccount(CollectionAccountsCompanion row)
    {
        // Overwrites whatever the caller set, so every seeded account starts from the same stamp
        // and sync state.
        row.updatedAt = kLoaded;
        row.syncStatus = QStringLiteral("synced");
        // Reads the row back, so the returned copy matches the stored form, with its id, database
        // defaults and cleared stamps, and a later whole-struct QCOMPARE holds.
        return account(test::insertRow(temp, row));
    }

    // A shortcut for the tests that only care about the balance, the bucket and the status.
    CollectionAccount addAccount(const QString& name, const QString& bucket, qint64 outstandingCents,
                                 const QString& status = QStringLiteral("new"))
    {
        // accountRow supplies the remaining columns from the customer name.
        auto row = test::accountRow(name);
        row.dpdBucket = bucket;
        row.outstandingCents = outstandingCents;
        row.status = status;
        return addAccount(row);
    }

    // The account as stored, less its column stamps (the synchronisation tests follow those): the
    // tests here say which columns an action writes.
    CollectionAccount account(qint64 id)
    {
        // Expects the row to be there; tests that delete rows read them only through the
        // repository calls.
        CollectionAccount stored = *temp.run([id](SqlConnection& c) {
            return c.selectRow<CollectionAccount>(QStringLiteral("SELECT * FROM collection_accounts WHERE id = ?"),
                                                  {id});
        });
        // Both the seeded copy and every later read pass through here, so both sides of a
        // comparison lack the stamps alike.
        stored.fieldStamps = std::nullopt;
        return stored;
    }

    PaymentArrangement addArrangement(const QString& accountUuid, const QString& status,
                                      const std::optional<QDateTime>& signedAt)
    {
        // Every arrangement gets the uuid "arr-1", so each test adds at most one.
        auto row = PaymentArrangementsCompanion::insert(QStringLiteral("arr-1"), accountUuid);
        row.amountCents = 50000;
        row.status = status;
        // Any status other than "pending" is seeded as signed, which matches what
        // setArrangementStatus is expected to write.
        row.isSigned = status != QStringLiteral("pending");
        row.signedAt = signedAt;
        row.updatedAt = kLoaded;
        row.syncStatus = QStringLiteral("synced");
        return arrangement(test::insertRow(temp, row));
    }

    // Unlike account(), this keeps every column as stored.
    PaymentArrangement arrangement(qint64 id)
    {
        return *temp.run([id](SqlConnection& c) {
            return c.selectRow<PaymentArrangement>(QStringLiteral("SELECT * FROM payment_arrangements WHERE id = ?"),
                                                   {id});
        });
    }

    // Every payment row in the database, in the order allRows returns them.
    std::vector<CollectionPayment> paymentRows() { return test::allRows<CollectionPayment>(temp); }

    std::vector<CollectionActivity> activityRows() { return test::allRows<CollectionActivity>(temp); }

    std::vector<PaymentArrangement> arrangementRows() { return test::allRows<PaymentArrangement>(temp); }

    // insertOrUpdate on the settings key means a later call replaces the earlier text; an empty
    // string is stored as a value, not as a missing row.
    void storeRates(const QString& text)
    {
        temp.run([text](SqlConnection& c) {
            c.insertOrUpdate(AppSettingsCompanion{.key = CfRates::kSettingsKey, .value = std::optional(text)});
        });
    }

    // Every audit insert fails from now on, as a full disk or a broken trail would.
    void refuseAuditEntries() { test::refuseAuditEntries(temp.db()); }
};

// The message of the failure the job reported, or "no failure".
template <class Error>
QString failureOf(QFuture<void> future)
{
    // await rethrows what the job threw. Only Error is caught here, so any other exception type
    // escapes and fails the test.
    try {
        await(future);
    } catch (const Error& error) {
        return QString::fromUtf8(error.what());
    }
    // A finished job yields this text, so a comparison with an expected message fails and shows
    // that the job did not fail.
    return QStringLiteral("no failure");
}

// Builds an expected audit line: action, entity type, entity uuid, actor uuid, actor name and
// details joined by '|', with "-" for a missing actor field. The entity type is always
// collection_account, arrangement status changes included.
QString auditLine(const QString& action, const QString& entityUuid, const Actor& actor, const QString& details)
{
    const QString none = QStringLiteral("-");
    return QStringList{
        action, QStringLiteral("collection_account"), entityUuid, actor.uuid.value_or(none), actor.name.value_or(none),
        details}
        .join(QLatin1Char('|'));
}

}  // namespace

// Each private slot is one test; a slot ending in _data fills the table that QFETCH reads in the
// slot of the same name, which then runs once per row.
class TestCollectionsPayments : public QObject {
    Q_OBJECT

private slots:
    void cfRatesReadTheSettingsRow();
    void paymentWritesItsRowsAndOnlyItsColumns();
    void balanceAndStatus_data();
    void balanceAndStatus();
    void feeRateByBucket_data();
    void feeRateByBucket();
    void attribution_data();
    void attribution();
    void reportsReadTheCreditedAgent();
    void staleCopyStillLowersTheStoredBalance();
    void amountNotAboveZeroIsRefused_data();
    void amountNotAboveZeroIsRefused();
    void missingRowsAreReportedAndNothingIsWritten();
    void failedAuditWritesNothing();
    void recordArrangement_data();
    void recordArrangement();
    void setArrangementStatus_data();
    void setArrangementStatus();
};

void TestCollectionsPayments::cfRatesReadTheSettingsRow()
{
    Fixture f;
    // With no settings row, the repository returns exactly the defaults.
    QCOMPARE(await(f.payments.cfRates()), CfRates::defaults());
    f.storeRates(QStringLiteral("{\"90\":2200,\"current\":1000}"));
    const CfRates rates = await(f.payments.cfRates());
    QCOMPARE(rates.rateFor(u"90"), 2200);
    QCOMPARE(rates.rateFor(u"current"), 1000);
    // "60" is missing from the stored text, so it keeps its default of 1800; only the keys present
    // override.
    QCOMPARE(rates.rateFor(u"60"), 1800);
    // Empty text reads as if no rates were stored.
    f.storeRates(QString());
    QCOMPARE(await(f.payments.cfRates()), CfRates::defaults());
}

void TestCollectionsPayments::paymentWritesItsRowsAndOnlyItsColumns()
{
    Fixture f;
    // Every column gets a value other than its default, so a write to a column the payment should
    // leave alone shows up in the whole-struct comparison below.
    auto row = test::accountRow(QStringLiteral("Juan Dela Cruz"));
    row.dpdBucket = QStringLiteral("90");
    row.agingDays = 95;
    row.outstandingCents = 100000;
    row.status = QStringLiteral("ptp");
    row.assignedTo = QStringLiteral("agent-uuid");
    row.assignedName = QStringLiteral("Aga Agent");
    row.ptpAmountCents = std::optional<qint64>(30000);
    row.ptpDate = std::optional(kEarlier);
    row.attempts = 4;
    row.lastAttemptAt = std::optional(kEarlier);
    row.lastDisposition = QStringLiteral("ptp");
    row.nextFollowUp = std::optional(kEarlier);
    row.lastPaymentDate = std::optional(kEarlier);
    row.lastPaymentCents = 111;
    const CollectionAccount before = f.addAccount(row);

    // The arguments are the account, the actor, the amount in cents, the payment date, the method
    // and the remarks.
    await(f.payments.recordPayment(before, kActor, 30000, kBackDated, QStringLiteral("gcash"),
                                   QStringLiteral("OR #123")));

    const auto payments = f.paymentRows();
    QCOMPARE(payments.size(), size_t(1));
    const CollectionPayment& payment = payments.front();
    QVERIFY(!payment.uuid.isEmpty());
    QCOMPARE(payment.accountUuid, before.uuid);
    // The account is assigned to a live stored user, so the payment credits that assignee and not
    // the actor.
    QCOMPARE(payment.agentUuid, std::optional(QStringLiteral("agent-uuid")));
    QCOMPARE(payment.agentName, std::optional(QStringLiteral("Aga Agent")));
    QCOMPARE(payment.amountCents, qint64(30000));
    // The rate for bucket 90 when no rates are stored.
    QCOMPARE(payment.cfRateBps, qint64(2000));
    // The bucket is copied onto the payment, so the row keeps the bucket the account was in when
    // it paid.
    QCOMPARE(payment.dpdBucket, std::optional(QStringLiteral("90")));
    QCOMPARE(payment.paymentDate, kBackDated);
    QCOMPARE(payment.method, QStringLiteral("gcash"));
    QCOMPARE(payment.remarks, std::optional(QStringLiteral("OR #123")));
    QCOMPARE(payment.deletedAt, std::nullopt);
    QCOMPARE(payment.syncStatus, QStringLiteral("pending"));

    // Every other column, aging, bucket, the promise and the attempts among them, stays as it was.
    CollectionAccount expected = before;
    // 100000 - 30000 = 70000.
    expected.outstandingCents = 70000;
    expected.balanceBeforePaymentsCents = 100000;  // recorded at its first payment
    expected.lastPaymentDate = kBackDated;
    expected.lastPaymentCents = 30000;
    // A balance left above zero moves the "ptp" account to in_progress.
    expected.status = QStringLiteral("in_progress");
    // The contact time takes the clock while the last payment date takes the payment date: kNow
    // here, kBackDated above.
    expected.lastContactAt = kNow;
    expected.updatedAt = kNow;
    expected.syncStatus = QStringLiteral("pending");
    QCOMPARE(f.account(before.id), expected);

    // Dated on the payment day and under the actor; not a contact attempt.
    const auto activities = f.activityRows();
    QCOMPARE(activities.size(), size_t(1));
    const CollectionActivity& activity = activities.front();
    QVERIFY(!activity.uuid.isEmpty());
    // The payment and its history entry get uuids of their own.
    QVERIFY(activity.uuid != payment.uuid);
    QCOMPARE(activity.accountUuid, before.uuid);
    // The history names the actor while the payment row names the credited assignee.
    QCOMPARE(activity.agentUuid, kActor.uuid);
    QCOMPARE(activity.agentName, kActor.name);
    QCOMPARE(activity.type, QStringLiteral("payment"));
    QCOMPARE(activity.disposition, std::optional(QStringLiteral("paid")));
    QCOMPARE(activity.remarks, std::optional(QStringLiteral("OR #123")));
    QCOMPARE(activity.occurredAt, kBackDated);
    QCOMPARE(activity.attemptNo, std::nullopt);
    QCOMPARE(activity.connected, std::nullopt);
    QCOMPARE(activity.dispositionGroup, std::nullopt);

    // Exactly one audit line, whose details name the customer and the bucket.
    QCOMPARE(test::auditTrail(f.temp.db()),
             QStringList{auditLine(QStringLiteral("record_payment"), before.uuid, kActor,
                                   QStringLiteral("Payment recorded for Juan Dela Cruz (90 DPD)."))});
}

// New balance = stored balance - amount, floored at zero. Zero gives "paid" and anything else
// gives "in_progress", whatever the previous status. For example, 10000 - 4000 = 6000 gives
// in_progress, and 10000 - 25000 floors to 0 and gives paid.
void TestCollectionsPayments::balanceAndStatus_data()
{
    QTest::addColumn<qint64>("outstanding");
    QTest::addColumn<QString>("status");
    QTest::addColumn<qint64>("amount");
    QTest::addColumn<qint64>("newOutstanding");
    QTest::addColumn<QString>("newStatus");

    QTest::newRow("partial on new") << qint64(10000) << "new" << qint64(4000) << qint64(6000) << "in_progress";
    QTest::newRow("exact balance") << qint64(10000) << "ptp" << qint64(10000) << qint64(0) << "paid";
    QTest::newRow("more than the balance") << qint64(10000) << "in_progress" << qint64(25000) << qint64(0) << "paid";
    // A payment on a zero balance is still recorded, and the account stays paid.
    QTest::newRow("already at zero") << qint64(0) << "paid" << qint64(500) << qint64(0) << "paid";
    QTest::newRow("partial on lost") << qint64(10000) << "lost" << qint64(1) << qint64(9999) << "in_progress";
    QTest::newRow("partial on endorsed") << qint64(10000) << "endorsed" << qint64(100) << qint64(9900) << "in_progress";
    // A paid account with money still owed goes back to in_progress: the status follows the
    // balance, not the previous status.
    QTest::newRow("partial on paid with a balance left")
        << qint64(10000) << "paid" << qint64(100) << qint64(9900) << "in_progress";
    // -500 - 100 = -600, floored to 0, so the account reads paid.
    QTest::newRow("negative stored balance") << qint64(-500) << "new" << qint64(100) << qint64(0) << "paid";
    // The largest qint64 amount must still leave a balance of 0 and the status paid.
    QTest::newRow("largest amount") << qint64(10000) << "new" << std::numeric_limits<qint64>::max() << qint64(0)
                                    << "paid";
}

void TestCollectionsPayments::balanceAndStatus()
{
    QFETCH(qint64, outstanding);
    QFETCH(QString, status);
    QFETCH(qint64, amount);
    QFETCH(qint64, newOutstanding);
    QFETCH(QString, newStatus);
    Fixture f;
    const CollectionAccount account = f.addAccount(QStringLiteral("Maria"), QStringLiteral("30"), outstanding, status);

    await(f.payments.recordPayment(account, kActor, amount, kNow, QStringLiteral("cash"), std::nullopt));

    const CollectionAccount after = f.account(account.id);
    QCOMPARE(after.outstandingCents, newOutstanding);
    QCOMPARE(after.status, newStatus);
    // lastPaymentCents holds the full amount, even when it is above the balance it cleared.
    QCOMPARE(after.lastPaymentCents, amount);
}

// Each row gives the stored rates text (none for no settings row), the account's bucket and the
// rate expected on the payment.
void TestCollectionsPayments::feeRateByBucket_data()
{
    QTest::addColumn<std::optional<QString>>("storedRates");
    QTest::addColumn<QString>("bucket");
    QTest::addColumn<qint64>("rate");

    const std::optional<QString> none;
    const auto text = [](const char* json) { return std::optional<QString>(QString::fromUtf8(json)); };

    QTest::newRow("no row, 90") << none << "90" << qint64(2000);
    QTest::newRow("no row, current") << none << "current" << qint64(1500);
    QTest::newRow("no row, 180") << none << "180" << qint64(3500);
    QTest::newRow("only 90 stored, 90") << text("{\"90\":2200}") << "90" << qint64(2200);
    QTest::newRow("only 90 stored, 60") << text("{\"90\":2200}") << "60" << qint64(1800);
    // One text value under a bucket key discards the whole stored object: 90 falls back to its
    // default of 2000, not the stored 2200.
    QTest::newRow("text under a bucket key") << text("{\"90\":2200,\"60\":\"1900\"}") << "90" << qint64(2000);
    // Keys outside the bucket set are skipped whatever their values, so the stored 2200 for 90
    // still counts.
    QTest::newRow("extra keys ignored") << text("{\"90\":2200,\"x\":\"y\",\"210\":[]}") << "90" << qint64(2200);
    // Unparsable text, a non-object and an out-of-range number each fall back to the defaults.
    QTest::newRow("malformed") << text("{\"90\":") << "90" << qint64(2000);
    QTest::newRow("not an object") << text("[2200]") << "90" << qint64(2000);
    QTest::newRow("huge number") << text("{\"90\":1e40}") << "90" << qint64(2000);
    // A bucket with no rate gives 0; the payment is still recorded.
    QTest::newRow("bucket without a rate") << none << "210" << qint64(0);
}

void TestCollectionsPayments::feeRateByBucket()
{
    QFETCH(std::optional<QString>, storedRates);
    QFETCH(QString, bucket);
    QFETCH(qint64, rate);
    Fixture f;
    if (storedRates)
        f.storeRates(*storedRates);
    const CollectionAccount account = f.addAccount(QStringLiteral("Pedro"), bucket, 50000);

    await(f.payments.recordPayment(account, kActor, 1000, kNow, QStringLiteral("cash"), std::nullopt));

    const auto payments = f.paymentRows();
    QCOMPARE(payments.size(), size_t(1));
    QCOMPARE(payments.front().cfRateBps, rate);
    QCOMPARE(payments.front().dpdBucket, std::optional(bucket));
    // Section 5 of an audit line is its details field.
    QCOMPARE(test::auditTrail(f.temp.db()).value(0).section(QLatin1Char('|'), 5),
             QStringLiteral("Payment recorded for Pedro (%1 DPD).").arg(bucket));
}

// The expected credit follows two rules. If the assignee uuid names a stored user who is not
// removed, deactivated users included, the payment credits that uuid; otherwise both fields credit
// the actor. The name is the assigned name when one is stored, else the actor's stored name. The
// name the caller passes never counts.
void TestCollectionsPayments::attribution_data()
{
    QTest::addColumn<std::optional<QString>>("assignedTo");
    QTest::addColumn<std::optional<QString>>("assignedName");
    QTest::addColumn<std::optional<QString>>("givenName");  // the name the caller hands in with kActor's uuid
    QTest::addColumn<std::optional<QString>>("agentUuid");
    QTest::addColumn<std::optional<QString>>("agentName");

    const std::optional<QString> none;
    const std::optional<QString> agentUuid(QStringLiteral("agent-uuid"));
    const std::optional<QString> agentName(QStringLiteral("Aga Agent"));
    const std::optional<QString> actorUuid = kActor.uuid;
    const std::optional<QString> actorName = kActor.name;
    // A name other than the actor's stored one, to show that a name handed in is not used.
    const std::optional<QString> forged(QStringLiteral("Someone Else"));

    QTest::newRow("assigned") << agentUuid << agentName << actorName << agentUuid << agentName;
    QTest::newRow("unassigned") << none << none << actorName << actorUuid << actorName;
    // The uuid and the name are chosen separately: the assignee's uuid with the actor's stored
    // name.
    QTest::newRow("assignee uuid only") << agentUuid << none << actorName << agentUuid << actorName;
    // With no assignee uuid, the uuid is the actor's, but the stored assigned name still stands.
    QTest::newRow("assignee name only") << none << agentName << actorName << actorUuid << agentName;
    QTest::newRow("unassigned, forged name") << none << none << forged << actorUuid << actorName;
    QTest::newRow("unassigned, no name given") << none << none << none << actorUuid << actorName;
    QTest::newRow("assigned, forged as the assignee") << agentUuid << agentName << agentName << agentUuid << agentName;
    QTest::newRow("assignee deactivated")
        << std::optional(QStringLiteral("idle-uuid")) << std::optional(QStringLiteral("Ida Idle")) << actorName
        << std::optional(QStringLiteral("idle-uuid")) << std::optional(QStringLiteral("Ida Idle"));
    // A removed assignee is not credited at all, so both fields fall back to the actor even though
    // an assigned name is stored.
    QTest::newRow("assignee removed") << std::optional(QStringLiteral("gone-uuid"))
                                      << std::optional(QStringLiteral("Gus Gone")) << actorName << actorUuid
                                      << actorName;
    QTest::newRow("removed assignee, uuid only")
        << std::optional(QStringLiteral("gone-uuid")) << none << actorName << actorUuid << actorName;
    // A uuid that names no stored user is treated like a removed one.
    QTest::newRow("assignee unknown here")
        << std::optional(QStringLiteral("stranger-uuid")) << std::optional(QStringLiteral("Sal Stranger")) << forged
        << actorUuid << actorName;
    // A payment with nobody signed in is refused (tst_operation_rights): nobody to credit.
}

void TestCollectionsPayments::attribution()
{
    QFETCH(std::optional<QString>, assignedTo);
    QFETCH(std::optional<QString>, assignedName);
    QFETCH(std::optional<QString>, givenName);
    QFETCH(std::optional<QString>, agentUuid);
    QFETCH(std::optional<QString>, agentName);
    Fixture f;
    auto row = test::accountRow(QStringLiteral("Rosa"));
    row.outstandingCents = 9000;
    row.assignedTo = assignedTo;
    row.assignedName = assignedName;
    const CollectionAccount account = f.addAccount(row);
    // Same uuid as the stored actor, with the row's name in place of the stored name.
    const Actor actor{kActor.uuid, givenName};

    await(f.payments.recordPayment(account, actor, 1000, kNow, QStringLiteral("bank"), std::nullopt));

    const auto payments = f.paymentRows();
    QCOMPARE(payments.size(), size_t(1));
    QCOMPARE(payments.front().agentUuid, agentUuid);
    QCOMPARE(payments.front().agentName, agentName);
    // The history and the audit trail name whoever recorded it as stored, not the credited agent
    // and not the name the caller gave.
    const auto activities = f.activityRows();
    QCOMPARE(activities.size(), size_t(1));
    QCOMPARE(activities.front().agentUuid, kActor.uuid);
    QCOMPARE(activities.front().agentName, kActor.name);
    QCOMPARE(test::auditTrail(f.temp.db()),
             QStringList{auditLine(QStringLiteral("record_payment"), account.uuid, kActor,
                                   QStringLiteral("Payment recorded for Rosa (current DPD)."))});
    // The account keeps its assignment as recorded, a removed user's included.
    QCOMPARE(f.account(account.id).assignedTo, assignedTo);
}

// Payments on an account dealt to a removed user count for whoever recorded them, in every
// report, as those on an unassigned account do; the removed user gains no new figures.
void TestCollectionsPayments::reportsReadTheCreditedAgent()
{
    Fixture f;
    // The assigned name is deliberately unlike the user's stored name, so the report rows below
    // show that reports read the name copied onto the payment.
    const auto accountOf = [&f](const char* name, const std::optional<QString>& assignee) {
        auto row = test::accountRow(QString::fromLatin1(name));
        row.outstandingCents = 100000;
        row.assignedTo = assignee;
        row.assignedName = assignee ? std::optional(QStringLiteral("as assigned")) : std::nullopt;
        return f.addAccount(row);
    };
    const CollectionAccount live = accountOf("Live", QStringLiteral("agent-uuid"));
    const CollectionAccount removed = accountOf("Removed", QStringLiteral("gone-uuid"));
    const CollectionAccount unassigned = accountOf("Unassigned", std::nullopt);
    const Actor forged{kActor.uuid, QStringLiteral("Someone Else")};
    // Each call hands in a forged name; the reports must still show the stored actor name.
    await(f.payments.recordPayment(live, forged, 1000, kNow, QStringLiteral("cash"), std::nullopt));
    await(f.payments.recordPayment(removed, forged, 2000, kNow, QStringLiteral("cash"), std::nullopt));
    await(f.payments.recordPayment(unassigned, forged, 4000, kNow, QStringLiteral("cash"), std::nullopt));

    // "name payments cents" per row, sorted by name.
    const auto figures = [](const auto& rows) {
        QStringList lines;
        for (const auto& row : rows)
            lines << QStringLiteral("%1 %2 %3").arg(row.agentName).arg(row.payments).arg(row.collectedCents);
        lines.sort();
        return lines;
    };
    // The actor line holds the removed-assignee payment and the unassigned one: 2 payments, 2000 +
    // 4000 = 6000. The live assignee keeps its 1000 under the name stored on the account.
    const QStringList expected{QStringLiteral("Ana Actor 2 6000"), QStringLiteral("as assigned 1 1000")};
    CollectionsReports reports(f.temp.db());
    // A window of one day each side of kNow, which holds all three payments.
    const QDateTime from = kNow.addDays(-1);
    const QDateTime to = kNow.addDays(1);

    const CommissionReport commission = await(reports.commissionReport(0, from, to, 5.0, kActor));
    QCOMPARE(figures(commission.rows), expected);
    // The total row is labelled TOTAL and adds up every payment: 3 payments, 7000 cents.
    QCOMPARE(figures(std::vector<CommissionRow>{commission.total}), QStringList{QStringLiteral("TOTAL 3 7000")});
    QCOMPARE(figures(await(reports.agentReport(from, to, kActor))), expected);
    // The summary counts all payments, whoever is credited.
    const ReportSummary summary = await(reports.reportSummary(from, to, kActor));
    QCOMPARE(summary.paymentsCount, qint64(3));
    QCOMPARE(summary.collectedCents, qint64(7000));
}

// The repository reads the account by id and works from the stored row, not from the caller's
// copy. Two payments of 3000 both come off the stored 10000 and leave 4000. Bucket, rate, credited
// agent and audit name all follow the stored row.
void TestCollectionsPayments::staleCopyStillLowersTheStoredBalance()
{
    Fixture f;
    const CollectionAccount stale = f.addAccount(QStringLiteral("Old Name"), QStringLiteral("30"), 10000);
    // Changed behind the caller's back: renamed, aged into another bucket, assigned.
    f.temp.run([id = stale.id](SqlConnection& c) {
        c.update(CollectionAccountsCompanion{.customerName = QStringLiteral("New Name"),
                                             .dpdBucket = QStringLiteral("120"),
                                             .assignedTo = std::optional(QStringLiteral("agent-uuid")),
                                             .assignedName = std::optional(QStringLiteral("Aga Agent"))},
                 QStringLiteral("id = ?"), {id});
    });

    await(f.payments.recordPayment(stale, kActor, 3000, kNow, QStringLiteral("cash"), std::nullopt));
    await(f.payments.recordPayment(stale, kActor, 3000, kNow, QStringLiteral("cash"), std::nullopt));

    const CollectionAccount after = f.account(stale.id);
    QCOMPARE(after.outstandingCents, qint64(4000));
    QCOMPARE(after.status, QStringLiteral("in_progress"));
    const auto payments = f.paymentRows();
    QCOMPARE(payments.size(), size_t(2));
    for (const CollectionPayment& payment : payments) {
        QCOMPARE(payment.dpdBucket, std::optional(QStringLiteral("120")));
        // 2500 is the rate for bucket 120, the stored bucket, not for 30, the copy's bucket.
        QCOMPARE(payment.cfRateBps, qint64(2500));
        QCOMPARE(payment.agentUuid, std::optional(QStringLiteral("agent-uuid")));
    }
    const QString detail = QStringLiteral("Payment recorded for New Name (120 DPD).");
    QCOMPARE(test::auditTrail(f.temp.db()),
             (QStringList{auditLine(QStringLiteral("record_payment"), stale.uuid, kActor, detail),
                          auditLine(QStringLiteral("record_payment"), stale.uuid, kActor, detail)}));
}

// Each row is an amount not above zero, and whether the arrangement call or the payment call
// receives it.
void TestCollectionsPayments::amountNotAboveZeroIsRefused_data()
{
    QTest::addColumn<qint64>("amount");
    QTest::addColumn<bool>("arrangement");

    QTest::newRow("payment of zero") << qint64(0) << false;
    QTest::newRow("negative payment") << qint64(-100) << false;
    // The smallest qint64 is refused like any other amount below zero.
    QTest::newRow("smallest payment") << std::numeric_limits<qint64>::min() << false;
    QTest::newRow("arrangement of zero") << qint64(0) << true;
    QTest::newRow("negative arrangement") << qint64(-1) << true;
}

void TestCollectionsPayments::amountNotAboveZeroIsRefused()
{
    QFETCH(qint64, amount);
    QFETCH(bool, arrangement);
    Fixture f;
    const CollectionAccount account = f.addAccount(QStringLiteral("Luz"), QStringLiteral("60"), 10000);

    // The arrangement arguments are the account, the actor, the amount, the first due date, the
    // notes, the schedule and whether it is signed.
    const QFuture<void> job =
        arrangement ? f.payments.recordArrangement(account, kActor, amount, kNow, std::nullopt, std::nullopt, true)
                    : f.payments.recordPayment(account, kActor, amount, kNow, QStringLiteral("cash"), std::nullopt);

    // The refusal comes as std::invalid_argument with this message, and the checks below show that
    // nothing was written, not even the account's updated_at.
    QCOMPARE(failureOf<std::invalid_argument>(job), QStringLiteral("The amount must be above zero."));
    QCOMPARE(f.account(account.id), account);
    QVERIFY(f.paymentRows().empty());
    QVERIFY(f.arrangementRows().empty());
    QVERIFY(f.activityRows().empty());
    QVERIFY(test::auditTrail(f.temp.db()).isEmpty());
}

void TestCollectionsPayments::missingRowsAreReportedAndNothingIsWritten()
{
    Fixture f;
    const CollectionAccount gone = f.addAccount(QStringLiteral("Gone"), QStringLiteral("30"), 10000);
    // The copies are taken before the rows are deleted, so each call below gets a copy of a row
    // that no longer exists.
    const PaymentArrangement goneArrangement = f.addArrangement(gone.uuid, QStringLiteral("pending"), std::nullopt);
    f.temp.run([](SqlConnection& c) {
        c.execute(QStringLiteral("DELETE FROM payment_arrangements"));
        c.execute(QStringLiteral("DELETE FROM collection_accounts"));
    });

    // A missing row fails the job with DatabaseError and a message naming what is missing.
    QCOMPARE(failureOf<DatabaseError>(
                 f.payments.recordPayment(gone, kActor, 100, kNow, QStringLiteral("cash"), std::nullopt)),
             QStringLiteral("The account no longer exists."));
    QCOMPARE(failureOf<DatabaseError>(
                 f.payments.recordArrangement(gone, kActor, 100, std::nullopt, std::nullopt, std::nullopt, false)),
             QStringLiteral("The account no longer exists."));
    QCOMPARE(
        failureOf<DatabaseError>(f.payments.setArrangementStatus(goneArrangement, QStringLiteral("active"), kActor)),
        QStringLiteral("The arrangement no longer exists."));

    QVERIFY(f.paymentRows().empty());
    QVERIFY(f.arrangementRows().empty());
    QVERIFY(f.activityRows().empty());
    QVERIFY(test::auditTrail(f.temp.db()).isEmpty());
}

void TestCollectionsPayments::failedAuditWritesNothing()
{
    Fixture f;
    const CollectionAccount account = f.addAccount(QStringLiteral("Ben"), QStringLiteral("90"), 10000);
    const PaymentArrangement arrangement = f.addArrangement(account.uuid, QStringLiteral("pending"), std::nullopt);
    // From here on every audit insert fails.
    f.refuseAuditEntries();

    // Each of the three operations fails with the audit error in its message.
    QVERIFY(failureOf<DatabaseError>(
                f.payments.recordPayment(account, kActor, 4000, kNow, QStringLiteral("cash"), std::nullopt))
                .contains(QStringLiteral("audit refused")));
    QVERIFY(failureOf<DatabaseError>(
                f.payments.recordArrangement(account, kActor, 4000, std::nullopt, std::nullopt, std::nullopt, true))
                .contains(QStringLiteral("audit refused")));
    QVERIFY(failureOf<DatabaseError>(f.payments.setArrangementStatus(arrangement, QStringLiteral("active"), kActor))
                .contains(QStringLiteral("audit refused")));

    // None of the operations' other writes remain: no payment or history rows, and the account and
    // the arrangement match their seeded copies, stamps included.
    QVERIFY(f.paymentRows().empty());
    QVERIFY(f.activityRows().empty());
    QCOMPARE(f.account(account.id), account);
    QCOMPARE(f.arrangementRows(), std::vector<PaymentArrangement>{arrangement});
}

// Each row gives the caller's inputs and the status, signing time and audit details the stored
// arrangement should show.
void TestCollectionsPayments::recordArrangement_data()
{
    QTest::addColumn<bool>("isSigned");
    QTest::addColumn<std::optional<QDateTime>>("firstDueDate");
    QTest::addColumn<std::optional<QString>>("notes");
    QTest::addColumn<std::optional<QString>>("schedule");
    QTest::addColumn<QString>("status");
    QTest::addColumn<std::optional<QDateTime>>("signedAt");
    QTest::addColumn<QString>("detail");

    // A signed arrangement takes its signing time from the clock, kNow, not from the first due
    // date the caller passes.
    QTest::newRow("signed") << true << std::optional(kBackDated) << std::optional(QStringLiteral("half now"))
                            << std::optional(QStringLiteral("6 monthly")) << "signed" << std::optional(kNow)
                            << "Payment arrangement signed for Carla Reyes.";
    // An unsigned one is stored as pending with no signing time; absent due date, notes and
    // schedule stay absent.
    QTest::newRow("proposed, no texts") << false << std::optional<QDateTime>() << std::optional<QString>()
                                        << std::optional<QString>() << "pending" << std::optional<QDateTime>()
                                        << "Payment arrangement proposed for Carla Reyes.";
}

void TestCollectionsPayments::recordArrangement()
{
    QFETCH(bool, isSigned);
    QFETCH(std::optional<QDateTime>, firstDueDate);
    QFETCH(std::optional<QString>, notes);
    QFETCH(std::optional<QString>, schedule);
    QFETCH(QString, status);
    QFETCH(std::optional<QDateTime>, signedAt);
    QFETCH(QString, detail);
    Fixture f;
    const CollectionAccount account = f.addAccount(QStringLiteral("Carla Reyes"), QStringLiteral("60"), 80000);

    await(f.payments.recordArrangement(account, kActor, 60000, firstDueDate, notes, schedule, isSigned));

    const auto rows = f.arrangementRows();
    QCOMPARE(rows.size(), size_t(1));
    const PaymentArrangement& row = rows.front();
    QVERIFY(!row.uuid.isEmpty());
    QCOMPARE(row.accountUuid, account.uuid);
    QCOMPARE(row.amountCents, qint64(60000));
    QCOMPARE(row.schedule, schedule);
    QCOMPARE(row.firstDueDate, firstDueDate);
    QCOMPARE(row.notes, notes);
    QCOMPARE(row.isSigned, isSigned);
    QCOMPARE(row.signedAt, signedAt);
    QCOMPARE(row.status, status);
    // createdBy holds the actor's uuid.
    QCOMPARE(row.createdBy, kActor.uuid);
    QCOMPARE(row.syncStatus, QStringLiteral("pending"));
    // An arrangement writes no history; the account only takes its stamp, so that the arrangement
    // brings it back on a PC that removed it meanwhile.
    CollectionAccount stamped = account;
    // Only updatedAt and the sync state change on the account; the balance and the status stay as
    // they were.
    stamped.updatedAt = kNow;
    stamped.syncStatus = QStringLiteral("pending");
    QCOMPARE(f.account(account.id), stamped);
    QVERIFY(f.activityRows().empty());
    QCOMPARE(test::auditTrail(f.temp.db()),
             QStringList{auditLine(QStringLiteral("record_arrangement"), account.uuid, kActor, detail)});
}

// The expected outcomes follow these rules. Every status but "pending" is signed. A stored signing
// time is always kept. With none stored, moving to a signed status stamps kNow. The audit details
// use a label for each known code and the raw code otherwise.
void TestCollectionsPayments::setArrangementStatus_data()
{
    QTest::addColumn<QString>("from");
    QTest::addColumn<std::optional<QDateTime>>("storedSignedAt");
    QTest::addColumn<QString>("to");
    QTest::addColumn<bool>("isSigned");
    QTest::addColumn<std::optional<QDateTime>>("signedAt");
    QTest::addColumn<QString>("detail");

    const std::optional<QDateTime> none;
    const std::optional<QDateTime> earlier(kEarlier);
    const std::optional<QDateTime> now(kNow);

    // A signed arrangement that breaks keeps its original signing time.
    QTest::newRow("signed to broken keeps the signing time")
        << "signed" << earlier << "broken" << true << earlier << QString::fromUtf8("Arrangement → Broken.");
    QTest::newRow("pending to active stamps now")
        << "pending" << none << "active" << true << now << QString::fromUtf8("Arrangement → Active.");
    QTest::newRow("pending to completed stamps now")
        << "pending" << none << "completed" << true << now << QString::fromUtf8("Arrangement → Completed.");
    // Returning to pending clears isSigned but keeps the stored signing time.
    QTest::newRow("back to pending keeps the signing time") << "active" << earlier << "pending" << false << earlier
                                                            << QString::fromUtf8("Arrangement → Pending signature.");
    QTest::newRow("pending stays unsigned")
        << "pending" << none << "pending" << false << none << QString::fromUtf8("Arrangement → Pending signature.");
    // Signing again after a return to pending keeps the earlier stored time instead of stamping
    // kNow.
    QTest::newRow("re-signed after a return to pending keeps the first time")
        << "pending" << earlier << "signed" << true << earlier << QString::fromUtf8("Arrangement → Signed.");
    // A code with no label still counts as signed, and the audit details show it as stored.
    QTest::newRow("unlisted code reads as stored")
        << "pending" << none << "on_hold" << true << now << QString::fromUtf8("Arrangement → on_hold.");
}

void TestCollectionsPayments::setArrangementStatus()
{
    QFETCH(QString, from);
    QFETCH(std::optional<QDateTime>, storedSignedAt);
    QFETCH(QString, to);
    QFETCH(bool, isSigned);
    QFETCH(std::optional<QDateTime>, signedAt);
    QFETCH(QString, detail);
    Fixture f;
    // A fixed account uuid, so the expected audit line can name it.
    auto account = test::accountRow(QStringLiteral("Rosa"));
    account.uuid = QStringLiteral("acc-uuid");
    f.addAccount(account);
    const PaymentArrangement stored = f.addArrangement(QStringLiteral("acc-uuid"), from, storedSignedAt);
    // The caller's copy is stale: only its id counts, its signing time and account do not.
    PaymentArrangement stale = stored;
    // Clearing the copy's signing time shows that the kept time comes from the stored row.
    stale.signedAt = std::nullopt;
    stale.accountUuid = QStringLiteral("stale-uuid");

    // The audit line must name "acc-uuid" from the stored row, not the copy's "stale-uuid".
    await(f.payments.setArrangementStatus(stale, to, kActor));

    PaymentArrangement expected = stored;
    expected.status = to;
    expected.isSigned = isSigned;
    expected.signedAt = signedAt;
    expected.updatedAt = kNow;
    expected.syncStatus = QStringLiteral("pending");
    QCOMPARE(f.arrangement(stored.id), expected);
    QCOMPARE(test::auditTrail(f.temp.db()),
             QStringList{auditLine(QStringLiteral("arrangement_status"), QStringLiteral("acc-uuid"), kActor, detail)});
}

// Runs the tests without a GUI application; the .moc include is needed because the Q_OBJECT class
// is declared in this .cpp file.
QTEST_GUILESS_MAIN(TestCollectionsPayments)
#include "tst_collections_payments.moc"
