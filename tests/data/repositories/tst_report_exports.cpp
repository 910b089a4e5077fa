/*
 * Tests the CSV exports of ReportExports against a temporary database: the call log export and the
 * commission report writer. Each test builds a Fixture, inserts accounts and activity rows, runs
 * an export into a file inside a temporary folder, and reads the file back to compare counts or
 * exact bytes. The call log export is asynchronous and is awaited, while writeCommissionCsv is
 * called directly; both return the number of data rows written. The cases cover range limits,
 * newest-first order, code labels, CSV quoting, formula guards, local-time dates across offset
 * changes, replacement of an old file and failure on a missing folder.
 */
#include "core/collections/report_texts.h"
#include "core/platform/uuid.h"
#include "data/repositories/report_exports.h"
#include "support/await_future.h"
#include "support/collections_rows.h"
#include "support/temp_database.h"
#include "support/user_rows.h"

#include <QFile>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>

#include <ctime>
#include <stdexcept>
#include <tuple>

using namespace virav;
using test::await;

namespace {

// The range is inclusive to the second at both ends: tests place rows exactly on kFrom and kTo and
// one second outside each.
const QDateTime kFrom(QDate(2026, 3, 1), QTime(0, 0, 0));
const QDateTime kTo(QDate(2026, 3, 31), QTime(23, 59, 59));

struct Fixture {
    // Declared first because members are built in declaration order and the next three
    // initializers already use temp.db().
    test::TempDatabase temp;
    const Actor actor = test::actorOf(test::storeActor(temp.db(), {QStringLiteral("admin-1"), QStringLiteral("Ada")}));
    ReportExports exports{temp.db()};
    // The export writes what its user may see: a super administrator sees every call.
    const Actor viewer = test::actorOf(test::storeUser(
        temp.db(), {.username = QStringLiteral("boss"), .role = AppRole::SuperAdmin, .uuid = QStringLiteral("boss")}));
    // Every output path is built inside this folder, so written files are removed along with the
    // fixture.
    QTemporaryDir dir;

    // Inserts one account row with the given display name and returns its uuid, so activities can
    // point at it.
    QString account(const QString& name)
    {
        auto row = test::accountRow(name);
        test::insertRow(temp, row);
        return row.uuid.value();
    }

    void activities(int count, const QString& accountUuid, const QString& type, const QDateTime& at,
                    bool deleted = false)
    {
        // The lambda captures by value, so the arguments are copied into the database call; all
        // rows go in under one transaction that commits after the loop.
        temp.run([=](SqlConnection& c) {
            Transaction transaction(c);
            for (int i = 0; i < count; ++i) {
                auto row = test::activityRow(accountUuid, type);
                // Each row is one second after the previous, so 1500 rows from kFrom end at kFrom
                // + 1499 s and the newest-first order is fixed.
                row.occurredAt = at.addSecs(i);
                if (deleted)
                    row.deletedAt = std::optional<QDateTime>(at);
                c.insert(row);
            }
            transaction.commit();
        });
    }

    QString path(const char* name) const { return dir.filePath(QString::fromLatin1(name)); }
};

// A file that cannot be opened yields a marker text instead of empty bytes, so a comparison fails
// with a readable value and is never confused with an empty export.
QByteArray fileBytes(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QByteArrayLiteral("<missing>");
    return file.readAll();
}

}  // namespace

class TestReportExports : public QObject {
    Q_OBJECT

private slots:
    void callLogExportWritesEveryRecordOfTheRange();
    void callLogExactBytes();
    void callLogGuardsFormulaTexts();
    void callLogDatesFollowTheLocalClock_data();
    void callLogDatesFollowTheLocalClock();
    void emptyRangeWritesTheHeaderAlone();
    void unwritablePathFailsAndLeavesNothing();
    void commissionFileExactBytes();
};

void TestReportExports::callLogExportWritesEveryRecordOfTheRange()
{
    Fixture f;
    const QString acc = f.account(QStringLiteral("Ana"));
    // More than the screen's 2000, over the whole range to its last second.
    f.activities(1500, acc, QStringLiteral("call"), kFrom);
    // The 600 rows start at kTo − 599 s, so the last one lands exactly on kTo.
    f.activities(600, acc, QStringLiteral("sms"), kTo.addSecs(-599));
    f.activities(3, acc, QStringLiteral("field"), QDateTime(QDate(2026, 3, 15), QTime(9, 0)));
    // Not in the file: outside the range, deleted, not a contact attempt.
    f.activities(2, acc, QStringLiteral("call"), kFrom.addSecs(-2));
    // With the two rows at kFrom − 2 s and kFrom − 1 s, these 12 rows (2 + 1 + 4 + 5) must all be
    // left out.
    f.activities(1, acc, QStringLiteral("call"), kTo.addSecs(1));
    f.activities(4, acc, QStringLiteral("call"), kFrom, true);
    f.activities(5, acc, QStringLiteral("note"), kFrom);

    const QString path = f.path("call-logs.csv");
    // 1500 calls + 600 sms + 3 field visits = 2103 records.
    QCOMPARE(await(f.exports.exportCallLogs(path, kFrom, kTo, f.viewer)), qint64(2103));
    const QList<QByteArray> lines = fileBytes(path).split('\n');
    // Header plus 2103 records gives 2104 pieces only because the last record has no trailing
    // newline.
    QCOMPARE(lines.size(), 2104);
    // Newest first: the last second of the range leads, the first second ends the file.
    QVERIFY(lines.at(1).startsWith(kTo.toString(QStringLiteral("yyyy-MM-dd HH:mm")).toUtf8() + ",Ana,,sms,"));
    // Only the minute is written, so any of the first 60 calls would match here; the check fixes
    // the date and fields, not which row ends the file.
    QVERIFY(lines.last().startsWith(kFrom.toString(QStringLiteral("yyyy-MM-dd HH:mm")).toUtf8() + ",Ana,,call,"));
}

void TestReportExports::callLogExactBytes()
{
    Fixture f;
    // The comma in the name forces this field into double quotes in every row below.
    const QString acc = f.account(QStringLiteral("Cruz, Ana"));
    const QDateTime first(QDate(2026, 3, 2), QTime(8, 5, 0));
    const QDateTime second(QDate(2026, 3, 2), QTime(17, 45, 30));
    f.temp.run([&](SqlConnection& c) {
        auto call = test::activityRow(acc, QStringLiteral("call"));
        call.occurredAt = first;
        call.agentName = std::optional<QString>(QStringLiteral("Ben \"B\" Reyes"));
        call.direction = std::optional<QString>(QStringLiteral("out"));
        call.connected = std::optional<bool>(true);
        call.dispositionGroup = std::optional<QString>(QStringLiteral("ptp"));
        call.attemptNo = std::optional<qint64>(2);
        call.responseType = std::optional<QString>(QStringLiteral("ptp"));
        // The embedded newline stays inside the quoted field, so this record spans two physical
        // lines of the file.
        call.remarks = std::optional<QString>(QStringLiteral("pays Friday\nafter payday"));
        c.insert(call);
        // An activity whose account does not exist is still exported, with a fixed placeholder in
        // the Customer column.
        auto sms = test::activityRow(QStringLiteral("no-such-account"), QStringLiteral("sms"));
        sms.occurredAt = second;
        sms.remarks = std::nullopt;
        c.insert(sms);
        // Labels by code, the same code twice, and codes without a label written as stored.
        for (const auto& [seconds, disposition, response] :
             {std::tuple(10, "paid", "nego"), std::tuple(20, "paid", "dispute"), std::tuple(30, "odd,code", "x\"y")}) {
            auto field = test::activityRow(acc, QStringLiteral("field"));
            // The offsets of 10, 20 and 30 s give 17:45:40, 17:45:50 and 17:46:00, placing the
            // third row in a later minute.
            field.occurredAt = second.addSecs(seconds);
            field.disposition = std::optional<QString>(QString::fromUtf8(disposition));
            field.connected = std::optional<bool>(false);
            field.responseType = std::optional<QString>(QString::fromUtf8(response));
            field.remarks = std::nullopt;
            c.insert(field);
        }
    });

    const QString path = f.path("exact.csv");
    QCOMPARE(await(f.exports.exportCallLogs(path, kFrom, kTo, f.viewer)), qint64(5));
    // Newest first: 17:46:00, 17:45:50, 17:45:40, 17:45:30, 08:05. Seconds are cut, not rounded,
    // so 17:45:50 prints as 17:45. Connected prints Yes or No, or nothing when unset.
    const QByteArray expected =
        "Date,Customer,Agent,Type,Direction,Disposition,Connected,Group,AttemptNo,Response,Remarks\n"
        "2026-03-02 17:46,\"Cruz, Ana\",,field,,\"odd,code\",No,,,\"x\"\"y\",\n"
        "2026-03-02 17:45,\"Cruz, Ana\",,field,,Paid / Settled,No,,,Dispute,\n"
        "2026-03-02 17:45,\"Cruz, Ana\",,field,,Paid / Settled,No,,,For Negotiation,\n"
        "2026-03-02 17:45,\xE2\x80\x94,,sms,,,,,,,\n"
        "2026-03-02 08:05,\"Cruz, Ana\",\"Ben \"\"B\"\" Reyes\",call,out,,Yes,ptp,2,Promise to Pay,"
        "\"pays Friday\nafter payday\"";
    QCOMPARE(fileBytes(path), expected);
}

// A customer, agent, code or remark that a spreadsheet would run as a formula is written as text.
void TestReportExports::callLogGuardsFormulaTexts()
{
    Fixture f;
    // The name is first prefixed with a quote mark and then CSV-quoted, because it contains commas
    // and double quotes.
    const QString acc = f.account(QStringLiteral("=HYPERLINK(\"http://x.example\",\"pay\")"));
    f.temp.run([&](SqlConnection& c) {
        auto call = test::activityRow(acc, QStringLiteral("call"));
        call.occurredAt = QDateTime(QDate(2026, 3, 2), QTime(8, 5, 0));
        call.agentName = std::optional<QString>(QStringLiteral("@agent"));
        call.disposition = std::optional<QString>(QStringLiteral("=odd"));
        call.dispositionGroup = std::optional<QString>(QStringLiteral("+g"));
        call.attemptNo = std::optional<qint64>(3);
        // A leading tab is guarded as well; the tab is written as is, with no surrounding double
        // quotes.
        call.responseType = std::optional<QString>(QStringLiteral("\tx"));
        call.remarks = std::optional<QString>(QStringLiteral("-1 day"));
        c.insert(call);
    });

    const QString path = f.path("guarded.csv");
    QCOMPARE(await(f.exports.exportCallLogs(path, kFrom, kTo, f.viewer)), qint64(1));
    // Only the first data line is compared; AttemptNo 3 is a number and gets no prefix.
    QCOMPARE(
        fileBytes(path).split('\n').value(1),
        QByteArray("2026-03-02 08:05,\"'=HYPERLINK(\"\"http://x.example\"\",\"\"pay\"\")\",'@agent,call,,'=odd,,'+g,3,"
                   "'\tx,'-1 day"));
}

// Dates are local wall-clock minutes, also across a change of the zone's offset, in a zone whose
// offset is not whole hours and one whose change falls in the middle of a UTC hour.
void TestReportExports::callLogDatesFollowTheLocalClock_data()
{
    QTest::addColumn<QByteArray>("zone");
    QTest::addColumn<QDateTime>("start");
    QTest::newRow("New York, spring forward")
        << QByteArray("America/New_York") << QDateTime(QDate(2026, 3, 8), QTime(0, 0), Qt::UTC);
    QTest::newRow("New York, fall back") << QByteArray("America/New_York")
                                         << QDateTime(QDate(2026, 11, 1), QTime(0, 0), Qt::UTC);
    QTest::newRow("Lord Howe, half an hour in mid-hour")
        << QByteArray("Australia/Lord_Howe") << QDateTime(QDate(2026, 10, 3), QTime(6, 0), Qt::UTC);
    QTest::newRow("Kathmandu, a quarter-hour offset")
        << QByteArray("Asia/Kathmandu") << QDateTime(QDate(2026, 3, 1), QTime(0, 0), Qt::UTC);
}

void TestReportExports::callLogDatesFollowTheLocalClock()
{
    QFETCH(QByteArray, zone);
    QFETCH(QDateTime, start);
    const QByteArray previousZone = qgetenv("TZ");
    // The guard restores TZ and calls tzset again when the function exits, including when a failed
    // QCOMPARE returns early.
    const auto restoreZone = qScopeGuard([&] {
        qputenv("TZ", previousZone);
        tzset();
    });
    // TZ must be set and tzset called before any local time is formatted, so the export and
    // callLogDate below both use the zone under test.
    qputenv("TZ", zone);
    tzset();

    Fixture f;
    const QString acc = f.account(QStringLiteral("Ana"));
    // 433 s does not divide a minute, so seconds vary from row to row; 86400 / 433 gives 199 rows
    // spanning 86167 s, all within one day of start.
    constexpr int kStepSeconds = 7 * 60 + 13;
    constexpr int kCount = 24 * 3600 / kStepSeconds;
    f.temp.run([&](SqlConnection& c) {
        Transaction transaction(c);
        for (int i = 0; i < kCount; ++i) {
            auto row = test::activityRow(acc, QStringLiteral("call"));
            row.occurredAt = start.addSecs(qint64(i) * kStepSeconds);
            c.insert(row);
        }
        transaction.commit();
    });
    const QString path = f.path("zone.csv");
    QCOMPARE(await(f.exports.exportCallLogs(path, start, start.addDays(1), f.viewer)), qint64(kCount));
    QList<QByteArray> dates;
    // mid(1) skips the header, and each date ends at its line's first comma, since dates contain
    // no comma.
    for (const QByteArray& line : fileBytes(path).split('\n').mid(1))
        dates << line.left(line.indexOf(','));
    QStringList expected;
    // Expected dates are built newest first with the same formatter while the test zone is still
    // in effect, so both sides use the same local offsets.
    for (int i = kCount - 1; i >= 0; --i)
        expected << ReportTexts::callLogDate(start.addSecs(qint64(i) * kStepSeconds));
    QStringList written;
    for (const QByteArray& date : dates)
        written << QString::fromUtf8(date);
    QCOMPARE(written, expected);
}

void TestReportExports::emptyRangeWritesTheHeaderAlone()
{
    Fixture f;
    const QString path = f.path("empty.csv");
    {
        // A longer file there before is replaced, not overwritten in part.
        QFile old(path);
        // The 4096 bytes are far longer than the header, so leftover bytes would show after it if
        // the file were only partly overwritten.
        QVERIFY(old.open(QIODevice::WriteOnly));
        old.write(QByteArray(4096, 'x'));
    }
    QCOMPARE(await(f.exports.exportCallLogs(path, kFrom, kTo, f.viewer)), qint64(0));
    // With no records the file is exactly the header with no newline after it.
    QCOMPARE(fileBytes(path),
             QByteArray("Date,Customer,Agent,Type,Direction,Disposition,Connected,Group,AttemptNo,Response,Remarks"));
}

void TestReportExports::unwritablePathFailsAndLeavesNothing()
{
    Fixture f;
    // The subfolder is never created, so opening the file must fail.
    const QString path = f.path("missing-folder/call-logs.csv");
    // The asynchronous export reports the failure as std::runtime_error thrown out of await.
    QVERIFY_THROWS_EXCEPTION(std::runtime_error, await(f.exports.exportCallLogs(path, kFrom, kTo, f.viewer)));
    QVERIFY(!QFile::exists(path));
    // Even an empty report fails at the same path, and again no file is left behind.
    QVERIFY_THROWS_EXCEPTION(std::runtime_error, ReportExports::writeCommissionCsv(path, {}));
    QVERIFY(!QFile::exists(path));
}

void TestReportExports::commissionFileExactBytes()
{
    Fixture f;
    CommissionReport report;
    // A reversed payment: the name is guarded, the negative figures stay numbers.
    report.rows = {{QStringLiteral("Reyes, Ben"), 3, 2000000, 300000, 100000, 50000},
                   {QStringLiteral("Ana"), 1, 0, 0, 0, 50000},
                   {QStringLiteral("-Cruz"), 1, -50000, -7500, -2500, 0}};
    report.total = {QStringLiteral("TOTAL"), 4, 2000000, 300000, 100000, 100000};
    const QString path = f.path("commission-report.csv");
    // Three data rows; the total line is written but not counted.
    QCOMPARE(ReportExports::writeCommissionCsv(path, report), qint64(3));
    // Eff Rate is Actual CF / Collected × 100, so 300000 / 2000000 gives 15.00 and −7500 / −50000
    // also 15.00. Ana's zero collection prints 0.00, and the total row leaves the rate empty. In
    // these rows Payout is the larger of Commission and Base Allowance, while the total Payout
    // 1,500.00 is the sum of the rows' payouts.
    QCOMPARE(fileBytes(path), QByteArray("Agent,Payments,Collected (AC),Actual CF,Eff Rate %,Commission,Base Allowance,"
                                         "Payout\n"
                                         "\"Reyes, Ben\",3,\"20,000.00\",\"3,000.00\",15.00,\"1,000.00\",500.00,"
                                         "\"1,000.00\"\n"
                                         "Ana,1,0.00,0.00,0.00,0.00,500.00,500.00\n"
                                         "'-Cruz,1,-500.00,-75.00,15.00,-25.00,0.00,0.00\n"
                                         "TOTAL,4,\"20,000.00\",\"3,000.00\",,\"1,000.00\",\"1,000.00\",\"1,500.00\""));
}

QTEST_GUILESS_MAIN(TestReportExports)
#include "tst_report_exports.moc"
