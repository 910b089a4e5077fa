/*
 * Sends SMS through two gateway protocols over one shared MessagingSession. Each send copies the
 * session pointer into its continuations, so the config, HTTP client, port cycle and token stay
 * alive while an answer is pending. sendSms picks sendT200, which makes one GET with the
 * credentials in the query, or sendYeastar, which logs in through ensureToken and then posts JSON.
 * neverFailing wraps either path so that every exception becomes a result. testSms reuses these
 * paths but forces a fresh Yeastar login.
 */
#include "core/messaging/messaging_service.h"

#include "core/collections/text_trim.h"
#include "core/messaging/gateway_error.h"
#include "core/messaging/gateway_http_client.h"
#include "core/messaging/json_text.h"
#include "core/messaging/login_token.h"
#include "core/messaging/md5_hex.h"
#include "core/messaging/port_cycle.h"
#include "core/network/json_answer.h"

#include <QUrl>

#include <nlohmann/json.hpp>

#include <exception>

namespace virav {

// What a service remembers between messages, kept alive by the continuations of a pending send.
struct MessagingSession {
    // ports is built from config.smsPort, which works only because config is declared, and so
    // initialised, before ports.
    MessagingSession(MessagingConfig settings, platform::Clock now, HttpTimeouts timeouts)
        : config(std::move(settings)),
          clock(std::move(now)),
          http(timeouts),
          ports(config.smsPort)
    {}

    const MessagingConfig config;
    const platform::Clock clock;
    const GatewayHttpClient http;
    PortCycle ports;
    LoginToken token;
};

namespace {

using SessionPtr = std::shared_ptr<MessagingSession>;
using nlohmann::json;
using nlohmann::ordered_json;

constexpr qsizetype kShortLength = 80;

QString errorText(const std::exception& error)
{
    return QString::fromUtf8(error.what());
}

// encodeURIComponent: UTF-8, everything percent-encoded but letters, digits and - _ . ! ~ * ' ( ).
QString uriComponent(const QString& text)
{
    // toPercentEncoding already leaves letters, digits and - . _ ~ unencoded and UTF-8-encodes the
    // rest; the extra set also spares the five characters that encodeURIComponent keeps.
    return QString::fromLatin1(QUrl::toPercentEncoding(text, QByteArrayLiteral("!*'()")));
}

QString address(const SessionPtr& session, const QString& pathAndQuery)
{
    return trimText(session->config.smsUrl) + pathAndQuery;
}

std::string utf8(const QString& text)
{
    return text.toStdString();
}

// The HTTP status says nothing the body does not.
json readJsonAnswer(const HttpAnswer& answer)
{
    try {
        // A parse failure becomes a GatewayError with a line the user can read, naming either bad
        // UTF-8 or bad JSON.
        return parseJsonAnswer<json>(answer.body);
    } catch (const JsonAnswerError& error) {
        throw GatewayError(error.kind() == JsonAnswerError::Kind::NotUtf8
                               ? QStringLiteral("The gateway's answer is not UTF-8 text")
                               : QStringLiteral("The gateway's answer is not JSON"));
    }
}

QFuture<json> post(const SessionPtr& session, const QString& pathAndQuery, const ordered_json& body)
{
    return session->http.postJson(address(session, pathAndQuery), QByteArray::fromStdString(body.dump()))
        .then([](const HttpAnswer& answer) { return readJsonAnswer(answer); });
}

QFuture<bool> getOk(const SessionPtr& session, const QString& pathAndQuery)
{
    // The body is read to its end by the exchange and not looked at.
    return session->http.get(address(session, pathAndQuery)).then([](const HttpAnswer& answer) {
        // Only a status from 200 to 299 counts as accepted; a 404 that reaches this point gives
        // false, not an error.
        return answer.status >= 200 && answer.status <= 299;
    });
}

QFuture<SendResult> sendT200(const SessionPtr& session, const QString& to, const QString& text)
{
    // The port is taken before the request is built, so even a failed send moves the cycle on.
    const QString port = session->ports.next();
    const MessagingConfig& config = session->config;
    // Every value is percent-encoded: a "&" or "=" in the password must not end it or add a parameter.
    const QString pathAndQuery =
        QStringLiteral("/cgi/WebCGI?1500101=account=") + uriComponent(config.smsUser) + QStringLiteral("&password=") +
        uriComponent(config.smsPass) + QStringLiteral("&port=") + uriComponent(port) + QStringLiteral("&destination=") +
        uriComponent(MessagingService::normalizePhone(to)) + QStringLiteral("&content=") + uriComponent(text);
    return getOk(session, pathAndQuery).then([port](bool accepted) {
        return accepted ? SendResult::sent(QStringLiteral("Sent via T200 (port %1)").arg(port))
                        : SendResult::failed(QStringLiteral("T200 gateway did not accept"));
    });
}

QFuture<std::optional<QString>> ensureToken(const SessionPtr& session)
{
    if (auto token = session->token.freshAt(session->clock()))
        return QtFuture::makeReadyFuture(std::move(token));
    const MessagingConfig& config = session->config;
    ordered_json login = ordered_json::object();
    login["username"] = utf8(config.smsUser);
    // The password goes out only as its MD5 hex digest; md5Hex can throw CryptoError here, before
    // any request is made.
    login["password"] = utf8(md5Hex(config.smsPass.toUtf8()));
    login["port"] = utf8(config.smsReportPort);
    return post(session, QStringLiteral("/api/v1.1.0/login"), login).then([session](const json& answer) {
        // A missing, null or empty token counts as a failed login and nothing is remembered, so
        // the next send logs in again.
        std::optional<QString> token = jsonMemberText(answer, "token");
        if (!token || token->isEmpty())
            return std::optional<QString>();
        session->token.remember(*token, session->clock());
        return token;
    });
}

SendResult yeastarResult(const json& answer)
{
    const std::optional<QString> status = jsonMemberText(answer, "status");
    // Any status containing "succe", in any case, counts as sent, so "Success" and "succeeded"
    // both pass; smsid goes along when the answer has one.
    if (status && status->toLower().contains(QLatin1String("succe")))
        return SendResult::sent(QStringLiteral("Sent"), jsonMemberText(answer, "smsid"));
    // Without a status the errno is shown, or "?" when neither key is present: {"errno":30} gives
    // "Gateway: 30".
    const QString reason = status ? *status : jsonMemberText(answer, "errno").value_or(QStringLiteral("?"));
    return SendResult::failed(QStringLiteral("Gateway: ") + reason);
}

QFuture<SendResult> sendYeastar(const SessionPtr& session, const QString& to, const QString& text)
{
    // The outer then yields a future of a future; unwrap flattens it, so the caller waits for the
    // send as well as the login.
    return ensureToken(session)
        .then([session, to, text](const std::optional<QString>& token) {
            // A failed login gives a ready Failed result without making a send request.
            if (!token)
                return QtFuture::makeReadyFuture(SendResult::failed(QStringLiteral("Login failed")));
            const MessagingConfig& config = session->config;
            ordered_json message = ordered_json::object();
            message["trunk"] = utf8(config.smsTrunk);
            message["phonenumber"] = utf8(MessagingService::normalizePhone(to));
            // Only the message text is percent-encoded inside its JSON value; trunk and phone
            // number go as plain strings.
            message["message"] = utf8(uriComponent(text));
            return post(session, QStringLiteral("/api/v1.1.0/sms/send?token=") + uriComponent(*token), message)
                .then([](const json& answer) { return yeastarResult(answer); });
        })
        .unwrap();
}

// Runs `start` and turns any failure, thrown at once or arriving later, into `onError(text)`.
template <class T, class Start, class OnError>
QFuture<T> neverFailing(Start start, OnError onError)
{
    QFuture<T> future;
    // start runs inside try, so a throw made while building the request, before any future exists,
    // also becomes a ready result.
    try {
        future = start();
    } catch (const std::exception& error) {
        return QtFuture::makeReadyFuture(onError(MessagingService::shorten(errorText(error))));
    }
    // The first onFailed turns a std::exception into its shortened what() text; the second catches
    // any other thrown type with a fixed line, so the future always ends with a value.
    return future
        .onFailed(
            [onError](const std::exception& error) { return onError(MessagingService::shorten(errorText(error))); })
        .onFailed([onError] { return onError(QStringLiteral("Unexpected error")); });
}

}  // namespace

MessagingService::MessagingService(MessagingConfig config, platform::Clock clock, HttpTimeouts timeouts)
    : session_(std::make_shared<MessagingSession>(std::move(config), std::move(clock), timeouts))
{}

MessagingService::~MessagingService() = default;
MessagingService::MessagingService(MessagingService&&) noexcept = default;
MessagingService& MessagingService::operator=(MessagingService&&) noexcept = default;

const MessagingConfig& MessagingService::config() const
{
    return session_->config;
}

QFuture<SendResult> MessagingService::sendSms(const QString& to, const QString& text)
{
    if (!session_->config.smsConfigured())
        return QtFuture::makeReadyFuture(SendResult::offline(QStringLiteral("No SMS gateway configured")));
    const SessionPtr session = session_;
    // Capturing by reference with [&] works because neverFailing calls start before it returns;
    // the continuations hold their own copy of session.
    return neverFailing<SendResult>(
        [&] { return session->config.isT200() ? sendT200(session, to, text) : sendYeastar(session, to, text); },
        [](const QString& detail) { return SendResult::failed(detail); });
}

QFuture<GatewayTestResult> MessagingService::testSms(const QString& testNumber)
{
    const SessionPtr session = session_;
    if (!session->config.smsConfigured())
        return QtFuture::makeReadyFuture(GatewayTestResult{QStringLiteral("No URL set"), false});
    const auto failed = [](const QString& detail) { return GatewayTestResult{detail, false}; };
    if (session->config.isT200()) {
        // A T200 test really sends kTestMessage, so a blank number returns before any request is
        // made.
        if (isBlankText(testNumber))
            return QtFuture::makeReadyFuture(GatewayTestResult{QStringLiteral("Enter a test number for T200."), false});
        return neverFailing<GatewayTestResult>(
            [&] {
                return sendT200(session, testNumber, kTestMessage).then([](const SendResult& result) {
                    // Only Sent counts as ok; the send's detail, such as the port used, becomes
                    // the dialog line.
                    return GatewayTestResult{result.detail, result.state == SendState::Sent};
                });
            },
            failed);
    }
    // A test proves the credentials, so it never trusts a remembered token.
    session->token.forget();
    return neverFailing<GatewayTestResult>(
        [&] {
            // A Yeastar test only logs in and sends no message, so testNumber is not used.
            return ensureToken(session).then([](const std::optional<QString>& token) {
                return token ? GatewayTestResult{QStringLiteral("Connected — token acquired"), true}
                             : GatewayTestResult{QStringLiteral("Login failed (check user/password/URL)"), false};
            });
        },
        failed);
}

QString MessagingService::normalizePhone(QStringView number)
{
    QString kept;
    kept.reserve(number.size());
    // Every character except 0-9 and "+" is dropped: "0917 123-4567" keeps "09171234567", which
    // then becomes "639171234567".
    for (const QChar c : number) {
        if ((c >= QLatin1Char('0') && c <= QLatin1Char('9')) || c == QLatin1Char('+'))
            kept.append(c);
    }
    if (kept.startsWith(QLatin1Char('0')))
        kept.replace(0, 1, QStringLiteral("63"));
    // "+63 917 123 4567" keeps "+639171234567" and then loses the "+", giving "639171234567".
    if (kept.startsWith(QLatin1Char('+')))
        kept.remove(0, 1);
    return kept;
}

QString MessagingService::shorten(const QString& errorText)
{
    // A text of exactly 80 characters comes back whole; one of 81 gives its first 80 and "…".
    if (errorText.size() <= kShortLength)
        return errorText;
    return errorText.left(kShortLength) + QStringLiteral("…");
}

}  // namespace virav
