/*
 * Tests MessagingService for the token-based gateway type against a local HTTP test server that
 * checks logins and records requests. A send first POSTs JSON to the login path with the user, the
 * MD5 hex of the password and the report port, then keeps the returned token. It then POSTs the
 * message to the send path with the token in the query. The tests cover the exact request bytes
 * and token reuse for under 25 minutes, using a hand-moved clock. They also cover testSms forcing
 * a new login whose token later sends reuse, how answers and login replies map to results, and
 * that failure details never carry the token.
 */
#include "core/messaging/messaging_service.h"
#include "support/ui_await.h"
#include "support/yeastar_stand_in.h"

#include <QTest>

using namespace virav;
using test::StandInReply;
using test::YeastarStandIn;

Q_DECLARE_METATYPE(virav::SendResult)
Q_DECLARE_METATYPE(std::optional<QByteArray>)

namespace {

using namespace std::chrono_literals;

const HttpTimeouts kShortTimeouts{2000ms, 300ms};
const QString kSecretMd5 = QStringLiteral("5eb65d433a752f20d1da4eb86c784c8a");  // md5("secret")
// Both the login and the send request must carry exactly this Content-Type value.
const QByteArray kJsonType = QByteArrayLiteral("application/json; charset=utf-8");

// Sets the token gateway type, the user and password that the test gateway accepts, and a
// non-default trunk, so the send body shows that the trunk comes from the config.
MessagingConfig yeastarAt(const QString& url)
{
    MessagingConfig config;
    config.gatewayType = QStringLiteral("yeastar");
    config.smsUrl = url;
    config.smsUser = QStringLiteral("api");
    config.smsPass = QStringLiteral("secret");
    config.smsTrunk = QStringLiteral("GSM2");
    return config;
}

// A clock the test moves by hand.
struct ManualClock {
    // Tests change now between sends; the lambda returned by clock() captures this and reads now
    // on every call, so the ManualClock must outlive the service that uses it.
    QDateTime now{QDate(2024, 2, 29), QTime(23, 50)};
    platform::Clock clock()
    {
        return [this] { return now; };
    }
};

// Sends to a fixed number, which normalizes to 639171234567, and waits for the result.
SendResult send(MessagingService& service, const QString& text = QStringLiteral("hi"))
{
    return test::awaitOnUiThread(service.sendSms(QStringLiteral("09171234567"), text));
}

}  // namespace

class TestMessagingServiceYeastar : public QObject {
    Q_OBJECT

private slots:
    void loginAndSendRequestsAreExact();
    void tokenIsReusedForFewerThan25Minutes();
    void testAlwaysLogsInAgain();
    void answerForms_data();
    void answerForms();
    void loginAnswers_data();
    void loginAnswers();
    void failuresNeverCarryTheToken_data();
    void failuresNeverCarryTheToken();
    void testSmsReportsAnUnreachableGateway();
};

void TestMessagingServiceYeastar::loginAndSendRequestsAreExact()
{
    YeastarStandIn gateway(QStringLiteral("api"), kSecretMd5);
    // The system clock is enough here because the whole test makes only one send.
    MessagingService service(yeastarAt(gateway.baseUrl()), platform::systemClock(), kShortTimeouts);

    // The smsid 9001 from the gateway's default answer comes back as the second part of the sent
    // result.
    QCOMPARE(send(service, QStringLiteral("Hi & bye é")),
             SendResult::sent(QStringLiteral("Sent"), QStringLiteral("9001")));

    QCOMPARE(gateway.requests().size(), 2);
    const test::RecordedRequest& login = gateway.requests().at(0);
    QCOMPARE(login.method, QByteArrayLiteral("POST"));
    QCOMPARE(login.target, QByteArrayLiteral("/api/v1.1.0/login"));
    QCOMPARE(login.header("Content-Type"), kJsonType);
    // The login body carries the password only as its MD5 hex, together with "8260", the default
    // smsReportPort.
    QCOMPARE(login.body,
             QByteArray(R"({"username":"api","password":"5ebe2294ecd0e0f08eab7690d2a6ee69","port":"8260"})"));
    const test::RecordedRequest& message = gateway.requests().at(1);
    QCOMPARE(message.method, QByteArrayLiteral("POST"));
    // The token from the first login, token-1, goes into the send query.
    QCOMPARE(message.target, QByteArrayLiteral("/api/v1.1.0/sms/send?token=token-1"));
    QCOMPARE(message.header("Content-Type"), kJsonType);
    // The text inside the JSON is percent-encoded as UTF-8, so & becomes %26 and é becomes %C3%A9,
    // and the number is normalized.
    QCOMPARE(message.body,
             QByteArray(R"({"trunk":"GSM2","phonenumber":"639171234567","message":"Hi%20%26%20bye%20%C3%A9"})"));
}

void TestMessagingServiceYeastar::tokenIsReusedForFewerThan25Minutes()
{
    YeastarStandIn gateway(QStringLiteral("api"), kSecretMd5);
    ManualClock clock;
    const QDateTime login = clock.now;
    MessagingService service(yeastarAt(gateway.baseUrl()), clock.clock(), kShortTimeouts);

    QCOMPARE(send(service).state, SendState::Sent);
    // At 24 minutes 59 seconds after login the token is still reused, so only one login has
    // happened.
    clock.now = login.addSecs(24 * 60 + 59);
    QCOMPARE(send(service).state, SendState::Sent);
    QCOMPARE(gateway.loginCount(), 1);

    // At exactly 25 minutes the token is stale, so a second login fetches token-2, which matches
    // LoginToken's limit.
    clock.now = login.addSecs(25 * 60);
    QCOMPARE(send(service).state, SendState::Sent);
    QCOMPARE(gateway.loginCount(), 2);

    QStringList targets;
    for (const auto& request : gateway.requests())
        targets << QString::fromUtf8(request.target);
    QCOMPARE(targets, (QStringList{"/api/v1.1.0/login", "/api/v1.1.0/sms/send?token=token-1",
                                   "/api/v1.1.0/sms/send?token=token-1", "/api/v1.1.0/login",
                                   "/api/v1.1.0/sms/send?token=token-2"}));
}

void TestMessagingServiceYeastar::testAlwaysLogsInAgain()
{
    YeastarStandIn gateway(QStringLiteral("api"), kSecretMd5);
    MessagingService service(yeastarAt(gateway.baseUrl()), platform::systemClock(), kShortTimeouts);

    QCOMPARE(send(service).state, SendState::Sent);
    // testSms with no number sends no message; it logs in again even though a fresh token exists
    // and reports success once it has a token.
    QCOMPARE(test::awaitOnUiThread(service.testSms(QString())),
             (GatewayTestResult{QStringLiteral("Connected — token acquired"), true}));
    QCOMPARE(gateway.loginCount(), 2);
    QCOMPARE(send(service).state, SendState::Sent);  // with the test's token, no third login
    QCOMPARE(gateway.loginCount(), 2);
    // The send after the test uses token-2, so testSms replaced the stored token.
    QCOMPARE(gateway.requests().last().target, QByteArrayLiteral("/api/v1.1.0/sms/send?token=token-2"));
}

void TestMessagingServiceYeastar::answerForms_data()
{
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<SendResult>("expected");

    // The success detail is always "Sent" and only the smsid varies between rows.
    const auto sent = [](std::optional<QString> smsid) { return SendResult::sent(QStringLiteral("Sent"), smsid); };
    const auto failed = [](const char* detail) { return SendResult::failed(QString::fromUtf8(detail)); };
    // The status word is matched without regard to case.
    QTest::newRow("Success with smsid") << 200 << QByteArray(R"({"status":"Success","smsid":"42"})")
                                        << sent(QStringLiteral("42"));
    QTest::newRow("SUCCESS without smsid") << 200 << QByteArray(R"({"status":"SUCCESS"})") << sent(std::nullopt);
    QTest::newRow("numeric smsid in text form")
        << 200 << QByteArray(R"({"status":"success","smsid":77})") << sent(QStringLiteral("77"));
    // Only the JSON body decides the result, so a 500 whose body reports success still counts as
    // sent.
    QTest::newRow("HTTP status is not examined") << 500 << QByteArray(R"({"status":"Success"})") << sent(std::nullopt);
    // The failure text uses status first, then errno, then "?", and a null status is passed over
    // in favour of errno.
    QTest::newRow("only an errno") << 200 << QByteArray(R"({"errno":20004})") << failed("Gateway: 20004");
    QTest::newRow("status before errno") << 200 << QByteArray(R"({"status":"Failed","errno":"20004"})")
                                         << failed("Gateway: Failed");
    QTest::newRow("null status") << 200 << QByteArray(R"({"status":null,"errno":"7"})") << failed("Gateway: 7");
    QTest::newRow("neither") << 200 << QByteArray("{}") << failed("Gateway: ?");
    // Valid JSON that is not an object has neither field and gives "?", even a bare string saying
    // Success.
    QTest::newRow("a JSON list") << 200 << QByteArray("[1,2]") << failed("Gateway: ?");
    QTest::newRow("a JSON string saying success") << 200 << QByteArray(R"("Success")") << failed("Gateway: ?");
    // An empty body also gives "?" rather than the not-JSON message.
    QTest::newRow("empty body") << 200 << QByteArray() << failed("Gateway: ?");
    QTest::newRow("not JSON") << 200 << QByteArray("<html>busy</html>") << failed("The gateway's answer is not JSON");
    // The body is checked as strict UTF-8 before parsing, so an invalid byte, an overlong form and
    // an encoded surrogate all fail, even when the bad byte comes after a complete object.
    QTest::newRow("not UTF-8") << 200 << QByteArray("{\"status\":\"\xff\"}")
                               << failed("The gateway's answer is not UTF-8 text");
    QTest::newRow("overlong UTF-8") << 200 << QByteArray("{\"status\":\"\xc0\xaf\"}")
                                    << failed("The gateway's answer is not UTF-8 text");
    QTest::newRow("an encoded surrogate")
        << 200 << QByteArray("{\"status\":\"\xed\xa0\x80\"}") << failed("The gateway's answer is not UTF-8 text");
    QTest::newRow("not UTF-8 outside a string")
        << 200 << QByteArray("{\"status\":1}\xff") << failed("The gateway's answer is not UTF-8 text");
}

void TestMessagingServiceYeastar::answerForms()
{
    QFETCH(int, status);
    QFETCH(QByteArray, body);
    QFETCH(SendResult, expected);
    YeastarStandIn gateway(QStringLiteral("api"), kSecretMd5);
    // Only the send reply is replaced, so the login still succeeds normally.
    gateway.setSendReply(StandInReply::json(body, status));
    MessagingService service(yeastarAt(gateway.baseUrl()), platform::systemClock(), kShortTimeouts);

    QCOMPARE(send(service), expected);
}

void TestMessagingServiceYeastar::loginAnswers_data()
{
    // A login reply of none lets the stand-in check the credentials itself.
    QTest::addColumn<QString>("password");
    QTest::addColumn<std::optional<QByteArray>>("loginReply");
    QTest::addColumn<QByteArray>("sendTarget");  // empty: the login fails and no message goes out

    // With no replacement reply, the test gateway itself rejects the wrong password.
    QTest::newRow("wrong password") << "wrong" << std::optional<QByteArray>() << QByteArray();
    // An empty or null token, a login reply that is not an object, and an empty body all count as
    // a failed login.
    QTest::newRow("empty token") << "secret" << std::optional(QByteArray(R"({"status":"Success","token":""})"))
                                 << QByteArray();
    QTest::newRow("null token") << "secret" << std::optional(QByteArray(R"({"token":null})")) << QByteArray();
    QTest::newRow("a JSON list") << "secret" << std::optional(QByteArray("[]")) << QByteArray();
    QTest::newRow("empty body") << "secret" << std::optional(QByteArray()) << QByteArray();
    // A numeric token is used as its decimal text, and reserved characters in a token are
    // percent-encoded in the send query.
    QTest::newRow("numeric token in text form") << "secret" << std::optional(QByteArray(R"({"token":12345})"))
                                                << QByteArray("/api/v1.1.0/sms/send?token=12345");
    QTest::newRow("token with reserved characters") << "secret" << std::optional(QByteArray(R"({"token":"a&b=c"})"))
                                                    << QByteArray("/api/v1.1.0/sms/send?token=a%26b%3Dc");
}

void TestMessagingServiceYeastar::loginAnswers()
{
    QFETCH(QString, password);
    QFETCH(std::optional<QByteArray>, loginReply);
    QFETCH(QByteArray, sendTarget);
    YeastarStandIn gateway(QStringLiteral("api"), kSecretMd5);
    if (loginReply)
        gateway.setLoginReply(StandInReply::json(*loginReply));
    MessagingConfig config = yeastarAt(gateway.baseUrl());
    config.smsPass = password;
    MessagingService service(config, platform::systemClock(), kShortTimeouts);

    const SendResult result = send(service);
    // testSms runs after the send on the same service and logs in once more.
    const GatewayTestResult tested = test::awaitOnUiThread(service.testSms(QString()));

    // When login fails no message goes out, and sendSms and testSms word the same failure
    // differently.
    if (sendTarget.isEmpty()) {
        QCOMPARE(result, SendResult::failed(QStringLiteral("Login failed")));
        QCOMPARE(tested, (GatewayTestResult{QStringLiteral("Login failed (check user/password/URL)"), false}));
        QCOMPARE(gateway.requests().size(), 2);  // the two logins
        return;
    }
    // On success there are three requests: the login, the message, and the test's own login, with
    // the message second.
    QCOMPARE(gateway.requests().size(), 3);
    QCOMPARE(gateway.requests().at(1).target, sendTarget);
    QVERIFY(tested.ok);
}

void TestMessagingServiceYeastar::failuresNeverCarryTheToken_data()
{
    QTest::addColumn<bool>("silent");
    QTest::addColumn<QString>("expected");
    QTest::newRow("silent on send") << true << "did not answer within 0.3 s";
    QTest::newRow("closed on send") << false << "closed the connection";
}

void TestMessagingServiceYeastar::failuresNeverCarryTheToken()
{
    QFETCH(bool, silent);
    QFETCH(QString, expected);
    YeastarStandIn gateway(QStringLiteral("api"), kSecretMd5);
    // The login works and only the message request is left silent or closed, so the service
    // already holds a token when it fails.
    gateway.setSendReply(silent ? StandInReply::silent() : StandInReply::close());
    MessagingService service(yeastarAt(gateway.baseUrl()), platform::systemClock(), kShortTimeouts);

    const SendResult result = send(service);

    QCOMPARE(result.state, SendState::Failed);
    QVERIFY2(result.detail.contains(expected), qPrintable(result.detail));
    // The detail must contain neither the word token nor the send path, so the URL with the token
    // is never echoed.
    QVERIFY2(!result.detail.contains(QLatin1String("token")) && !result.detail.contains(QLatin1String("sms/send")),
             qPrintable(result.detail));
}

void TestMessagingServiceYeastar::testSmsReportsAnUnreachableGateway()
{
    MessagingService service(yeastarAt(test::StandInHttpServer::refusingUrl()), platform::systemClock(),
                             kShortTimeouts);
    const GatewayTestResult tested = test::awaitOnUiThread(service.testSms(QString()));
    QVERIFY(!tested.ok);
    QVERIFY2(tested.detail.endsWith(QLatin1String("refused the connection")), qPrintable(tested.detail));
    // sendSms on the same unreachable gateway then gives the same detail word for word.
    QCOMPARE(test::awaitOnUiThread(service.sendSms(QStringLiteral("0917"), QStringLiteral("x"))).detail, tested.detail);
}

QTEST_GUILESS_MAIN(TestMessagingServiceYeastar)
#include "tst_messaging_service_yeastar.moc"
