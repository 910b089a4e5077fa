/*
 * Tests the columns an account works out from other rows: outstanding balance and status from
 * payments, and the attempt count and numbering from activities. It also tests the helper that
 * names writes that change a value without advancing its stamp. Each test builds a fresh
 * TempDatabase and inserts an account whose field_stamps JSON sets per-column stamps over a
 * whole-row "*" stamp. It then adds payments or activities, runs AccountBalances or
 * AccountAttempts, and reads values and stamps back through ColumnStamps::stampOfSql. Derived
 * columns must leave updated_at and sync_status as inserted.
 */
#include "data/database/account_attempts.h"
#include "data/database/account_balances.h"
#include "data/database/column_stamps.h"
#include "support/stamped_write_check.h"
#include "support/temp_database.h"

#include <QTest>

using namespace virav;

namespace {

// Every stamp is this many seconds past T.
constexpr qint64 kT = 1'780'000'000;
// Every helper writes to or reads this one account.
const QString kAccount = QStringLiteral("acc-1");

// One account, stamped at T as a whole unless its column stamps say otherwise, and synced.
void addAccount(test::TempDatabase& temp, const QString& status, qint64 outstanding, qint64 balance, qint64 attempts,
                const QString& stamps)
{
    temp.run([&](SqlConnection& c) {
        // updated_at is T + 40, later than any stamp used, so the tests can see it stay put;
        // sync_status starts as synced.
        c.execute(QStringLiteral("INSERT INTO collection_accounts (uuid, customer_name, status, outstanding_cents, "
                                 "balance_before_payments_cents, attempts, field_stamps, created_at, updated_at, "
                                 "sync_status) VALUES (?, 'Juan dela Cruz', ?, ?, ?, ?, ?, ?, ?, 'synced')"),
                  {kAccount, status, outstanding, balance, attempts, stamps, kT, kT + 40});
    });
}

void addPayment(test::TempDatabase& temp, qint64 cents, qint64 stamp)
{
    temp.run([&](SqlConnection& c) {
        // The uuid is pay-<stamp>, so each payment needs its own stamp; payment_date is always T.
        c.execute(QStringLiteral("INSERT INTO collection_payments (uuid, account_uuid, amount_cents, payment_date, "
                                 "created_at, updated_at) VALUES (?, ?, ?, ?, ?, ?)"),
                  {QStringLiteral("pay-%1").arg(stamp), kAccount, cents, kT, stamp, stamp});
    });
}

void addActivity(test::TempDatabase& temp, const QString& type, qint64 stamp, bool removed = false)
{
    temp.run([&](SqlConnection& c) {
        // occurred_at equals the stamp, so stamps order the activities; a removed one gets
        // deleted_at at that same stamp, a live one NULL.
        c.execute(QStringLiteral("INSERT INTO collection_activities (uuid, account_uuid, type, occurred_at, "
                                 "created_at, updated_at, deleted_at) VALUES (?, ?, ?, ?, ?, ?, ?)"),
                  {QStringLiteral("act-%1").arg(stamp), kAccount, type, stamp, stamp, stamp,
                   removed ? SqlValue(stamp) : SqlValue()});
    });
}

// Snapshot of the account: each checked value beside the stamp ColumnStamps reports for it.
struct Stored {
    QString status;
    qint64 statusStamp = 0;
    qint64 outstanding = 0;
    qint64 outstandingStamp = 0;
    qint64 attempts = 0;
    qint64 attemptsStamp = 0;
    qint64 updatedAt = 0;
    QString syncStatus;
};

Stored stored(test::TempDatabase& temp)
{
    return temp.run([](SqlConnection& c) {
        // stampOfSql gives an SQL expression for a column's effective stamp; the aliases let the
        // row be read by name.
        const auto row = c.selectFirst(
            QStringLiteral("SELECT status, %1 AS status_stamp, outstanding_cents, %2 AS outstanding_stamp, attempts, "
                           "%3 AS attempts_stamp, updated_at, sync_status FROM collection_accounts WHERE uuid = ?")
                .arg(ColumnStamps::stampOfSql(QStringLiteral("status")),
                     ColumnStamps::stampOfSql(QStringLiteral("outstanding_cents")),
                     ColumnStamps::stampOfSql(QStringLiteral("attempts"))),
            {kAccount});
        // Each optional is dereferenced, so the account must exist and these columns must not be
        // NULL.
        return Stored{*row->text(u"status"),
                      *row->integer(u"status_stamp"),
                      *row->integer(u"outstanding_cents"),
                      *row->integer(u"outstanding_stamp"),
                      *row->integer(u"attempts"),
                      *row->integer(u"attempts_stamp"),
                      *row->integer(u"updated_at"),
                      *row->text(u"sync_status")};
    });
}

QString stampsText(qint64 statusStamp, qint64 balanceStamp, qint64 attemptsStamp = kT)
{
    // Keys are in alphabetical order; outstanding_cents has no entry and reads the "*" stamp T.
    // For example, stampsText(kT + 10, kT) stamps status at T + 10 and balance and attempts at T.
    return QStringLiteral("{\"*\":%1,\"attempts\":%2,\"balance_before_payments_cents\":%3,\"status\":%4}")
        .arg(kT)
        .arg(attemptsStamp)
        .arg(balanceStamp)
        .arg(statusStamp);
}

}  // namespace

class TestAccountStamps : public QObject {
    Q_OBJECT

private slots:
    void theStatusFollowsTheBalanceWithItsStamp_data();
    void theStatusFollowsTheBalanceWithItsStamp();
    void attemptsAreCountedFromTheirRecords_data();
    void attemptsAreCountedFromTheirRecords();
    void theAccountsOfNewRecordsAreCountedAlone_data();
    void theAccountsOfNewRecordsAreCountedAlone();
    void aWriteThatLeavesItsStampBehindIsNamed_data();
    void aWriteThatLeavesItsStampBehindIsNamed();
};

void TestAccountStamps::theStatusFollowsTheBalanceWithItsStamp_data()
{
    // First row traced: 120000 less the 100000 payment leaves 20000 outstanding; the status stamp
    // T + 10 is before the balance stamp T + 20, so the status becomes in_progress at T + 20.
    QTest::addColumn<QString>("statusBefore");
    QTest::addColumn<qint64>("statusStamp");
    QTest::addColumn<qint64>("balance");      // before payments, read again at T + 20
    QTest::addColumn<qint64>("outstanding");  // as stored before following
    QTest::addColumn<QString>("statusAfter");
    QTest::addColumn<qint64>("statusStampAfter");
    QTest::addColumn<qint64>("outstandingAfter");

    // One payment of 1,000.00 at T + 10.
    QTest::newRow("paid, then the balance read again larger")
        << "paid" << kT + 10 << qint64(120000) << qint64(0) << "in_progress" << kT + 20 << qint64(20000);
    // The status still follows when outstanding already holds the new figure, so follow does not
    // skip on an unchanged balance.
    QTest::newRow("paid, the balance already followed but not the status")
        << "paid" << kT + 10 << qint64(120000) << qint64(20000) << "in_progress" << kT + 20 << qint64(20000);
    QTest::newRow("new, then the balance read again larger")
        << "new" << kT << qint64(120000) << qint64(0) << "in_progress" << kT + 20 << qint64(20000);
    // A status stamped after the balance (T + 30 against T + 20) wins and keeps its stamp.
    QTest::newRow("paid set after the balance was read again")
        << "paid" << kT + 30 << qint64(120000) << qint64(0) << "paid" << kT + 30 << qint64(20000);
    // lost stays lost although stamped before the balance, unlike paid or new.
    QTest::newRow("lost before the balance was read again")
        << "lost" << kT + 5 << qint64(120000) << qint64(0) << "lost" << kT + 5 << qint64(20000);
    // 100000 less 100000 is 0, so in_progress becomes paid at T + 20.
    QTest::newRow("still working when the balance read again is paid off")
        << "in_progress" << kT + 10 << qint64(100000) << qint64(20000) << "paid" << kT + 20 << qint64(0);
}

void TestAccountStamps::theStatusFollowsTheBalanceWithItsStamp()
{
    QFETCH(QString, statusBefore);
    QFETCH(qint64, statusStamp);
    QFETCH(qint64, balance);
    QFETCH(qint64, outstanding);
    QFETCH(QString, statusAfter);
    QFETCH(qint64, statusStampAfter);
    QFETCH(qint64, outstandingAfter);

    test::TempDatabase temp;
    // Balance stamp T + 20 is the moment each row's status stamp is weighed against.
    addAccount(temp, statusBefore, outstanding, balance, 0, stampsText(statusStamp, kT + 20));
    addPayment(temp, 100000, kT + 10);
    temp.run([](SqlConnection& c) { AccountBalances(c).follow(kAccount.toStdString()); });

    const Stored after = stored(temp);
    QCOMPARE(after.status, statusAfter);
    QCOMPARE(after.statusStamp, statusStampAfter);
    QCOMPARE(after.outstanding, outstandingAfter);
    // outstanding_cents changes value, yet its stamp stays the whole-row T.
    QCOMPARE(after.outstandingStamp, kT);
    // Worked out alike on every PC: nothing to send.
    QCOMPARE(after.updatedAt, kT + 40);
    QCOMPARE(after.syncStatus, QStringLiteral("synced"));
}

void TestAccountStamps::attemptsAreCountedFromTheirRecords_data()
{
    QTest::addColumn<QString>("way");
    QTest::newRow("one account") << QStringLiteral("follow");
    QTest::newRow("a list of accounts") << QStringLiteral("followAll");
    QTest::newRow("the accounts of new records") << QStringLiteral("followAllAfter");
}

void TestAccountStamps::attemptsAreCountedFromTheirRecords()
{
    QFETCH(QString, way);
    test::TempDatabase temp;
    // The count starts wrong at 1, with its own stamp T + 5, to show the count is replaced while
    // the stamp holds.
    addAccount(temp, QStringLiteral("in_progress"), 100000, 100000, 1, stampsText(kT, kT, kT + 5));
    addActivity(temp, QStringLiteral("call"), kT + 4);
    addActivity(temp, QStringLiteral("call"), kT + 3);
    // Removed, so it neither counts nor gets a number.
    addActivity(temp, QStringLiteral("call"), kT + 6, true);
    addActivity(temp, QStringLiteral("sms"), kT + 7);
    // A note is no attempt; calls and sms are.
    addActivity(temp, QStringLiteral("note"), kT + 8);
    temp.run([&way](SqlConnection& c) {
        const std::string account = kAccount.toStdString();
        if (way == u"follow")
            AccountAttempts(c).follow(account);
        else if (way == u"followAll")
            AccountAttempts(c).followAll({account});
        else
            AccountAttempts(c).followAllAfter(0);
    });

    const Stored after = stored(temp);
    // 3 = the calls at T + 3 and T + 4 plus the sms at T + 7.
    QCOMPARE(after.attempts, 3);
    // Worked out alike on every PC: no stamp moves, nothing to send.
    QCOMPARE(after.attemptsStamp, kT + 5);
    QCOMPARE(after.updatedAt, kT + 40);
    QCOMPARE(after.syncStatus, QStringLiteral("synced"));
    // The live attempts are numbered in the order they happened; others carry no number.
    const QStringList numbers = temp.run([](SqlConnection& c) {
        QStringList found;
        // Ordering by uuid is ordering by time here, because every act-<T + n> has the same number
        // of digits.
        c.scanRows(QStringLiteral("SELECT uuid, attempt_no FROM collection_activities ORDER BY uuid"), {},
                   [&found](const RowView& row) {
                       const QByteArrayView uuid = row.utf8(0);
                       found << QString::fromUtf8(uuid.data(), uuid.size()) + QLatin1Char('=') +
                                    (row.isNull(1) ? QStringLiteral("-") : QString::number(row.integer(1)));
                   });
        return found;
    });
    const auto at = [](qint64 seconds, const char* number) {
        return QStringLiteral("act-%1=%2").arg(kT + seconds).arg(QString::fromLatin1(number));
    };
    // Numbered by occurred_at, not by insertion: the call at T + 3 was inserted second yet gets 1.
    QCOMPARE(numbers, (QStringList{at(3, "1"), at(4, "2"), at(6, "-"), at(7, "3"), at(8, "-")}));
}

void TestAccountStamps::aWriteThatLeavesItsStampBehindIsNamed_data()
{
    QTest::addColumn<QString>("write");
    QTest::addColumn<QStringList>("faults");

    // A SET fragment from ColumnStamps that stamps status at T + 50, so the write below carries
    // its stamp.
    const QString stamped = ColumnStamps::assignmentSql(QStringLiteral("%1").arg(kT + 50),
                                                        {{QStringLiteral("status"), QStringLiteral("1")}});
    // A fault reads table.column of uuid: old value at old stamp -> new value at new stamp; with
    // no new stamp, both read T + 10.
    QTest::newRow("a status changed without its stamp")
        << QStringLiteral("UPDATE collection_accounts SET status = 'in_progress'")
        << QStringList{QStringLiteral("collection_accounts.status of acc-1: \"paid\" at %1 -> \"in_progress\" at %1")
                           .arg(kT + 10)};
    QTest::newRow("a status changed with its stamp")
        << QStringLiteral("UPDATE collection_accounts SET status = 'in_progress', %1").arg(stamped) << QStringList();
    // As a merge would take it: a value over none, at the same stamp.
    QTest::newRow("a token given where there was none")
        << QStringLiteral("UPDATE collection_accounts SET token = 'tok-1'") << QStringList();
    // With field_stamps NULL the status stamp reads as updated_at, here T + 5, below its earlier T
    // + 10.
    QTest::newRow("a stamp moved back")
        << QStringLiteral("UPDATE collection_accounts SET status = 'lost', field_stamps = NULL, updated_at = %1")
               .arg(kT + 5)
        << QStringList{QStringLiteral("collection_accounts.status of acc-1: \"paid\" at %1 -> \"lost\" at %2")
                           .arg(kT + 10)
                           .arg(kT + 5)};
}

// The check the sync tests run on every write of an account or a user.
void TestAccountStamps::aWriteThatLeavesItsStampBehindIsNamed()
{
    QFETCH(QString, write);
    QFETCH(QStringList, faults);

    test::TempDatabase temp;
    // Status paid at T + 10; balance and attempts at T.
    addAccount(temp, QStringLiteral("paid"), 0, 100000, 0, stampsText(kT + 10, kT));
    // Set up before the write so it can weigh the row as it stood.
    test::StampedWriteCheck check(temp);
    temp.run([&write](SqlConnection& c) { c.execute(write); });
    QCOMPARE(check.takeFaults(), faults);
    // takeFaults empties the list, so a second call finds nothing.
    QCOMPARE(check.takeFaults(), QStringList());
}

void TestAccountStamps::theAccountsOfNewRecordsAreCountedAlone_data()
{
    QTest::addColumn<bool>("aTimeInText");
    QTest::newRow("times as integers") << false;
    // A time stored as text orders after every integer, as SQL orders it.
    QTest::newRow("a time stored as text") << true;
}

// Only the accounts that hold a record above the id are counted again; among attempts at the same
// moment the uuid decides, and an account whose attempts are gone counts none.
void TestAccountStamps::theAccountsOfNewRecordsAreCountedAlone()
{
    QFETCH(bool, aTimeInText);
    test::TempDatabase temp;
    // Accounts with a stored count and no field_stamps.
    const auto add = [&temp](const QString& account, qint64 attempts) {
        temp.run([&](SqlConnection& c) {
            c.execute(QStringLiteral("INSERT INTO collection_accounts (uuid, customer_name, attempts, created_at, "
                                     "updated_at, sync_status) VALUES (?, 'Ana Reyes', ?, ?, ?, 'synced')"),
                      {account, attempts, kT, kT});
        });
    };
    // Every activity starts with attempt_no 9, so any number left untouched still shows as 9.
    const auto log = [&temp](const QString& uuid, const QString& account, const SqlValue& at, const QString& type) {
        temp.run([&](SqlConnection& c) {
            c.execute(QStringLiteral("INSERT INTO collection_activities (uuid, account_uuid, type, occurred_at, "
                                     "attempt_no, created_at, updated_at) VALUES (?, ?, ?, ?, 9, ?, ?)"),
                      {uuid, account, type, at, kT, kT});
        });
    };
    add(QStringLiteral("old"), 7);
    add(QStringLiteral("new"), 0);
    add(QStringLiteral("emptied"), 4);
    log(QStringLiteral("o-1"), QStringLiteral("old"), kT, QStringLiteral("call"));
    log(QStringLiteral("n-1"), QStringLiteral("new"), kT + 9, QStringLiteral("call"));
    // Highest id before the later rows; value_or(0) covers an empty table.
    const qint64 before = temp.run([](SqlConnection& c) {
        return c.selectFirst(QStringLiteral("SELECT MAX(id) AS id FROM collection_activities"))
            ->integer(u"id")
            .value_or(0);
    });
    log(QStringLiteral("n-c"), QStringLiteral("new"), kT + 5, QStringLiteral("sms"));
    log(QStringLiteral("n-b"), QStringLiteral("new"), kT + 5, QStringLiteral("call"));
    // The two data rows differ only in this occurred_at, text or integer.
    log(QStringLiteral("n-a"), QStringLiteral("new"),
        aTimeInText ? SqlValue(QStringLiteral("yesterday")) : SqlValue(kT + 5), QStringLiteral("field"));
    // The only new activity of emptied is a note, so it has no attempts left.
    log(QStringLiteral("e-1"), QStringLiteral("emptied"), kT, QStringLiteral("note"));

    // Only new and emptied hold activities above before, so only they are recounted.
    temp.run([before](SqlConnection& c) { AccountAttempts(c).followAllAfter(before); });

    const QStringList figures = temp.run([](SqlConnection& c) {
        QStringList found;
        c.scanRows(QStringLiteral("SELECT uuid, attempts FROM collection_accounts ORDER BY uuid"), {},
                   [&found](const RowView& row) {
                       found << QString::fromUtf8(row.utf8(0).toByteArray()) + u'=' + QString::number(row.integer(1));
                   });
        c.scanRows(QStringLiteral("SELECT uuid, attempt_no FROM collection_activities ORDER BY uuid"), {},
                   [&found](const RowView& row) {
                       found << QString::fromUtf8(row.utf8(0).toByteArray()) + u'=' + QString::number(row.integer(1));
                   });
        return found;
    });
    // "old" holds nothing new: its count and numbers stay as they were, wrong as they are.
    const QStringList expected =
        aTimeInText ? QStringList{QStringLiteral("emptied=0"), QStringLiteral("new=4"), QStringLiteral("old=7"),
                                  QStringLiteral("e-1=9"),     QStringLiteral("n-1=3"), QStringLiteral("n-a=4"),
                                  QStringLiteral("n-b=1"),     QStringLiteral("n-c=2"), QStringLiteral("o-1=9")}
                    : QStringList{QStringLiteral("emptied=0"), QStringLiteral("new=4"), QStringLiteral("old=7"),
                                  QStringLiteral("e-1=9"),     QStringLiteral("n-1=4"), QStringLiteral("n-a=1"),
                                  QStringLiteral("n-b=2"),     QStringLiteral("n-c=3"), QStringLiteral("o-1=9")};
    // Integers: n-a, n-b and n-c tie at T + 5 and take 1, 2, 3 by uuid, then n-1 at T + 9 takes 4.
    // Text: n-a sorts last as 4, so n-b=1, n-c=2, n-1=3. The field visit counts, giving new=4;
    // emptied drops to 0 while its note keeps 9.
    QCOMPARE(figures, expected);
}

QTEST_GUILESS_MAIN(TestAccountStamps)
#include "tst_account_stamps.moc"
