// Hostile or broken hub answers. A pulled row that names its record by anything but a record key,
// or holds a value that no reader of its table could take (a stamp outside 2000..9999, an amount
// beyond the largest, a text that is no valid text for its column), is refused, counted and named,
// and nothing stored becomes unreadable; no answer is read past the limit, whatever its framing;
// sealed rows that a later copy replaced are released and not reported; a failed synchronisation
// tells what it did before it stopped, and a redirect says where it points. Everything on
// 127.0.0.1, every loop bounded in count and in time.

#include "core/platform/uuid.h"
#include "core/sync/sync_error.h"
#include "data/repositories/local_sync_store.h"
#include "support/collections_rows.h"
#include "support/sync_hub_process.h"
#include "support/sync_pc.h"
#include "support/temp_database.h"
#include "support/ui_await.h"
#include "tables/collection_accounts_table.h"
#include "tables/collection_payments_table.h"
#include "tables/message_templates_table.h"
#include "tables/roles_table.h"

#include <QDateTime>
#include <QDeadlineTimer>
#include <QSemaphore>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>
#include <QThread>

#include <atomic>
#include <limits>
#include <memory>

using namespace virav;
using nlohmann::json;
using test::SyncHubProcess;
using test::SyncPc;

namespace {

constexpr qint64 kLargestInteger = std::numeric_limits<qint64>::max();
constexpr qint64 kYear2000 = 946684800;          // 2000-01-01T00:00:00Z
constexpr qint64 kLastSecond = 253402300799;     // 9999-12-31T23:59:59Z
constexpr qint64 kBeforeYearOne = -62135596801;  // 0000-12-31T23:59:59Z
constexpr qint64 kLargestAmount = 99'999'999'999'999;

qint64 now()
{
    return QDateTime::currentSecsSinceEpoch();
}

// A sound row of the table, as another PC of the office would send it.
json soundRow(const QString& table)
{
    json row{{"uuid", platform::newUuid().toStdString()}, {"created_at", now()}, {"updated_at", now()}};
    if (table == QLatin1String("collection_accounts"))
        row["customer_name"] = "Ana Reyes";
    else if (table == QLatin1String("collection_payments"))
        row.update(
            {{"account_uuid", platform::newUuid().toStdString()}, {"amount_cents", 50000}, {"payment_date", now()}});
    else if (table == QLatin1String("message_templates"))
        row.update({{"name", "Reminder"}, {"body", "Please pay."}});
    else if (table == QLatin1String("roles"))
        row["name"] = "Collector";
    return row;
}

// The hub's next pull answer: this one row, then the hub's own answers again.
void answerOnce(SyncHubProcess& hub, const QString& table, const json& row)
{
    const json page{{"server_seq", 1}, {"changes", {{table.toStdString(), json::array({row})}}}};
    hub.setFault({{"path", "/sync/pull"}, {"times", 1}, {"status", 200}, {"body", page.dump()}});
}

// Every row of Row's table read as its record: what every screen and report does.
template <class Row>
size_t readWhole(test::TempDatabase& temp)
{
    const QString sql = QStringLiteral("SELECT * FROM %1").arg(Row::Table::definition().sqlName);
    return temp.run([sql](SqlConnection& c) { return c.selectRows<Row>(sql).size(); });
}

size_t readWhole(test::TempDatabase& temp, const QString& table)
{
    if (table == QLatin1String("collection_payments"))
        return readWhole<CollectionPayment>(temp);
    if (table == QLatin1String("message_templates"))
        return readWhole<MessageTemplate>(temp);
    if (table == QLatin1String("roles"))
        return readWhole<Role>(temp);
    return readWhole<CollectionAccount>(temp);
}

int heldCount(SyncPc& pc)
{
    return pc.count(QStringLiteral("SELECT COUNT(*) FROM app_settings WHERE key LIKE 'sync_held:%'"));
}

// An account stored as an older file may hold it: its stamp written as it is, by SQL.
QString storeAccountStamped(test::TempDatabase& temp, qint64 stamp)
{
    const QString uuid = platform::newUuid();
    temp.run([uuid, stamp](SqlConnection& c) {
        c.execute(QStringLiteral("INSERT INTO collection_accounts (uuid, customer_name, updated_at, sync_status) "
                                 "VALUES (?, 'Ana Reyes', ?, 'pending')"),
                  {uuid, stamp});
    });
    return uuid;
}

// The account's stamp and its SQL type.
std::pair<qint64, QString> stampOf(test::TempDatabase& temp, const QString& uuid)
{
    return temp.run([uuid](SqlConnection& c) {
        const auto row = c.selectFirst(QStringLiteral("SELECT CAST(updated_at AS INTEGER) AS stamp, typeof(updated_at) "
                                                      "AS kind FROM collection_accounts WHERE uuid = ?"),
                                       {uuid});
        return std::make_pair(*row->integer(u"stamp"), *row->text(u"kind"));
    });
}

// A hub that answers one request with an endless body (until `cap` bytes), as fast as the
// connection takes it, from a thread of its own, as a hub on another PC would: a PC that reads
// without bound is outrun. Counts what it handed to the connection. The body is framed as the test
// asks: chunked, or ended by closing.
class EndlessHub : public QThread {
public:
    enum class Framing { Chunked, UntilClosed };

    EndlessHub(Framing framing, qint64 cap) : framing_(framing), cap_(cap)
    {
        start();
        listening_.acquire();
    }
    ~EndlessHub() override
    {
        stop_ = true;
        wait();
    }
    EndlessHub(const EndlessHub&) = delete;
    EndlessHub& operator=(const EndlessHub&) = delete;

    QString url() const { return QStringLiteral("http://127.0.0.1:%1").arg(port_.load()); }
    qint64 sent() const { return sent_; }
    bool ended() const { return ended_; }

protected:
    void run() override
    {
        QTcpServer server;
        server.listen(QHostAddress::LocalHost);
        port_ = server.serverPort();
        listening_.release();
        serve(server);
        ended_ = true;
    }

private:
    static constexpr qint64 kPiece = 64 << 10;
    static constexpr qint64 kQueued = 256 << 10;  // at most this much waits in the socket's own buffer

    bool goesOn(const QTcpSocket& socket, const QDeadlineTimer& deadline) const
    {
        return !stop_ && !deadline.hasExpired() && socket.state() == QAbstractSocket::ConnectedState;
    }

    void serve(QTcpServer& server)
    {
        const QDeadlineTimer deadline(30000);
        if (!server.waitForNewConnection(20000))
            return;
        const std::unique_ptr<QTcpSocket> socket(server.nextPendingConnection());
        QByteArray request;
        while (!request.contains("\r\n\r\n") && goesOn(*socket, deadline)) {
            if (socket->waitForReadyRead(100))
                request += socket->readAll();
        }
        socket->write("HTTP/1.1 200 OK\r\nContent-Type: application/json\r\n");
        socket->write(framing_ == Framing::Chunked ? "Transfer-Encoding: chunked\r\n\r\n"
                                                   : "Connection: close\r\n\r\n");
        QByteArray piece = "{\"pad\":\"" + QByteArray(kPiece - 8, 'x');
        while (sent_ < cap_ && goesOn(*socket, deadline)) {
            socket->write(framing_ == Framing::Chunked ? QByteArray::number(kPiece, 16) + "\r\n" + piece + "\r\n"
                                                       : piece);
            sent_ += kPiece;
            piece.fill('x');
            while (socket->bytesToWrite() > kQueued && goesOn(*socket, deadline))
                socket->waitForBytesWritten(100);
        }
        if (framing_ == Framing::Chunked)
            socket->write("0\r\n\r\n");
        socket->disconnectFromHost();
        if (socket->state() != QAbstractSocket::UnconnectedState)
            socket->waitForDisconnected(1000);
    }

    const Framing framing_;
    const qint64 cap_;
    QSemaphore listening_;
    std::atomic<quint16> port_ = 0;
    std::atomic<qint64> sent_ = 0;
    std::atomic<bool> ended_ = false;
    std::atomic<bool> stop_ = false;
};

}  // namespace

Q_DECLARE_METATYPE(EndlessHub::Framing)

class TestSyncHostileAnswers : public QObject {
    Q_OBJECT

private slots:
    void aPulledRowIsTakenOnlyWhenEveryValueFits_data();
    void aPulledRowIsTakenOnlyWhenEveryValueFits();
    void aLocalChangeNeverStampsPastTheLastSecond_data();
    void aLocalChangeNeverStampsPastTheLastSecond();
    void aRowEditedWhilePushedStaysAnInteger();
    void anAnswerIsReadNoFurtherThanTheLimit_data();
    void anAnswerIsReadNoFurtherThanTheLimit();
    void sealedRowsThatALaterCopyReplacedAreReleased_data();
    void sealedRowsThatALaterCopyReplacedAreReleased();
    void aFailedSyncKeepsCountOfWhatItDid();
    void aRedirectSaysWhereItPoints();
};

void TestSyncHostileAnswers::aPulledRowIsTakenOnlyWhenEveryValueFits_data()
{
    QTest::addColumn<QString>("table");
    QTest::addColumn<QByteArray>("change");  // members that replace the sound row's
    QTest::addColumn<QString>("refused");    // the column named as refused; empty: the row is taken

    const auto stamp = [](qint64 value) { return QByteArray(R"({"updated_at":)") + QByteArray::number(value) + '}'; };
    const QString accounts = QStringLiteral("collection_accounts");
    QTest::newRow("a sound row") << accounts << QByteArray("{}") << QString();

    QTest::newRow("an empty uuid") << accounts << QByteArray(R"({"uuid":""})") << QStringLiteral("uuid");
    QTest::newRow("a path for a uuid") << accounts << QByteArray(R"({"uuid":"../.."})") << QStringLiteral("uuid");
    QTest::newRow("a uuid with more after it")
        << accounts << QByteArray(R"({"uuid":"0b7f4a52-93c1-4d7e-8a0f-2c6d1e9b5a31/../x"})") << QStringLiteral("uuid");
    QTest::newRow("a uuid in capitals") << accounts << QByteArray(R"({"uuid":"0B7F4A52-93C1-4D7E-8A0F-2C6D1E9B5A31"})")
                                        << QString();
    QTest::newRow("a seeded template's key")
        << QStringLiteral("message_templates") << QByteArray(R"({"uuid":"template-seed-0"})") << QString();
    QTest::newRow("a seeded role's key") << QStringLiteral("roles")
                                         << QByteArray(R"({"uuid":"role-seed-finance-staff"})") << QString();
    QTest::newRow("a key that only looks seeded")
        << QStringLiteral("roles") << QByteArray(R"({"uuid":"seed-"})") << QStringLiteral("uuid");

    QTest::newRow("stamped the first second of 2000") << accounts << stamp(kYear2000) << QString();
    QTest::newRow("stamped in 1999") << accounts << stamp(kYear2000 - 1) << QStringLiteral("updated_at");
    QTest::newRow("stamped before the year 1") << accounts << stamp(kBeforeYearOne) << QStringLiteral("updated_at");
    QTest::newRow("a clock a year ahead") << accounts << stamp(now() + 366 * 86400) << QString();
    QTest::newRow("stamped the last second of 9999") << accounts << stamp(kLastSecond) << QString();
    QTest::newRow("stamped in the year 10000") << accounts << stamp(kLastSecond + 1) << QStringLiteral("updated_at");
    QTest::newRow("stamped 2^63-1") << accounts << stamp(kLargestInteger) << QStringLiteral("updated_at");
    // Only updated_at orders the copies of a record: a PC whose clock was reset still makes records.
    QTest::newRow("made in 1970") << accounts << QByteArray(R"({"created_at":0})") << QString();
    QTest::newRow("removed in 1970") << accounts << QByteArray(R"({"deleted_at":0})") << QString();
    QTest::newRow("made in the year 10000")
        << accounts << QByteArray(R"({"created_at":)" + QByteArray::number(kLastSecond + 1) + "}")
        << QStringLiteral("created_at");
    QTest::newRow("born in 1950") << accounts << QByteArray(R"({"date_of_birth":-631152000})") << QString();
    QTest::newRow("born before the year 1")
        << accounts << QByteArray(R"({"date_of_birth":-62135596801})") << QStringLiteral("date_of_birth");

    QTest::newRow("the largest balance") << accounts
                                         << QByteArray(R"({"outstanding_cents":)" + QByteArray::number(kLargestAmount) +
                                                       "}")
                                         << QString();
    QTest::newRow("an overpaid balance") << accounts
                                         << QByteArray(R"({"outstanding_cents":)" +
                                                       QByteArray::number(-kLargestAmount) + "}")
                                         << QString();
    QTest::newRow("a balance of minus a trillion pesos")
        << accounts << QByteArray(R"({"outstanding_cents":-100000000000000})") << QStringLiteral("outstanding_cents");
    QTest::newRow("a payment past the largest amount")
        << QStringLiteral("collection_payments")
        << QByteArray(R"({"amount_cents":)" + QByteArray::number(kLargestInteger) + "}")
        << QStringLiteral("amount_cents");

    QTest::newRow("a name with a NUL") << accounts << QByteArray(R"({"customer_name":"Ana\u0000Reyes"})")
                                       << QStringLiteral("customer_name");
    QTest::newRow("a role name of 80 characters")
        << QStringLiteral("roles") << QByteArray(R"({"name":")" + QByteArray(80, 'r') + R"("})") << QString();
    // The forms' length limits hold for typing here, not for what another PC stored.
    QTest::newRow("a role name of 81 characters")
        << QStringLiteral("roles") << QByteArray(R"({"name":")" + QByteArray(81, 'r') + R"("})") << QString();
    QTest::newRow("an empty role name") << QStringLiteral("roles") << QByteArray(R"({"name":""})") << QString();
    QTest::newRow("a role name of 41 faces")
        << QStringLiteral("roles") << QByteArray(R"({"name":")" + QByteArray("\\ud83d\\ude00").repeated(41) + R"("})")
        << QString();
}

void TestSyncHostileAnswers::aPulledRowIsTakenOnlyWhenEveryValueFits()
{
    QFETCH(QString, table);
    QFETCH(QByteArray, change);
    QFETCH(QString, refused);
    SyncHubProcess hub;
    json row = soundRow(table);
    row.update(json::parse(change.toStdString()));
    answerOnce(hub, table, row);
    SyncPc pc;
    pc.connect(hub.url());
    const size_t before = readWhole(pc.temp(), table);

    const SyncResult result = pc.sync();
    QVERIFY2(result.ok, qPrintable(result.message));
    QCOMPARE(result.pulled, refused.isEmpty() ? 1 : 0);
    QCOMPARE(result.skipped, refused.isEmpty() ? 0 : 1);
    if (!refused.isEmpty()) {
        QCOMPARE(result.skippedRecords.size(), size_t(1));
        const SkippedRecord& named = result.skippedRecords.front();
        QCOMPARE(named.table, table);
        QCOMPARE(named.reason, SkippedRecord::Reason::BadValue);
        QCOMPARE(named.detail, refused);
        QVERIFY(named.uuid.size() <= 64);
    }
    // Whatever arrived, every row of the table still reads, and a later local change to it too.
    QCOMPARE(readWhole(pc.temp(), table), before + (refused.isEmpty() ? 1 : 0));
    pc.temp().run([table](SqlConnection& c) {
        c.execute(QStringLiteral("UPDATE %1 SET updated_at = %2, sync_status = 'pending'")
                      .arg(table, laterStampSql(QString::number(now()))));
    });
    QCOMPARE(readWhole(pc.temp(), table), before + (refused.isEmpty() ? 1 : 0));
}

void TestSyncHostileAnswers::aLocalChangeNeverStampsPastTheLastSecond_data()
{
    QTest::addColumn<qint64>("stored");
    QTest::addColumn<qint64>("stamped");  // 0: the change's own time
    QTest::newRow("an ordinary stamp") << now() - 3600 << qint64(0);
    QTest::newRow("a clock that ran ahead") << now() + 3600 << now() + 3601;
    QTest::newRow("the second before the last") << kLastSecond - 1 << kLastSecond;
    QTest::newRow("the last second") << kLastSecond << kLastSecond;
    // Kept by an older file from before the pull refused such stamps.
    QTest::newRow("2^63-1") << kLargestInteger << kLastSecond;
}

void TestSyncHostileAnswers::aLocalChangeNeverStampsPastTheLastSecond()
{
    QFETCH(qint64, stored);
    QFETCH(qint64, stamped);
    test::TempDatabase temp;
    const QString uuid = storeAccountStamped(temp, stored);
    const qint64 changedAt = now();
    temp.run([uuid, changedAt](SqlConnection& c) {
        c.update(CollectionAccountsCompanion{.remarks = std::optional<QString>(QStringLiteral("called")),
                                             .updatedAt = QDateTime::fromSecsSinceEpoch(changedAt)},
                 QStringLiteral("uuid = ?"), {uuid});
    });
    const auto [stamp, kind] = stampOf(temp, uuid);
    QCOMPARE(kind, QStringLiteral("integer"));
    if (stamped == 0)
        QVERIFY(stamp >= changedAt && stamp <= now());
    else
        QCOMPARE(stamp, stamped);
    QCOMPARE(readWhole<CollectionAccount>(temp), size_t(1));
}

void TestSyncHostileAnswers::aRowEditedWhilePushedStaysAnInteger()
{
    test::TempDatabase temp;
    const QString uuid = storeAccountStamped(temp, kLargestInteger);
    LocalSyncStore store(temp.db());
    auto batch = std::make_shared<const PendingBatch>(test::awaitOnUiThread(store.collectPending({}, {})));
    QCOMPARE(batch->rowCount(), 1);
    // Edited while the push was on its way, in the same second: it goes out again, later.
    temp.run([uuid](SqlConnection& c) {
        c.execute(QStringLiteral("UPDATE collection_accounts SET remarks = 'called' WHERE uuid = ?"), {uuid});
    });
    QCOMPARE(test::awaitOnUiThread(store.markSynced(batch)), 0);
    const auto [stamp, kind] = stampOf(temp, uuid);
    QCOMPARE(kind, QStringLiteral("integer"));
    QCOMPARE(stamp, kLastSecond);
    QCOMPARE(readWhole<CollectionAccount>(temp), size_t(1));
}

void TestSyncHostileAnswers::anAnswerIsReadNoFurtherThanTheLimit_data()
{
    QTest::addColumn<EndlessHub::Framing>("framing");
    QTest::newRow("chunked, without a length") << EndlessHub::Framing::Chunked;
    QTest::newRow("without a length, ended by closing") << EndlessHub::Framing::UntilClosed;
}

void TestSyncHostileAnswers::anAnswerIsReadNoFurtherThanTheLimit()
{
    QFETCH(EndlessHub::Framing, framing);
    constexpr qint64 kLimit = qint64(1) << 20;
    constexpr qint64 kCap = qint64(1) << 30;  // what the hub would send if the PC read on
    EndlessHub hub(framing, kCap);
    SyncPc pc(HubClient::kDefaultTimeouts, {}, kLimit);
    pc.connect(hub.url());

    QFuture<SyncResult> syncing = pc.repository().syncNow(pc.operatorActor());
    // The answer has begun; the UI thread is busy a while (a large page being written, a screen
    // being drawn), as it may be at any time. What arrives meanwhile must wait in the connection.
    QVERIFY(QTest::qWaitFor([&hub] { return hub.sent() > 0; }, 10000));
    QThread::msleep(1000);
    const SyncResult result = test::awaitOnUiThread(syncing, 60000);
    QVERIFY(!result.ok);
    QVERIFY2(result.message.endsWith(QStringLiteral("sent an answer larger than 1 MiB; it was not read")),
             qPrintable(result.message));
    // The PC stopped reading near the limit: what the hub got into the connection is the limit,
    // the network client's read-ahead and what the two ends' socket buffers hold.
    QTRY_VERIFY_WITH_TIMEOUT(hub.ended(), 10000);
    QVERIFY2(hub.sent() < 64 * kLimit, qPrintable(QString::number(hub.sent())));
}

void TestSyncHostileAnswers::sealedRowsThatALaterCopyReplacedAreReleased_data()
{
    QTest::addColumn<int>("pageRows");
    QTest::addColumn<bool>("oneLeftUnderTheOldPassphrase");
    QTest::newRow("every record sealed again, one page") << 5000 << false;
    QTest::newRow("every record sealed again, pages of two") << 2 << false;
    QTest::newRow("one record only under the old passphrase, sent twice") << 5000 << true;
    QTest::newRow("one record only under the old passphrase, pages of two") << 2 << true;
}

void TestSyncHostileAnswers::sealedRowsThatALaterCopyReplacedAreReleased()
{
    QFETCH(int, pageRows);
    QFETCH(bool, oneLeftUnderTheOldPassphrase);
    SyncHubProcess hub({.pageRows = pageRows});
    const QString oldPassphrase = QStringLiteral("old office words");
    const QString newPassphrase = QStringLiteral("new office words");

    SyncPc a;
    a.connect(hub.url(), {}, oldPassphrase);
    for (const char* name : {"Ana Reyes", "Ben Cruz", "Cora Santos"})
        test::insertRow(a.temp(), CollectionAccountsCompanion::insert(platform::newUuid(), QString::fromUtf8(name)));
    QVERIFY(a.sync().ok);
    // The office changes its passphrase: A sends everything again under the new one.
    a.connect(hub.url(), {}, newPassphrase);
    const SyncResult resent = a.sync();
    QVERIFY2(resent.ok, qPrintable(resent.message));
    QVERIFY(resent.pushed >= 3);

    if (oneLeftUnderTheOldPassphrase) {
        // A PC that was not told yet adds an account and edits it, two copies under the old key.
        SyncPc late;
        late.connect(hub.url(), {}, oldPassphrase);
        const QString uuid = platform::newUuid();
        test::insertRow(late.temp(), CollectionAccountsCompanion::insert(uuid, QStringLiteral("Dan Lim")));
        QVERIFY(late.sync().ok);
        late.temp().run([uuid](SqlConnection& c) {
            c.update(CollectionAccountsCompanion{.remarks = std::optional<QString>(QStringLiteral("called")),
                                                 .updatedAt = QDateTime::currentDateTime()},
                     QStringLiteral("uuid = ?"), {uuid});
        });
        QVERIFY(late.sync().ok);
    }

    SyncPc joining;
    joining.connect(hub.url(), {}, newPassphrase);
    const SyncResult joined = joining.sync();
    QVERIFY2(joined.ok, qPrintable(joined.message));
    const int unopened = oneLeftUnderTheOldPassphrase ? 1 : 0;
    // The late PC also sent its operator under the old words; every PC's operator is one record,
    // which stays held only where A's copy came in an earlier page.
    const int heldAccounts = joining.count(
        QStringLiteral("SELECT COUNT(*) FROM app_settings WHERE key LIKE 'sync_held:collection_accounts:%'"));
    const int heldOthers = heldCount(joining) - heldAccounts;
    QCOMPARE(heldAccounts, unopened);
    QVERIFY(heldOthers <= (oneLeftUnderTheOldPassphrase ? 1 : 0));
    QCOMPARE(joined.unopened, unopened + heldOthers);
    QCOMPARE(joined.skipped, unopened + heldOthers);
    QCOMPARE(joining.count(QStringLiteral("SELECT COUNT(*) FROM collection_accounts WHERE customer_name IN "
                                          "('Ana Reyes', 'Ben Cruz', 'Cora Santos')")),
             3);
}

void TestSyncHostileAnswers::aFailedSyncKeepsCountOfWhatItDid()
{
    SyncHubProcess hub;
    SyncPc pc;
    pc.connect(hub.url());
    for (const char* name : {"Ana Reyes", "Ben Cruz"})
        test::insertRow(pc.temp(), CollectionAccountsCompanion::insert(platform::newUuid(), QString::fromUtf8(name)));
    hub.setFault({{"path", "/sync/pull"}, {"status", 503}, {"body", ""}});

    const SyncResult result = pc.sync();
    QVERIFY(!result.ok);
    QCOMPARE(result.pushed, 2);
    QCOMPARE(result.pulled, 0);
    QCOMPARE(result.httpStatus, std::optional<int>(503));
    QCOMPARE(result.message, QStringLiteral("HTTP 503: the hub gave no reason."));
    QCOMPARE(pc.count(QStringLiteral("SELECT COUNT(*) FROM collection_accounts WHERE sync_status = 'pending'")), 0);

    // Nothing went out the next time it fails: nothing is said to have.
    const SyncResult again = pc.sync();
    QVERIFY(!again.ok);
    QCOMPARE(again.pushed, 0);
}

void TestSyncHostileAnswers::aRedirectSaysWhereItPoints()
{
    SyncHubProcess hub;
    SyncPc pc;
    pc.connect(hub.url(), QStringLiteral("office-token"));
    hub.setFault({{"path", "/sync/pull"},
                  {"action", "redirect"},
                  {"location", (hub.url() + QStringLiteral("/v2/sync/pull?since=0&secret=x")).toStdString()}});
    const SyncResult result = pc.sync();
    QVERIFY(!result.ok);
    QCOMPARE(result.httpStatus, std::optional<int>(302));
    QCOMPARE(result.message, QStringLiteral("HTTP 302: the hub sends the request on to %1/v2/sync/pull, and this PC "
                                            "does not follow it (the access token would go along). Enter the address "
                                            "the hub is reached at.")
                                 .arg(hub.url()));
    QVERIFY(hub.requestsTo("/v2/sync/pull").empty());
}

QTEST_MAIN(TestSyncHostileAnswers)
#include "tst_sync_hostile_answers.moc"
