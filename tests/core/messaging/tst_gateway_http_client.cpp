/*
 * Checks GatewayHttpClient against a local StandInHttpServer. GET and postJson return the status
 * and body for any status. The JSON body goes out unchanged with its content type, and every
 * connection closes after its answer. Addresses other than http and https are refused. Failures
 * raise GatewayError messages that name only the host and port. Each test builds a client from a
 * pair of HttpTimeouts, awaits the returned QFuture on the UI thread, then checks what the server
 * recorded. The timeout tests set one limit short and the other long, so the elapsed time and the
 * message together show which limit ended the request.
 */
#include "core/messaging/gateway_error.h"
#include "core/messaging/gateway_http_client.h"
#include "support/stand_in_http_server.h"
#include "support/ui_await.h"

#include <QElapsedTimer>
#include <QSslSocket>
#include <QTest>

using namespace virav;
using test::StandInHttpServer;
using test::StandInReply;

namespace {

using namespace std::chrono_literals;

// The first value is the connect limit and the second the response limit. The two timeout tests
// below swap them and get different messages.
const HttpTimeouts kShortTimeouts{2000ms, 300ms};
// Holds an account and a password in the query. The failure tests append it, so their exact
// message comparisons prove that neither the query nor the credentials reach the error text.
const QString kSecretQuery = QStringLiteral("/cgi/WebCGI?1500101=account=ops&password=S3cret");

// The message the request failed with; fails the test when it did not fail.
QString failureOf(QFuture<HttpAnswer> future)
{
    // A GatewayError thrown while the future is awaited becomes the return value, so a test
    // compares the message instead of being aborted by the exception.
    try {
        test::awaitOnUiThread(future, 5000);
    } catch (const GatewayError& error) {
        return error.message();
    }
    // This text can never equal an expected message, so the caller's QCOMPARE fails and prints it
    // as the actual value.
    return QStringLiteral("<no failure>");
}

}  // namespace

// Each private slot is one QtTest case. A slot ending in _data supplies the rows for the slot of
// the same name.
class TestGatewayHttpClient : public QObject {
    Q_OBJECT

private slots:
    void getAnswersAnyStatusWithItsBody();
    void postSendsTheJsonBodyWithItsContentType();
    void eachRequestClosesItsConnection();
    void onlyHttpAndHttpsAddresses_data();
    void onlyHttpAndHttpsAddresses();
    void refusedConnectionNamesHostAndPortOnly();
    void silentGatewayRunsIntoTheResponseTimeout();
    void unfinishedHandshakeRunsIntoTheConnectTimeout();
    void closedConnectionFails();
};

// A 503 still resolves the future as an HttpAnswer rather than a GatewayError. The client leaves
// judging the status to its callers.
void TestGatewayHttpClient::getAnswersAnyStatusWithItsBody()
{
    StandInHttpServer server([](const auto&) { return StandInReply::answer(503, QByteArrayLiteral("busy")); });
    QVERIFY(server.isListening());
    const HttpAnswer answer =
        test::awaitOnUiThread(GatewayHttpClient(kShortTimeouts).get(server.baseUrl() + QStringLiteral("/x?a=%26")));
    QCOMPARE(answer.status, 503);
    QCOMPARE(answer.body, QByteArrayLiteral("busy"));
    QCOMPARE(server.requests().size(), 1);
    QCOMPARE(server.requests().at(0).method, QByteArrayLiteral("GET"));
    // The target is compared byte for byte, so the encoded %26 must be sent as written, not
    // decoded to '&'.
    QCOMPARE(server.requests().at(0).target, QByteArrayLiteral("/x?a=%26"));
}

void TestGatewayHttpClient::postSendsTheJsonBodyWithItsContentType()
{
    StandInHttpServer server([](const auto&) { return StandInReply::json(QByteArrayLiteral("{}")); });
    // Keys are out of order and one value is non-ASCII. The byte comparison of the recorded body
    // shows it is sent as given, not parsed and written again.
    const QByteArray body = QByteArray(R"({"b":1,"a":"é"})");
    const HttpAnswer answer = test::awaitOnUiThread(
        GatewayHttpClient(kShortTimeouts).postJson(server.baseUrl() + QStringLiteral("/p"), body));
    QCOMPARE(answer.status, 200);
    QCOMPARE(server.requests().size(), 1);
    const test::RecordedRequest& request = server.requests().at(0);
    QCOMPARE(request.method, QByteArrayLiteral("POST"));
    QCOMPARE(request.target, QByteArrayLiteral("/p"));
    // The recorded request is looked up by a lower-case header name.
    QCOMPARE(request.header("content-type"), QByteArrayLiteral("application/json; charset=utf-8"));
    QCOMPARE(request.body, body);
}

void TestGatewayHttpClient::eachRequestClosesItsConnection()
{
    // The stand-in keeps its side open after answering: only the client can close it.
    StandInHttpServer server;
    // One client is reused, so the check below covers connections from consecutive requests of the
    // same client.
    const GatewayHttpClient client(kShortTimeouts);
    test::awaitOnUiThread(client.get(server.baseUrl() + QStringLiteral("/1")));
    test::awaitOnUiThread(client.get(server.baseUrl() + QStringLiteral("/2")));
    QCOMPARE(server.requests().size(), 2);
    // Polls for up to 3000 ms. The count can only reach zero if the client closed both
    // connections.
    QVERIFY(QTest::qWaitFor([&server] { return server.openConnections() == 0; }, 3000));
}

void TestGatewayHttpClient::onlyHttpAndHttpsAddresses_data()
{
    QTest::addColumn<QString>("address");
    QTest::addColumn<QString>("message");
    const QString scheme = QStringLiteral("The gateway address must start with http:// or https://");
    QTest::newRow("ftp") << "ftp://127.0.0.1/cgi" << scheme;
    QTest::newRow("file") << "file:///etc/passwd" << scheme;
    QTest::newRow("no scheme") << "127.0.0.1:80/cgi" << scheme;
    // An empty address gets the scheme message, not the invalid-address one.
    QTest::newRow("empty") << "" << scheme;
    // This address has a valid scheme but no host, so it fails a later check with its own message.
    QTest::newRow("no host") << "http:///cgi" << QStringLiteral("The gateway address is not valid");
}

void TestGatewayHttpClient::onlyHttpAndHttpsAddresses()
{
    QFETCH(QString, address);
    QFETCH(QString, message);
    // Both request methods must refuse the same addresses with the same words, before any
    // connection is tried.
    QCOMPARE(failureOf(GatewayHttpClient(kShortTimeouts).get(address)), message);
    QCOMPARE(failureOf(GatewayHttpClient(kShortTimeouts).postJson(address, "{}")), message);
}

void TestGatewayHttpClient::refusedConnectionNamesHostAndPortOnly()
{
    const QString base = StandInHttpServer::refusingUrl();
    // Takes the text after the last ':' of the refusing URL, i.e. its port, to build the expected
    // message.
    const QString port = base.section(QLatin1Char(':'), -1);
    const QString withUserInfo = QString(base).replace(QStringLiteral("http://"), QStringLiteral("http://ops:Pw0rd@"));
    const QString message = failureOf(GatewayHttpClient(kShortTimeouts).get(withUserInfo + kSecretQuery));
    QCOMPARE(message, QStringLiteral("The gateway at 127.0.0.1:%1 refused the connection").arg(port));
}

void TestGatewayHttpClient::silentGatewayRunsIntoTheResponseTimeout()
{
    // The connect limit is far longer, so the time taken shows which limit ended the request.
    StandInHttpServer server([](const auto&) { return StandInReply::silent(); });
    QElapsedTimer elapsed;
    elapsed.start();
    // Connect limit 8000 ms, response limit 300 ms. The message must state the response limit in
    // seconds, 300 ms as "0.3 s".
    const QString message = failureOf(GatewayHttpClient({8000ms, 300ms}).get(server.baseUrl() + kSecretQuery));
    QCOMPARE(message, QStringLiteral("The gateway at 127.0.0.1:%1 did not answer within 0.3 s").arg(server.port()));
    // One recorded request shows the connection was made and the request sent before the wait ran
    // out.
    QCOMPARE(server.requests().size(), 1);
    // At least 250 ms allows for timer slack around 300 ms. Under 4000 ms shows the 8000 ms
    // connect limit did not end it.
    QVERIFY2(elapsed.elapsed() >= 250 && elapsed.elapsed() < 4000, qPrintable(QString::number(elapsed.elapsed())));
}

void TestGatewayHttpClient::unfinishedHandshakeRunsIntoTheConnectTimeout()
{
    // An https address needs a TLS backend, so without one the case cannot run.
    if (!QSslSocket::supportsSsl())
        QSKIP("No TLS backend");
    // The stand-in speaks no TLS, so an https handshake never completes and no request is sent.
    StandInHttpServer server;
    // Same host and port, only the scheme changed, so the client attempts a TLS handshake with a
    // plain server.
    const QString https = server.baseUrl().replace(QStringLiteral("http://"), QStringLiteral("https://"));
    QElapsedTimer elapsed;
    elapsed.start();
    // Here the connect limit is the short one. Time spent in the handshake counts against it, and
    // the message reports connecting, not answering.
    const QString message = failureOf(GatewayHttpClient({300ms, 8000ms}).postJson(https + kSecretQuery, "{}"));
    QVERIFY2(elapsed.elapsed() >= 250 && elapsed.elapsed() < 4000, qPrintable(QString::number(elapsed.elapsed())));
    QCOMPARE(message,
             QStringLiteral("Could not connect to the gateway at 127.0.0.1:%1 within 0.3 s").arg(server.port()));
    // No request reached the server, so nothing, the secret query included, was sent before the
    // handshake.
    QVERIFY(server.requests().isEmpty());
}

void TestGatewayHttpClient::closedConnectionFails()
{
    // The server closes the connection without answering, which must produce its own message
    // distinct from refusal and timeout.
    StandInHttpServer server([](const auto&) { return StandInReply::close(); });
    const QString message = failureOf(GatewayHttpClient(kShortTimeouts).get(server.baseUrl() + kSecretQuery));
    QCOMPARE(message, QStringLiteral("The gateway at 127.0.0.1:%1 closed the connection").arg(server.port()));
}

// Runs the cases with a QCoreApplication, so no GUI is created.
QTEST_GUILESS_MAIN(TestGatewayHttpClient)
#include "tst_gateway_http_client.moc"
