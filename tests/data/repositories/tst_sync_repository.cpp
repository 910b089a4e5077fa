#include "core/platform/uuid.h"
#include "core/sync/sync_service.h"
#include "data/database/app_database_manager.h"
#include "data/repositories/sync_secrets.h"
#include "support/collections_rows.h"
#include "support/sync_hub_process.h"
#include "support/sync_pc.h"
#include "support/ui_await.h"
#include "tables/collection_accounts_table.h"
#include "tables/collection_activities_table.h"
#include "tables/users_table.h"

#include "support/json_text.h"
#include <QRegularExpression>
#include <QTest>

using namespace virav;
using namespace std::chrono_literals;
using nlohmann::json;
using test::SyncHubProcess;
using test::SyncPc;

namespace {

const HttpTimeouts kShortTimeouts{2000ms, 400ms};

void addPendingRows(SyncPc& pc)
{
    const QString account = platform::newUuid();
    test::insertRow(pc.temp(), CollectionAccountsCompanion::insert(account, QStringLiteral("Ana Reyes")));
    test::insertRow(pc.temp(), test::activityRow(account, QStringLiteral("call")));
    test::insertRow(pc.temp(), UsersCompanion::insert(platform::newUuid(), QStringLiteral("Lea"), QStringLiteral("lea"),
                                                      QStringLiteral("$2b$10$abc")));
}

int pendingCount(SyncPc& pc)
{
    return pc.temp().run([](SqlConnection& c) {
        return int(*c.selectFirst(QStringLiteral("SELECT (SELECT COUNT(*) FROM users WHERE sync_status = 'pending') + "
                                                 "(SELECT COUNT(*) FROM collection_accounts WHERE sync_status = "
                                                 "'pending') + (SELECT COUNT(*) FROM collection_activities WHERE "
                                                 "sync_status = 'pending') AS n"))
                        ->integer(u"n"));
    });
}

void setCursor(SyncPc& pc, qint64 cursor)
{
    pc.temp().run([cursor](SqlConnection& c) {
        c.execute(QStringLiteral("UPDATE sync_state SET last_pulled_seq = ?"), {cursor});
    });
}

}  // namespace

class TestSyncRepository : public QObject {
    Q_OBJECT

private slots:
    void stateRowIsMadeOnFirstUse();
    void addressIsStoredTrimmedWithoutCredentials_data();
    void addressIsStoredTrimmedWithoutCredentials();
    void withoutAnAddressNothingIsTried();
    void nothingPendingMeansNoPushAndOnePull();
    void pulledPagesGrowFromASmallFirstOne();
    void pushCarriesPendingRowsWithTheToken();
    void withoutATokenNoAuthorizationIsSent();
    void aPushThatIsNotTakenMarksNothing_data();
    void aPushThatIsNotTakenMarksNothing();
    void aFailedPullKeepsThePushAndTheCursor_data();
    void aFailedPullKeepsThePushAndTheCursor();
    void serverSeqMovesTheCursor_data();
    void serverSeqMovesTheCursor();
    void lastErrorKeeps200Characters();
    void secretsNeverReachFailureTexts();
    void failureTextsAreNotMaskedLetterByLetter_data();
    void failureTextsAreNotMaskedLetterByLetter();
    void aSuccessClearsTheLastError();
    void testConnectionMessages_data();
    void testConnectionMessages();
    void syncFailuresSayWhatTestConnectionSays_data();
    void syncFailuresSayWhatTestConnectionSays();
    void trailingSlashesMakeTheSameRequests();
};

void TestSyncRepository::stateRowIsMadeOnFirstUse()
{
    SyncPc pc;
    const SyncStateData first = pc.state();
    QVERIFY(QRegularExpression(QStringLiteral("^pc-[0-9a-f]{8}$")).match(first.deviceId).hasMatch());
    QCOMPARE(first.serverUrl, QString());
    QCOMPARE(first.lastPulledSeq, qint64(0));
    QVERIFY(!first.lastSyncAt);
    QVERIFY(!first.lastError);
    QVERIFY(!first.authToken);
    QCOMPARE(pc.state(), first);
    QCOMPARE(pc.temp().run([](SqlConnection& c) { return c.managers().syncState().count(); }), qint64(1));
}

void TestSyncRepository::addressIsStoredTrimmedWithoutCredentials_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("stored");
    QTest::newRow("blanks") << "  http://192.168.1.20:8765/ "
                            << "http://192.168.1.20:8765/";
    QTest::newRow("user and password") << "http://ops:S3cret@192.168.1.20:8765"
                                       << "http://192.168.1.20:8765";
    QTest::newRow("user only, path") << "https://ops@hub.office/sync"
                                     << "https://hub.office/sync";
    QTest::newRow("at sign in the path") << "http://hub:8765/a@b"
                                         << "http://hub:8765/a@b";
    QTest::newRow("empty") << "   "
                           << "";
}

void TestSyncRepository::addressIsStoredTrimmedWithoutCredentials()
{
    QFETCH(QString, typed);
    QFETCH(QString, stored);
    SyncPc pc;
    test::awaitOnUiThread(pc.repository().setServerUrl(typed, pc.operatorActor()));
    QCOMPARE(pc.state().serverUrl, stored);
}

void TestSyncRepository::withoutAnAddressNothingIsTried()
{
    SyncPc pc;
    const SyncStateData before = pc.state();
    const SyncResult result = pc.sync();
    QCOMPARE(result, SyncResult::failure(QStringLiteral("No server configured"), 0));
    QCOMPARE(pc.state(), before);
    QCOMPARE(pc.testConnection(), std::optional<QString>(QStringLiteral("No server address saved yet.")));
}

void TestSyncRepository::nothingPendingMeansNoPushAndOnePull()
{
    SyncHubProcess hub;
    SyncPc pc;
    pc.connect(hub.url());
    const SyncResult result = pc.sync();
    QVERIFY2(result.ok, qPrintable(result.message));
    QCOMPARE(result.pushed, 0);
    QCOMPARE(result.pulled, 0);
    QCOMPARE(result.skipped, 0);
    const auto requests = hub.requests();
    QCOMPARE(requests.size(), size_t(1));
    QCOMPARE(requests[0].method, QByteArrayLiteral("GET"));
    QCOMPARE(requests[0].target, "/sync/pull?since=0&device_id=" + pc.state().deviceId.toUtf8() +
                                     "&limit=" + QByteArray::number(SyncService::kFirstPageRows));
    QVERIFY(pc.state().lastSyncAt);
}

// Each pulled page asks for twice the rows of the one before; the hub gives no more than asked,
// nor more than its own pages hold.
void TestSyncRepository::pulledPagesGrowFromASmallFirstOne()
{
    SyncHubProcess hub({.pageRows = 1});
    SyncPc other;
    other.connect(hub.url());
    addPendingRows(other);
    QVERIFY(other.sync().ok);  // three rows

    SyncPc pc;
    pc.connect(hub.url());
    hub.clearRequests();
    const SyncResult result = pc.sync();
    QVERIFY2(result.ok, qPrintable(result.message));
    QCOMPARE(result.pulled, 3);
    QList<QByteArray> limits;
    for (const test::HubRequest& request : hub.requests()) {
        if (const qsizetype at = request.target.indexOf("&limit="); at >= 0)
            limits << request.target.mid(at + 7);
    }
    const int first = SyncService::kFirstPageRows;
    QCOMPARE(limits, (QList<QByteArray>{QByteArray::number(first), QByteArray::number(2 * first),
                                        QByteArray::number(4 * first)}));

    const auto rowsOf = [](const QByteArray& answer) {
        int rows = 0;
        const json parsed = json::parse(answer.toStdString());
        for (const auto& [table, list] : parsed["changes"].items())
            rows += int(list.size());
        return rows;
    };
    SyncHubProcess wide;
    SyncPc sender;
    sender.connect(wide.url());
    addPendingRows(sender);
    QVERIFY(sender.sync().ok);
    QCOMPARE(rowsOf(wide.send("GET", QStringLiteral("/sync/pull?since=0&device_id=x&limit=2")).second), 2);
    QCOMPARE(rowsOf(wide.send("GET", QStringLiteral("/sync/pull?since=0&device_id=x&limit=9")).second), 3);
    for (const char* wrong : {"0", "-1", "many"})
        QCOMPARE(
            wide.send("GET", QStringLiteral("/sync/pull?since=0&device_id=x&limit=%1").arg(QLatin1String(wrong))).first,
            400);
}

void TestSyncRepository::pushCarriesPendingRowsWithTheToken()
{
    SyncHubProcess hub({.token = QStringLiteral("T0k-3n")});
    SyncPc pc;
    pc.connect(hub.url(), QStringLiteral(" T0k-3n "));
    addPendingRows(pc);
    const SyncResult result = pc.sync();
    QVERIFY2(result.ok, qPrintable(result.message));
    QCOMPARE(result.pushed, 3);
    QCOMPARE(pendingCount(pc), 0);

    const auto requests = hub.requests();
    QCOMPARE(requests.size(), size_t(2));
    const test::HubRequest& push = requests[0];
    QCOMPARE(push.method, QByteArrayLiteral("POST"));
    QCOMPARE(push.path(), QByteArrayLiteral("/sync/push"));
    for (const test::HubRequest& request : requests) {
        QCOMPARE(request.header("content-type"), QByteArrayLiteral("application/json"));
        QCOMPARE(request.header("accept"), QByteArrayLiteral("application/json"));
        QCOMPARE(request.header("authorization"), QByteArrayLiteral("Bearer T0k-3n"));
    }
    const auto body = push.json();
    QCOMPARE(test::jsonText(body["device_id"]), test::jsonText(pc.state().deviceId.toStdString()));
    std::vector<std::string> tables;
    for (const auto& [table, rows] : body["changes"].items())
        tables.push_back(table);
    QCOMPARE(tables, (std::vector<std::string>{"users", "collection_accounts", "collection_activities"}));
    const auto& user = body["changes"]["users"][0];
    QVERIFY(!user.contains("id"));
    QCOMPARE(test::jsonText(user["password_hash"]), QStringLiteral(R"("$2b$10$abc")"));
    QCOMPARE(test::jsonText(user["sync_status"]), QStringLiteral(R"("pending")"));
    QCOMPARE(test::jsonText(body["changes"]["collection_accounts"][0]["customer_name"]),
             QStringLiteral(R"("Ana Reyes")"));
}

void TestSyncRepository::withoutATokenNoAuthorizationIsSent()
{
    SyncHubProcess hub;
    SyncPc pc;
    pc.connect(hub.url(), QStringLiteral("first"));
    pc.connect(hub.url(), QStringLiteral("   "));  // clearing the field removes the stored token
    QVERIFY(!pc.secureStore().entry(SyncSecrets::kTokenEntry));
    addPendingRows(pc);
    QVERIFY(pc.sync().ok);
    for (const test::HubRequest& request : hub.requests())
        QVERIFY(!request.hasHeader("authorization"));
}

void TestSyncRepository::aPushThatIsNotTakenMarksNothing_data()
{
    QTest::addColumn<QByteArray>("fault");
    QTest::addColumn<QString>("message");
    QTest::newRow("500") << QByteArray(R"({"action":"answer","status":500,"body":"boom"})")
                         << QStringLiteral("HTTP 500: boom");
    QTest::newRow("200 that is not JSON") << QByteArray(R"({"action":"answer","status":200,"body":"<html>ok</html>"})")
                                          << QStringLiteral("The hub's answer to the push is not JSON.");
    QTest::newRow("200 that is not UTF-8")
        << QByteArray(R"({"action":"answer","status":200,"body_base64":"eyJhIjoi/yJ9"})")
        << QStringLiteral("The hub's answer to the push is not UTF-8 text.");
    // Never followed: the push, and its token, would go to an address nobody configured.
    QTest::newRow("302") << QByteArray(R"({"action":"redirect","location":"HUB/elsewhere"})")
                         << QStringLiteral("HTTP 302: the hub sends the request on to http://HOST/elsewhere, and this "
                                           "PC does not follow it (the access token would go along). Enter the "
                                           "address the hub is reached at.");
    QTest::newRow("204 is a success, 304 is not") << QByteArray(R"({"action":"answer","status":304,"body":""})")
                                                  << QStringLiteral("HTTP 304: the hub gave no reason.");
    QTest::newRow("closed without an answer")
        << QByteArray(R"({"action":"close"})") << QStringLiteral("The hub at HOST closed the connection");
    QTest::newRow("closed in the middle of the answer")
        << QByteArray(R"({"action":"close_mid"})") << QStringLiteral("The hub at HOST closed the connection");
    QTest::newRow("no answer") << QByteArray(R"({"action":"silent"})")
                               << QStringLiteral("The hub at HOST did not answer within 0.4 s");
}

void TestSyncRepository::aPushThatIsNotTakenMarksNothing()
{
    QFETCH(QByteArray, fault);
    QFETCH(QString, message);
    SyncHubProcess hub;
    SyncPc pc(kShortTimeouts);
    pc.connect(hub.url(), QStringLiteral("tok"));
    addPendingRows(pc);
    setCursor(pc, 5);
    json spec = json::parse(QByteArray(fault).replace("HUB", hub.url().toUtf8()).toStdString());
    spec["path"] = "/sync/push";
    hub.setFault(spec);

    const SyncResult result = pc.sync();
    const QString host = hub.url().mid(QStringLiteral("http://").size());
    message.replace(QStringLiteral("HOST"), host);
    QVERIFY(!result.ok);
    QCOMPARE(result.message, message);
    QCOMPARE(result.serverSeq, qint64(5));
    QCOMPARE(result.pushed, 0);
    QCOMPARE(pendingCount(pc), 3);
    QVERIFY(hub.requestsTo("/sync/pull").empty());
    QVERIFY(hub.requestsTo("/elsewhere").empty());
    const SyncStateData state = pc.state();
    QCOMPARE(state.lastPulledSeq, qint64(5));
    QCOMPARE(state.lastError, std::optional<QString>(message));
    QVERIFY(!state.lastSyncAt);
}

void TestSyncRepository::aFailedPullKeepsThePushAndTheCursor_data()
{
    QTest::addColumn<QByteArray>("fault");
    QTest::addColumn<QString>("message");
    QTest::newRow("server_seq a text") << QByteArray(R"({"action":"pull_seq","server_seq":"x"})")
                                       << QStringLiteral("The hub's server_seq is not a number.");
    QTest::newRow("500") << QByteArray(R"({"action":"answer","status":500,"body":"{\"error\":\"disk full\"}"})")
                         << QStringLiteral(R"(HTTP 500: {"error":"disk full"})");
    QTest::newRow("not JSON") << QByteArray(R"({"action":"answer","status":200,"body":"server_seq=9"})")
                              << QStringLiteral("The hub's answer to the pull is not JSON.");
}

void TestSyncRepository::aFailedPullKeepsThePushAndTheCursor()
{
    QFETCH(QByteArray, fault);
    QFETCH(QString, message);
    SyncHubProcess hub;
    SyncPc other;  // the hub's log reaches past the cursor: a cursor beyond its end says it went back
    other.connect(hub.url());
    addPendingRows(other);
    QVERIFY(other.sync().ok);
    SyncPc pc;
    pc.connect(hub.url());
    addPendingRows(pc);
    setCursor(pc, 5);
    json spec = json::parse(fault.toStdString());
    spec["path"] = "/sync/pull";
    hub.setFault(spec);
    const SyncResult result = pc.sync();
    QVERIFY(!result.ok);
    QCOMPARE(result.message, message);
    QCOMPARE(result.serverSeq, qint64(5));
    QCOMPARE(pendingCount(pc), 0);  // the hub took the push
    QCOMPARE(pc.state().lastPulledSeq, qint64(5));
}

void TestSyncRepository::serverSeqMovesTheCursor_data()
{
    QTest::addColumn<QByteArray>("fault");
    QTest::addColumn<qint64>("cursor");
    QTest::newRow("absent: stays") << QByteArray(R"({"action":"pull_seq"})") << qint64(5);
    QTest::newRow("7.9: cut to 7") << QByteArray(R"({"action":"pull_seq","server_seq":7.9})") << qint64(7);
    // A log behind the cursor gets every row of the PC again: its operator, the fourth.
    QTest::newRow("as the hub counts") << QByteArray() << qint64(4);
}

void TestSyncRepository::serverSeqMovesTheCursor()
{
    QFETCH(QByteArray, fault);
    QFETCH(qint64, cursor);
    SyncHubProcess hub;
    SyncPc other;
    other.connect(hub.url());
    addPendingRows(other);
    QVERIFY(other.sync().ok);  // three rows: sequence numbers 1 to 3

    SyncPc pc;
    pc.connect(hub.url());
    setCursor(pc, 5);
    if (!fault.isEmpty()) {
        json spec = json::parse(fault.toStdString());
        spec["path"] = "/sync/pull";
        hub.setFault(spec);
    }
    const SyncResult result = pc.sync();
    QVERIFY2(result.ok, qPrintable(result.message));
    QCOMPARE(result.serverSeq, cursor);
    QCOMPARE(pc.state().lastPulledSeq, cursor);
}

void TestSyncRepository::lastErrorKeeps200Characters()
{
    SyncHubProcess hub;
    SyncPc pc;
    pc.connect(hub.url());
    const QString body(191, QLatin1Char('e'));
    hub.setFault({{"path", "/sync/pull"}, {"status", 500}, {"body", body.toStdString()}});
    const SyncResult result = pc.sync();
    QCOMPARE(result.message.size(), 201);
    QCOMPARE(result.message, QStringLiteral("HTTP 500: ") + body);
    QCOMPARE(pc.state().lastError, std::optional<QString>(result.message.left(200)));
}

void TestSyncRepository::secretsNeverReachFailureTexts()
{
    SyncHubProcess hub({.token = QStringLiteral("tok-123")});
    SyncPc pc;
    const Actor actor = pc.operatorActor();
    test::awaitOnUiThread(pc.repository().setServerUrl(
        hub.url().replace(QStringLiteral("http://"), QStringLiteral("http://ops:pw-987@")), actor));
    test::awaitOnUiThread(pc.repository().secrets().setToken(QStringLiteral("tok-123"), actor));
    test::awaitOnUiThread(pc.repository().secrets().setPassphrase(QStringLiteral("pass-456"), actor));
    // A hub that echoes what it was sent.
    hub.setFault(
        {{"path", "/sync/pull"}, {"status", 500}, {"body", "Bearer tok-123 does not open pass-456 for ops:pw-987"}});
    const SyncResult result = pc.sync();
    // Nothing is masked: an answer that repeats the token is not shown at all.
    QCOMPARE(result.message, QStringLiteral("HTTP 500: (the hub's answer repeats the access token and is not shown)"));
    const SyncStateData state = pc.state();
    QVERIFY(!state.serverUrl.contains(QStringLiteral("pw-987")));
    QVERIFY(!state.lastError->contains(QStringLiteral("tok-123")));
    QVERIFY(!state.lastError->contains(QStringLiteral("pass-456")));
    // The credentials typed into the address never reached the hub either.
    for (const test::HubRequest& request : hub.requests())
        QVERIFY(!request.hasHeader("authorization") || request.header("authorization") == "Bearer tok-123");
}

void TestSyncRepository::failureTextsAreNotMaskedLetterByLetter_data()
{
    QTest::addColumn<QString>("token");
    QTest::addColumn<QString>("passphrase");
    QTest::addColumn<QString>("body");
    QTest::addColumn<QString>("message");
    QTest::newRow("one-letter token") << "e"
                                      << ""
                                      << "Sync service unavailable"
                                      << "HTTP 503: Sync service unavailable";
    QTest::newRow("passphrase that is a common word") << "t0ken-xyz"
                                                      << "hub"
                                                      << "Sync hub unavailable"
                                                      << "HTTP 503: Sync hub unavailable";
    QTest::newRow("short token echoed in its header") << "e"
                                                      << ""
                                                      << "got Bearer e"
                                                      << "HTTP 503: (the hub's answer repeats the access token and "
                                                         "is not shown)";
    QTest::newRow("token echoed alone") << "t0ken-xyz"
                                        << ""
                                        << "unknown token t0ken-xyz"
                                        << "HTTP 503: (the hub's answer repeats the access token and is not shown)";
}

void TestSyncRepository::failureTextsAreNotMaskedLetterByLetter()
{
    QFETCH(QString, token);
    QFETCH(QString, passphrase);
    QFETCH(QString, body);
    QFETCH(QString, message);
    SyncHubProcess hub({.token = token});
    SyncPc pc;
    pc.connect(hub.url(), token, passphrase);
    hub.setFault({{"path", "/sync/pull"}, {"status", 503}, {"body", body.toStdString()}});
    const SyncResult result = pc.sync();
    QCOMPARE(result.message, message);
    QCOMPARE(pc.state().lastError, std::optional<QString>(message));
}

void TestSyncRepository::aSuccessClearsTheLastError()
{
    SyncHubProcess hub;
    SyncPc pc;
    pc.connect(hub.url());
    hub.setFault({{"path", "/sync/pull"}, {"status", 503}, {"body", "busy"}, {"times", 1}});
    QVERIFY(!pc.sync().ok);
    const SyncStateData failed = pc.state();
    QCOMPARE(failed.lastError, std::optional<QString>(QStringLiteral("HTTP 503: busy")));
    QVERIFY(!failed.lastSyncAt);
    QVERIFY(pc.sync().ok);
    const SyncStateData synced = pc.state();
    QVERIFY(!synced.lastError);
    QVERIFY(synced.lastSyncAt);
}

void TestSyncRepository::testConnectionMessages_data()
{
    QTest::addColumn<QString>("hubToken");
    QTest::addColumn<QString>("pcToken");
    QTest::addColumn<QByteArray>("fault");
    QTest::addColumn<QString>("message");
    const QString cannotReach = SyncService::kCannotReach;
    QTest::newRow("connected") << ""
                               << "" << QByteArray() << QString();
    QTest::newRow("connected with the token") << "tok"
                                              << "tok" << QByteArray() << QString();
    QTest::newRow("wrong token") << "tok"
                                 << "other" << QByteArray() << SyncService::kWrongToken;
    QTest::newRow("no token where one is needed") << "tok"
                                                  << "" << QByteArray() << SyncService::kWrongToken;
    QTest::newRow("health fails") << ""
                                  << "" << QByteArray(R"({"path":"/health","status":500})") << cannotReach;
    QTest::newRow("health 401 is still unreachable")
        << ""
        << "" << QByteArray(R"({"path":"/health","status":401})") << cannotReach;
    QTest::newRow("health redirected") << ""
                                       << "" << QByteArray(R"({"path":"/health","action":"redirect"})") << cannotReach;
    QTest::newRow("health silent") << ""
                                   << "" << QByteArray(R"({"path":"/health","action":"silent"})") << cannotReach;
    QTest::newRow("probe 500") << ""
                               << "" << QByteArray(R"({"path":"/sync/pull","status":500,"body":"no table"})")
                               << SyncService::kEndpointFailed + QStringLiteral("HTTP 500: no table");
    QTest::newRow("probe not JSON") << ""
                                    << "" << QByteArray(R"({"path":"/sync/pull","status":200,"body":"<html>"})")
                                    << SyncService::kEndpointFailed +
                                           QStringLiteral("The hub's answer to the pull is not JSON.");
    QTest::newRow("body mentioning 401 is no token problem")
        << ""
        << "" << QByteArray(R"({"path":"/sync/pull","status":500,"body":"line 401"})")
        << SyncService::kEndpointFailed + QStringLiteral("HTTP 500: line 401");
}

void TestSyncRepository::testConnectionMessages()
{
    QFETCH(QString, hubToken);
    QFETCH(QString, pcToken);
    QFETCH(QByteArray, fault);
    QFETCH(QString, message);
    SyncHubProcess hub({.token = hubToken});
    if (!fault.isEmpty())
        hub.setFault(json::parse(fault.toStdString()));
    SyncPc pc(kShortTimeouts);
    pc.connect(hub.url(), pcToken);
    QCOMPARE(pc.testConnection(), message.isEmpty() ? std::nullopt : std::optional<QString>(message));

    const auto requests = hub.requests();
    QVERIFY(!requests.empty());
    QCOMPARE(requests[0].target, QByteArrayLiteral("/health"));
    QVERIFY(!requests[0].hasHeader("authorization"));
    if (requests.size() > 1) {
        QCOMPARE(requests[1].target, QByteArrayLiteral("/sync/pull?since=9007199254740991&device_id=probe"));
        QCOMPARE(requests[1].hasHeader("authorization"), !pcToken.isEmpty());
    }
}

void TestSyncRepository::syncFailuresSayWhatTestConnectionSays_data()
{
    QTest::addColumn<QString>("pcToken");
    QTest::addColumn<bool>("hubRunning");
    QTest::addColumn<QString>("words");
    QTest::newRow("wrong token") << "other" << true << SyncService::kWrongToken;
    QTest::newRow("no token") << "" << true << SyncService::kWrongToken;
    QTest::newRow("no hub there") << "tok" << false << SyncService::kCannotReach;
}

void TestSyncRepository::syncFailuresSayWhatTestConnectionSays()
{
    QFETCH(QString, pcToken);
    QFETCH(bool, hubRunning);
    QFETCH(QString, words);
    SyncHubProcess hub({.token = QStringLiteral("tok")});
    SyncPc pc(kShortTimeouts);
    pc.connect(hubRunning ? hub.url() : QStringLiteral("http://127.0.0.1:1"), pcToken);
    QCOMPARE(pc.testConnection(), std::optional<QString>(words));
    const SyncResult result = pc.sync();
    QVERIFY(!result.ok);
    QCOMPARE(SyncService::failureText(result.message, result.httpStatus, result.unreachable), words);
    // The technical detail stays in the record of the failure.
    QCOMPARE(pc.state().lastError, std::optional<QString>(result.message));
}

void TestSyncRepository::trailingSlashesMakeTheSameRequests()
{
    SyncHubProcess hub;
    SyncPc pc;
    pc.connect(hub.url() + QStringLiteral("///"));
    QVERIFY(pc.sync().ok);
    QVERIFY(!pc.testConnection());
    pc.connect(QStringLiteral("http://127.0.0.1:1"));
    QCOMPARE(pc.testConnection(), std::optional<QString>(SyncService::kCannotReach));
    pc.connect(QStringLiteral("hub.office:8765"));
    QCOMPARE(pc.testConnection(), std::optional<QString>(SyncService::kCannotReach));
    QCOMPARE(pc.sync().message, QStringLiteral("The hub address must start with http:// or https://"));
    const auto requests = hub.requests();
    QCOMPARE(requests.size(), size_t(3));
    QVERIFY(requests[0].target.startsWith("/sync/pull?since=0&device_id="));
    QCOMPARE(requests[1].target, QByteArrayLiteral("/health"));
}

QTEST_MAIN(TestSyncRepository)
#include "tst_sync_repository.moc"
