// One bad request or answer must stop neither the hub nor any PC: rows the hub cannot vouch for are
// refused at the push, a row a PC cannot read costs only that row, answers and synchronisations are
// bounded, and the hub cannot be tied up by clients that never finish a request. Everything on
// 127.0.0.1, every loop bounded in count and in time.

#include "core/platform/uuid.h"
#include "core/sync/sync_error.h"
#include "core/sync/sync_service.h"
#include "data/repositories/local_sync_store.h"
#include "data/repositories/sync_state_row.h"
#include "support/collections_rows.h"
#include "support/stand_in_http_server.h"
#include "support/sync_hub_process.h"
#include "support/sync_pc.h"
#include "support/temp_database.h"
#include "support/ui_await.h"
#include "tables/collection_accounts_table.h"

#include <QTcpSocket>
#include <QTest>

#include <memory>
#include <vector>

using namespace virav;
using test::SyncHubProcess;
using test::SyncPc;

namespace {

// Builds a push body from one row as device "other", with the row pasted in unparsed, so whatever
// bytes a case gives reach the hub exactly as written.
QByteArray pushOf(const QByteArray& row)
{
    return R"({"device_id":"other","changes":{"collection_accounts":[)" + row + "]}}";
}

// A connection of the test's own that sends `request` and then nothing more.
std::unique_ptr<QTcpSocket> rawClient(quint16 port, const QByteArray& request)
{
    // The socket is handed back still connected, and the connection lasts as long as the caller
    // holds it; that is how the tests below keep requests half-sent for as long as they need.
    auto socket = std::make_unique<QTcpSocket>();
    socket->connectToHost(QHostAddress::LocalHost, port);
    if (!socket->waitForConnected(5000))
        throw std::runtime_error("no connection to the stand-in hub");
    // Flushing sends the request at once without waiting for it to be written, so the caller can
    // go on while the hub reads it.
    socket->write(request);
    socket->flush();
    return socket;
}

// What the hub answered on the connection, once it has said it all or closed it.
QByteArray answerOn(QTcpSocket& socket)
{
    // Only the head of the answer is waited for; the body may come back in part, which is enough
    // for the status checks made on it.
    QByteArray answer;
    // Polls for up to 10 s, adding what has arrived, and stops once the hub closes the connection
    // or the blank line ending the head has come.
    const bool said = QTest::qWaitFor(
        [&] {
            answer += socket.readAll();
            return socket.state() != QAbstractSocket::ConnectedState || answer.contains("\r\n\r\n");
        },
        10000);
    // On a timeout the answer is empty, so every startsWith check on it fails rather than passing
    // on a partial head.
    if (!said)
        return {};
    // The last read picks up bytes that arrived after the final poll.
    return answer + socket.readAll();
}

int pullCount(SyncHubProcess& hub)
{
    // Counts every request the hub recorded to the pull path.
    return int(hub.requestsTo("/sync/pull").size());
}

}  // namespace

class TestSyncHostile : public QObject {
    Q_OBJECT

private slots:
    void pushedRowsAreCheckedThroughAndThrough_data();
    void pushedRowsAreCheckedThroughAndThrough();
    void aRowThePcCannotReadCostsOnlyThatRow();
    void anAnswerOverTheLimitFailsWithoutBeingRead();
    void aPageWithoutRowsEndsThePull();
    void aHubThatNeverStopsIsStoppedInTime();
    void theTokenIsCheckedBeforeTheBody();
    void aLargeBodyIsRefusedBeforeItIsRead();
    void declaredLengthsReserveNothing();
    void halfSentRequestsAreCutOff();
    void connectionsAreCappedAndTheHubRecovers();
};

void TestSyncHostile::pushedRowsAreCheckedThroughAndThrough_data()
{
    QTest::addColumn<QByteArray>("row");
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("reason");
    QTest::newRow("plain text") << QByteArray(
                                       R"({"uuid":"0a0a0a0a-0000-4000-8000-000000000001","customer_name":"Ana"})")
                                << 200 << QByteArray();
    // Accepted cases all use one uuid; each run gets a hub of its own, so the hub holds one row at
    // most.
    QTest::newRow("escaped letter")
        << QByteArray(R"({"uuid":"0a0a0a0a-0000-4000-8000-000000000001","customer_name":"Jos\u00e9"})") << 200
        << QByteArray();
    QTest::newRow("surrogate pair")
        << QByteArray(R"({"uuid":"0a0a0a0a-0000-4000-8000-000000000001","customer_name":"\ud83d\ude00"})") << 200
        << QByteArray();
    QTest::newRow("not hex") << QByteArray(R"({"uuid":"a","customer_name":"\uZZ12"})") << 400
                             << QByteArray("bad \\\\u escape");
    QTest::newRow("too short") << QByteArray(R"({"uuid":"a","customer_name":"\u12"})") << 400
                               << QByteArray("bad \\\\u escape");
    QTest::newRow("lone high surrogate") << QByteArray(R"({"uuid":"a","customer_name":"\ud800"})") << 400
                                         << QByteArray("lone high surrogate");
    QTest::newRow("high then a letter") << QByteArray(R"({"uuid":"a","customer_name":"\ud800\u0041"})") << 400
                                        << QByteArray("lone high surrogate");
    QTest::newRow("lone low surrogate") << QByteArray(R"({"uuid":"a","customer_name":"\udc00"})") << 400
                                        << QByteArray("lone low surrogate");
    QTest::newRow("NUL after a backslash")
        << QByteArray("{\"uuid\":\"a\",\"customer_name\":\"\\\0\"}", 30) << 400 << QByteArray("bad escape");
}

// The push goes to the hub directly, bypassing any PC, so only the hub's own checks stand between
// the row and the log.
void TestSyncHostile::pushedRowsAreCheckedThroughAndThrough()
{
    QFETCH(QByteArray, row);
    QFETCH(int, status);
    QFETCH(QByteArray, reason);
    SyncHubProcess hub;
    const auto [answered, body] = hub.send("POST", QStringLiteral("/sync/push"), pushOf(row));
    QCOMPARE(answered, status);
    QVERIFY2(body.contains(reason), body.constData());

    // Whatever was refused, every PC goes on pulling.
    SyncPc pc;
    pc.connect(hub.url());
    // A fresh PC pulls everything: one row if the push was taken, none if it was refused, and
    // nothing skipped, so the hub never stored a row a PC cannot read.
    const SyncResult result = pc.sync();
    QVERIFY2(result.ok, qPrintable(result.message));
    QCOMPARE(result.pulled, status == 200 ? 1 : 0);
    QCOMPARE(result.skipped, 0);
}

void TestSyncHostile::aRowThePcCannotReadCostsOnlyThatRow()
{
    SyncHubProcess hub;
    // server_seq 3 with has_more false makes this the whole pull; the middle row's name is a lone
    // high surrogate.
    const QByteArray page =
        R"({"server_seq":3,"has_more":false,"changes":{"collection_accounts":[)"
        R"({"uuid":"0a0a0a0a-0000-4000-8000-000000000001","customer_name":"Ana","updated_at":1700000005},)"
        R"({"uuid":"0a0a0a0a-0000-4000-8000-000000000002","customer_name":"\ud800","updated_at":1700000005},)"
        R"({"uuid":"0a0a0a0a-0000-4000-8000-000000000003","customer_name":"Cora","updated_at":1700000005}]}})";
    // The fault replaces one pull answer with the page above, as the hub itself would not store
    // such a row.
    hub.setFault({{"path", "/sync/pull"}, {"times", 1}, {"status", 200}, {"body", page.toStdString()}});
    SyncPc pc;
    pc.connect(hub.url());
    const SyncResult result = pc.sync();
    QVERIFY2(result.ok, qPrintable(result.message));
    // Two rows are applied and one skipped, yet the cursor still moves to 3, so the next pull does
    // not fetch the bad row again.
    QCOMPARE(result.pulled, 2);
    QCOMPARE(result.skipped, 1);
    QCOMPARE(result.serverSeq, qint64(3));
    QCOMPARE(pc.state().lastPulledSeq, qint64(3));
}

void TestSyncHostile::anAnswerOverTheLimitFailsWithoutBeingRead()
{
    SyncHubProcess hub;
    // About 3 MiB of padding, three times the 1 MiB limit this PC is given below.
    const std::string huge = R"({"pad":")" + std::string(3 << 20, 'x') + R"("})";
    hub.setFault({{"path", "/sync/pull"}, {"status", 200}, {"body", huge}});
    SyncPc pc(HubClient::kDefaultTimeouts, {}, qint64(1) << 20);
    pc.connect(hub.url());
    const SyncResult result = pc.sync();
    QVERIFY(!result.ok);
    // The message names the hub's address and the limit in MiB.
    QVERIFY2(result.message.startsWith(QStringLiteral("The hub at 127.0.0.1:")), qPrintable(result.message));
    QVERIFY2(result.message.endsWith(QStringLiteral("sent an answer larger than 1 MiB; it was not read")),
             qPrintable(result.message));
}

void TestSyncHostile::aPageWithoutRowsEndsThePull()
{
    SyncHubProcess hub;
    // The page claims more is to come but brings no rows; the PC must take server_seq 7 and stop
    // rather than ask again without end.
    hub.setFault(
        {{"path", "/sync/pull"}, {"status", 200}, {"body", R"({"server_seq":7,"has_more":true,"changes":{}})"}});
    SyncPc pc;
    pc.connect(hub.url());
    const SyncResult result = pc.sync();
    QVERIFY2(result.ok, qPrintable(result.message));
    QCOMPARE(result.serverSeq, qint64(7));
    QCOMPARE(pullCount(hub), 1);
}

void TestSyncHostile::aHubThatNeverStopsIsStoppedInTime()
{
    // Each answer brings one new row and says there is more, for ever.
    int answered = 0;
    // Each answer carries a larger server_seq and one row whose uuid is just the answer count,
    // with has_more always true, so only the time limit can end the pull.
    test::StandInHttpServer hub([&answered](const test::RecordedRequest&) {
        ++answered;
        const QByteArray row =
            R"({"uuid":")" + QByteArray::number(answered) + R"(","customer_name":"x","updated_at":1})";
        return test::StandInReply::json(R"({"server_seq":)" + QByteArray::number(answered) +
                                        R"(,"has_more":true,"changes":{"collection_accounts":[)" + row + "]}}");
    });
    test::TempDatabase temp;
    temp.run([](SqlConnection& c) { SyncStateRow::read(c); });  // where the cursor is kept
    LocalSyncStore store(temp.db());
    // The service gets a 1500 ms budget; the message expected below reads "1 seconds" for it.
    SyncService service(store, HubClient(), {}, std::chrono::milliseconds(1500));
    QString failure;
    try {
        // The 20 s wait bounds the test if the budget were not kept.
        test::awaitOnUiThread(service.syncOnce({nullptr, QStringLiteral("pc-1"), hub.baseUrl(), 0, std::nullopt}),
                              20000);
    } catch (const SyncError& error) {
        failure = error.message();
    }
    QCOMPARE(failure, QStringLiteral("The synchronisation was stopped after 1 seconds. The next one goes on from "
                                     "where this one stopped."));
    // More than one answer shows pages were taken before the stop, so the check below has a cursor
    // to find.
    QVERIFY(answered > 1);
    // What was pulled stays, with its cursor.
    const qint64 cursor = temp.run([](SqlConnection& c) {
        return c.selectFirst(QStringLiteral("SELECT last_pulled_seq FROM sync_state"))
            ->integer(u"last_pulled_seq")
            .value_or(0);
    });
    QVERIFY(cursor >= 1);
}

void TestSyncHostile::theTokenIsCheckedBeforeTheBody()
{
    SyncHubProcess hub({.token = QStringLiteral("office-token")});
    // Declares 512 MiB without any token and sends none of the body; a 401 can only come back if
    // the hub judges the head alone.
    const auto client =
        rawClient(hub.port(), "POST /sync/push HTTP/1.1\r\nHost: x\r\nContent-Length: 536870912\r\n\r\n");
    QVERIFY(answerOn(*client).startsWith("HTTP/1.1 401"));
}

void TestSyncHostile::aLargeBodyIsRefusedBeforeItIsRead()
{
    // With the right token the same head must draw 413, again without any body sent.
    SyncHubProcess hub({.token = QStringLiteral("office-token")});
    const auto client = rawClient(hub.port(), "POST /sync/push HTTP/1.1\r\nHost: x\r\nAuthorization: Bearer "
                                              "office-token\r\nContent-Length: 536870912\r\n\r\n");
    QVERIFY(answerOn(*client).startsWith("HTTP/1.1 413"));
}

void TestSyncHostile::declaredLengthsReserveNothing()
{
    SyncHubProcess hub({.token = QStringLiteral("office-token")});
    const qint64 before = hub.memoryKiB();
    std::vector<std::unique_ptr<QTcpSocket>> clients;
    // 60,000,000 bytes is about 57 MiB; each client sends only "{" of it and keeps its connection
    // open.
    for (int i = 0; i < 16; ++i)  // each promises a body just under the limit and never sends it
        clients.push_back(rawClient(hub.port(), "POST /sync/push HTTP/1.1\r\nHost: x\r\nAuthorization: Bearer "
                                                "office-token\r\nContent-Length: 60000000\r\n\r\n{"));
    SyncPc pc;  // a request of its own: by then the hub has read every head
    pc.connect(hub.url(), QStringLiteral("office-token"));
    QVERIFY(pc.sync().ok);
    // Reserving by the declared lengths took 16 x 57 MiB of address space.
    const qint64 grown = hub.memoryKiB() - before;
    // memoryKiB is in KiB, so the bound is 256 MiB, well under the roughly 915 MiB that reserving
    // 16 declared lengths would take.
    QVERIFY2(grown < 256 * 1024, qPrintable(QString::number(grown)));
}

void TestSyncHostile::halfSentRequestsAreCutOff()
{
    // Requests unfinished after 300 ms are to be dropped by the hub.
    SyncHubProcess hub({.extraArguments = {QStringLiteral("--request-timeout-ms"), QStringLiteral("300")}});
    std::vector<std::unique_ptr<QTcpSocket>> clients;
    for (int i = 0; i < 20; ++i)
        clients.push_back(rawClient(hub.port(), i % 2 ? QByteArray("GET /sync/pull HTTP/1.1\r\nHo")
                                                      : QByteArray("POST /sync/push HTTP/1.1\r\nContent-Length: "
                                                                   "100\r\n\r\n{\"device")));
    // The hub must close every one itself; the test never closes them.
    for (const auto& client : clients)
        QTRY_VERIFY_WITH_TIMEOUT(client->state() == QAbstractSocket::UnconnectedState, 10000);
    SyncPc pc;
    pc.connect(hub.url());
    QVERIFY(pc.sync().ok);
}

void TestSyncHostile::connectionsAreCappedAndTheHubRecovers()
{
    // Four connections at most, and idle ones are dropped after 1.5 s.
    SyncHubProcess hub({.extraArguments = {QStringLiteral("--max-connections"), QStringLiteral("4"),
                                           QStringLiteral("--request-timeout-ms"), QStringLiteral("1500")}});
    std::vector<std::unique_ptr<QTcpSocket>> idle;
    // Each sends a partial request line, holding a slot without finishing.
    for (int i = 0; i < 4; ++i)
        idle.push_back(rawClient(hub.port(), "GET /he"));
    // Connections are taken in the order they arrive: these four are in before the next one.
    const auto oneMore = rawClient(hub.port(), "GET /health HTTP/1.1\r\nHost: x\r\n\r\n");
    // The fifth connection, with a complete request, is turned away with 503 while the four hold
    // every slot.
    QVERIFY(answerOn(*oneMore).startsWith("HTTP/1.1 503"));

    // Once the idle ones are cut off, a PC gets through.
    for (const auto& client : idle)
        QTRY_VERIFY_WITH_TIMEOUT(client->state() == QAbstractSocket::UnconnectedState, 10000);
    // The PC's sync can only succeed after the hub has freed the slots the idle clients held.
    SyncPc pc;
    pc.connect(hub.url());
    const SyncResult result = pc.sync();
    QVERIFY2(result.ok, qPrintable(result.message));
}

QTEST_MAIN(TestSyncHostile)
#include "tst_sync_hostile.moc"
