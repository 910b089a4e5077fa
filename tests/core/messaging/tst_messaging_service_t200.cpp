/*
 * Drives MessagingService against a local HTTP test server that records every request, for the
 * default gateway type, which sends each SMS as a single GET with all values in the query string.
 * Each test builds a config with t200At and a service with short timeouts through serviceFor. It
 * then calls sendSms or testSms, waits for the future with awaitOnUiThread, and checks both the
 * result and the exact requests the server saw. The failing paths also check that error details
 * stay short and leave out the credentials, the request path and the phone number.
 */
#include "core/messaging/messaging_service.h"
#include "support/stand_in_http_server.h"
#include "support/t200_stand_in.h"
#include "support/ui_await.h"

#include <QTest>

using namespace virav;
using test::StandInReply;
using test::T200StandIn;

namespace {

using namespace std::chrono_literals;

// The silent-gateway detail "within 0.3 s" matches the 300 ms value, and the short waits keep the
// failure tests fast.
const HttpTimeouts kShortTimeouts{2000ms, 300ms};

// Only the URL and credentials are set, so the gateway type, the port "1" and all other fields
// keep their defaults.
MessagingConfig t200At(const QString& url)
{
    MessagingConfig config;
    config.smsUrl = url;
    config.smsUser = QStringLiteral("admin");
    config.smsPass = QStringLiteral("pw");
    return config;
}

// The system clock is used because none of these tests depends on time passing.
MessagingService serviceFor(const MessagingConfig& config)
{
    return MessagingService(config, platform::systemClock(), kShortTimeouts);
}

}  // namespace

class TestMessagingServiceT200 : public QObject {
    Q_OBJECT

private slots:
    void sendsOneGetWithTheExactTarget();
    void everyQueryValueIsPercentEncoded();
    void portsGoRoundWithinOneService();
    void statusDecidesTheResult_data();
    void statusDecidesTheResult();
    void failuresGiveShortDetailsWithoutSecrets_data();
    void failuresGiveShortDetailsWithoutSecrets();
    void addressMustBeHttp();
    void blankUrlContactsNothing_data();
    void blankUrlContactsNothing();
    void testSmsSendsTheTestMessage();
    void testSmsNeedsANumber();
    void testSmsReportsFailures();
};

void TestMessagingServiceT200::sendsOneGetWithTheExactTarget()
{
    T200StandIn gateway;
    MessagingConfig config = t200At(gateway.baseUrl());
    config.smsPort = QStringLiteral("2");
    MessagingService service = serviceFor(config);

    // The number "0917 123 4567" is normalized to 639171234567 before it goes into the query.
    const SendResult result =
        test::awaitOnUiThread(service.sendSms(QStringLiteral("0917 123 4567"), QStringLiteral("Hello")));

    QCOMPARE(result, SendResult::sent(QStringLiteral("Sent via T200 (port 2)")));
    QCOMPARE(gateway.requests().size(), 1);
    QCOMPARE(gateway.requests().at(0).method, QByteArrayLiteral("GET"));
    // The target is compared byte for byte: the path, then a first parameter whose value carries
    // account=admin, followed by password, port, destination and content in that order.
    QCOMPARE(gateway.requests().at(0).target,
             QByteArrayLiteral(
                 "/cgi/WebCGI?1500101=account=admin&password=pw&port=2&destination=639171234567&content=Hello"));
}

void TestMessagingServiceT200::everyQueryValueIsPercentEncoded()
{
    T200StandIn gateway;
    MessagingConfig config = t200At(gateway.baseUrl());
    // The user, the password and the text hold characters that are reserved in a query, such as &,
    // =, #, % and +, or non-ASCII letters, so each value must be percent-encoded or it would split
    // or end a parameter.
    config.smsUser = QStringLiteral("ops&co");
    config.smsPass = QStringLiteral("p&port=9#x%20+y");
    const QString text = QStringLiteral("Bayad na po? 100% — salamat! (ok) ~'*é");
    MessagingService service = serviceFor(config);

    QCOMPARE(test::awaitOnUiThread(service.sendSms(QStringLiteral("+63 917 123 4567"), text)).state, SendState::Sent);

    QCOMPARE(gateway.requests().size(), 1);
    // Characters such as ! ( ) ~ ' and * stay literal, while &, =, #, %, +, ? and spaces are
    // encoded and non-ASCII goes out as UTF-8 bytes; the %20 inside the password becomes %2520
    // because its own % is encoded.
    QCOMPARE(gateway.requests().at(0).target,
             QByteArrayLiteral("/cgi/WebCGI?1500101=account=ops%26co&password=p%26port%3D9%23x%2520%2By&port=1"
                               "&destination=639171234567"
                               "&content=Bayad%20na%20po%3F%20100%25%20%E2%80%94%20salamat!%20(ok)%20~'*%C3%A9"));
    // Read as the device reads it: still five parameters, each value intact.
    const QList<QPair<QString, QString>> expected{
        {QStringLiteral("1500101"), QStringLiteral("account=ops&co")},
        {QStringLiteral("password"), config.smsPass},
        {QStringLiteral("port"), QStringLiteral("1")},
        {QStringLiteral("destination"), QStringLiteral("639171234567")},
        {QStringLiteral("content"), text},
    };
    // Decoding the query as the gateway would still gives five parameters with the original
    // values, so no value spilled into another parameter.
    QCOMPARE(T200StandIn::parameters(gateway.requests().at(0)), expected);
}

void TestMessagingServiceT200::portsGoRoundWithinOneService()
{
    T200StandIn gateway;
    MessagingConfig config = t200At(gateway.baseUrl());
    // The list yields ports 1 and 3 after trimming and skipping empty pieces.
    config.smsPort = QStringLiteral(" 1 , 3 ,, ");
    MessagingService service = serviceFor(config);

    QStringList details;
    for (int i = 0; i < 3; ++i)
        details << test::awaitOnUiThread(service.sendSms(QStringLiteral("09170000000"), QStringLiteral("x"))).detail;
    // A new service starts again at the first port, so each service instance keeps its own
    // position in the cycle.
    MessagingService fresh = serviceFor(config);
    details << test::awaitOnUiThread(fresh.sendSms(QStringLiteral("09170000000"), QStringLiteral("x"))).detail;

    QCOMPARE(details, (QStringList{"Sent via T200 (port 1)", "Sent via T200 (port 3)", "Sent via T200 (port 1)",
                                   "Sent via T200 (port 1)"}));
    QStringList ports;
    for (const auto& request : gateway.requests())
        ports << T200StandIn::parameters(request).at(2).second;
    QCOMPARE(ports, (QStringList{"1", "3", "1", "1"}));
}

void TestMessagingServiceT200::statusDecidesTheResult_data()
{
    QTest::addColumn<int>("status");
    QTest::addColumn<bool>("sent");
    // Any 2xx status counts as sent; 302 and the other statuses give the same fixed failure text.
    QTest::newRow("204") << 204 << true;
    QTest::newRow("299") << 299 << true;
    QTest::newRow("302") << 302 << false;
    QTest::newRow("404") << 404 << false;
    QTest::newRow("500") << 500 << false;
}

void TestMessagingServiceT200::statusDecidesTheResult()
{
    QFETCH(int, status);
    QFETCH(bool, sent);
    T200StandIn gateway;
    // Every row returns the same error-looking body, which shows that only the status decides the
    // result.
    gateway.setReply(StandInReply::answer(status, QByteArrayLiteral("Response: Error")));
    MessagingService service = serviceFor(t200At(gateway.baseUrl()));

    const SendResult result =
        test::awaitOnUiThread(service.sendSms(QStringLiteral("09170000000"), QStringLiteral("x")));

    QCOMPARE(result, sent ? SendResult::sent(QStringLiteral("Sent via T200 (port 1)"))
                          : SendResult::failed(QStringLiteral("T200 gateway did not accept")));
}

void TestMessagingServiceT200::failuresGiveShortDetailsWithoutSecrets_data()
{
    QTest::addColumn<int>("behaviour");  // 0 refused, 1 silent, 2 closed
    QTest::addColumn<QString>("expected");
    QTest::newRow("refused connection") << 0 << "refused the connection";
    QTest::newRow("silent gateway") << 1 << "did not answer within 0.3 s";
    QTest::newRow("closed connection") << 2 << "closed the connection";
}

void TestMessagingServiceT200::failuresGiveShortDetailsWithoutSecrets()
{
    QFETCH(int, behaviour);
    QFETCH(QString, expected);
    T200StandIn gateway;
    // Rows 0 and 2 both set close(), but row 0 never reaches this server because its URL points at
    // refusingUrl instead.
    gateway.setReply(behaviour == 1 ? StandInReply::silent() : StandInReply::close());
    MessagingConfig config = t200At(behaviour == 0 ? test::StandInHttpServer::refusingUrl() : gateway.baseUrl());
    // A distinctive password makes it easy to prove that it never appears in the detail.
    config.smsPass = QStringLiteral("S3cr3tPass");

    MessagingService service = serviceFor(config);
    const SendResult result =
        test::awaitOnUiThread(service.sendSms(QStringLiteral("09171234567"), QStringLiteral("hello")));

    QCOMPARE(result.state, SendState::Failed);
    QVERIFY2(result.detail.contains(expected), qPrintable(result.detail));
    // The detail must hold none of the password, the CGI path, the word password, a query mark or
    // the normalized number, so failures never echo the request URL.
    for (const char* secret : {"S3cr3tPass", "WebCGI", "password", "?", "639171234567"})
        QVERIFY2(!result.detail.contains(QLatin1String(secret)), qPrintable(result.detail));
}

void TestMessagingServiceT200::addressMustBeHttp()
{
    T200StandIn gateway;
    // Only the scheme changes to ftp:, so the host and port stay valid and the scheme check alone
    // must stop the request.
    MessagingService service =
        serviceFor(t200At(gateway.baseUrl().replace(QStringLiteral("http:"), QStringLiteral("ftp:"))));
    const SendResult result =
        test::awaitOnUiThread(service.sendSms(QStringLiteral("09170000000"), QStringLiteral("x")));
    QCOMPARE(result, SendResult::failed(QStringLiteral("The gateway address must start with http:// or https://")));
    // Settling before the emptiness check gives any stray request time to reach the server.
    test::settle();
    QVERIFY(gateway.requests().isEmpty());
}

void TestMessagingServiceT200::blankUrlContactsNothing_data()
{
    QTest::addColumn<QString>("gatewayType");
    QTest::newRow("t200") << "t200";
    QTest::newRow("yeastar") << "yeastar";
}

void TestMessagingServiceT200::blankUrlContactsNothing()
{
    QFETCH(QString, gatewayType);
    // A URL made only of spaces counts as unset for both gateway types.
    MessagingConfig config = t200At(QStringLiteral("  "));
    config.gatewayType = gatewayType;
    MessagingService service = serviceFor(config);

    // Ready at once: nothing is contacted.
    const QFuture<SendResult> sent = service.sendSms(QStringLiteral("09170000000"), QStringLiteral("x"));
    const QFuture<GatewayTestResult> tested = service.testSms(QStringLiteral("09170000000"));
    // Both futures are finished without any waiting, so the blank URL is caught before any network
    // work starts; sendSms reports offline rather than failed.
    QVERIFY(sent.isFinished());
    QVERIFY(tested.isFinished());
    QCOMPARE(sent.result(), SendResult::offline(QStringLiteral("No SMS gateway configured")));
    QCOMPARE(tested.result(), (GatewayTestResult{QStringLiteral("No URL set"), false}));
}

void TestMessagingServiceT200::testSmsSendsTheTestMessage()
{
    T200StandIn gateway;
    MessagingConfig config = t200At(gateway.baseUrl());
    config.smsPort = QStringLiteral("5,6");
    MessagingService service = serviceFor(config);

    // testSms uses the first port of "5,6" and a fixed test text, which is encoded like any other
    // content.
    QCOMPARE(test::awaitOnUiThread(service.testSms(QStringLiteral("0917 555 0000"))),
             (GatewayTestResult{QStringLiteral("Sent via T200 (port 5)"), true}));
    QCOMPARE(gateway.requests().size(), 1);
    QCOMPARE(gateway.requests().at(0).target,
             QByteArrayLiteral("/cgi/WebCGI?1500101=account=admin&password=pw&port=5&destination=639175550000"
                               "&content=ViRAV%20test%20SMS%20%E2%80%94%20gateway%20OK."));
}

void TestMessagingServiceT200::testSmsNeedsANumber()
{
    T200StandIn gateway;
    MessagingService service = serviceFor(t200At(gateway.baseUrl()));
    // For this gateway type a blank test number is refused at once, before any request is made.
    const QFuture<GatewayTestResult> tested = service.testSms(QStringLiteral(" \t"));
    QVERIFY(tested.isFinished());
    QCOMPARE(tested.result(), (GatewayTestResult{QStringLiteral("Enter a test number for T200."), false}));
    test::settle();
    QVERIFY(gateway.requests().isEmpty());
}

void TestMessagingServiceT200::testSmsReportsFailures()
{
    T200StandIn gateway;
    gateway.setReply(StandInReply::answer(500, {}));
    MessagingService rejected = serviceFor(t200At(gateway.baseUrl()));
    // A rejected test gives the same detail that sendSms gives for a rejected message, with ok
    // false.
    QCOMPARE(test::awaitOnUiThread(rejected.testSms(QStringLiteral("09170000000"))),
             (GatewayTestResult{QStringLiteral("T200 gateway did not accept"), false}));

    MessagingService unreachable = serviceFor(t200At(test::StandInHttpServer::refusingUrl()));
    const GatewayTestResult result = test::awaitOnUiThread(unreachable.testSms(QStringLiteral("09170000000")));
    QVERIFY(!result.ok);
    // For an unreachable gateway only the end of the detail is fixed, which leaves room for a
    // prefix before it.
    QVERIFY2(result.detail.endsWith(QLatin1String("refused the connection")), qPrintable(result.detail));
}

QTEST_GUILESS_MAIN(TestMessagingServiceT200)
#include "tst_messaging_service_t200.moc"
