#include "core/sync/hub_client.h"

#include "core/network/http_exchange.h"
#include "core/network/json_answer.h"
#include "core/sync/sync_error.h"

#include <QLocale>
#include <QNetworkRequest>
#include <QUrl>

namespace virav {
namespace {

// A failing hub may answer with a whole page of HTML; the message line needs its start only.
constexpr qsizetype kBodyTextLimit = 500;
// A token this short could turn up in any text by chance; it is looked for only in its header form.
constexpr qsizetype kShortestEchoedToken = 8;

QString bodyText(const QByteArray& body)
{
    QString text = QString::fromUtf8(body);
    if (text.size() > kBodyTextLimit)
        text = text.left(kBodyTextLimit) + QStringLiteral("…");
    return text;
}

bool repeatsToken(const QByteArray& text, const std::optional<QString>& token)
{
    if (!token || token->isEmpty())
        return false;
    const QByteArray secret = token->toUtf8();
    return text.contains("Bearer " + secret) || (secret.size() >= kShortestEchoedToken && text.contains(secret));
}

// The body of a failed answer as the failure text shows it. A body that repeats the token is not
// shown at all: nothing is masked, so nothing about the token can be read from what is left.
QString failureBody(const QByteArray& body, const std::optional<QString>& token)
{
    if (repeatsToken(body, token))
        return QStringLiteral("(the hub's answer repeats the access token and is not shown)");
    return bodyText(body);
}

// "HTTP <status>: " and what the hub said of it. A redirect says where it points (never followed:
// the request and its token would go to an address nobody configured); its body is the server's
// boilerplate. An answer without a text says so rather than end at the colon.
QString refusedAnswerText(const HttpAnswer& answer, const QUrl& requested, const std::optional<QString>& token)
{
    const QString head = QStringLiteral("HTTP %1: ").arg(answer.status);
    if (answer.status >= 300 && answer.status <= 399 && !answer.location.isEmpty()) {
        const QUrl target = requested.resolved(QUrl::fromEncoded(answer.location.trimmed()));
        QString where = target.toString(QUrl::RemoveUserInfo | QUrl::RemoveQuery | QUrl::RemoveFragment);
        if (!target.isValid() || where.isEmpty() || repeatsToken(where.toUtf8(), token))
            where = QStringLiteral("another address");
        else if (where.size() > kBodyTextLimit)
            where = where.left(kBodyTextLimit) + QStringLiteral("…");
        return head +
               QStringLiteral("the hub sends the request on to %1, and this PC does not follow it (the access token "
                              "would go along). Enter the address the hub is reached at.")
                   .arg(where);
    }
    if (answer.body.trimmed().isEmpty())
        return head + QStringLiteral("the hub gave no reason.");
    return head + failureBody(answer.body, token);
}

std::optional<QDateTime> hubTimeOf(const QByteArray& date)
{
    if (date.isEmpty())
        return std::nullopt;
    // HTTP's own form ("Tue, 15 Dec 2026 08:45:02 GMT"), else the mail form with a numeric zone.
    const QString text = QString::fromLatin1(date).trimmed();
    QDateTime parsed = QLocale::c().toDateTime(text, QStringLiteral("ddd, dd MMM yyyy hh:mm:ss 'GMT'"));
    if (parsed.isValid()) {
        parsed.setTimeSpec(Qt::UTC);
        return parsed;
    }
    parsed = QDateTime::fromString(text, Qt::RFC2822Date);
    if (!parsed.isValid())
        return std::nullopt;
    return parsed;
}

}  // namespace

HubClient::HubClient(HttpTimeouts timeouts, qint64 maxAnswerBytes)
    : timeouts_(timeouts),
      maxAnswerBytes_(maxAnswerBytes)
{}

QFuture<QByteArray> HubClient::get(const HubAddress& hub, const QString& pathAndQuery,
                                   const std::optional<QString>& token) const
{
    return exchange(hub, pathAndQuery, nullptr, token).then([](const HubReply& reply) { return reply.body; });
}

QFuture<QByteArray> HubClient::post(const HubAddress& hub, const QString& path, const QByteArray& body,
                                    const std::optional<QString>& token) const
{
    return exchange(hub, path, &body, token).then([](const HubReply& reply) { return reply.body; });
}

QFuture<HubReply> HubClient::exchange(const HubAddress& hub, const QString& pathAndQuery, const QByteArray* body,
                                      const std::optional<QString>& token) const
{
    QNetworkRequest request(hub.url(pathAndQuery));
    // On HTTP/2 Qt does not report when the request has gone out, and the two time-outs hinge on it.
    request.setAttribute(QNetworkRequest::Http2AllowedAttribute, false);
    request.setRawHeader(QByteArrayLiteral("content-type"), QByteArrayLiteral("application/json"));
    request.setRawHeader(QByteArrayLiteral("accept"), QByteArrayLiteral("application/json"));
    if (token && !token->isEmpty())
        request.setRawHeader(QByteArrayLiteral("authorization"), QByteArrayLiteral("Bearer ") + token->toUtf8());
    const auto verb = body ? HttpExchange::Verb::Post : HttpExchange::Verb::Get;
    return HttpExchange::start(request, verb, body ? *body : QByteArray(), timeouts_,
                               HttpPeer{QStringLiteral("hub"), hub.where()}, maxAnswerBytes_)
        .onFailed([](const HttpConnectionError& error) -> HttpAnswer {
            throw SyncError(error.message(), std::nullopt, error.unreachable());
        })
        .then([token, requested = request.url()](const HttpAnswer& answer) {
            if (answer.status < 200 || answer.status > 299)
                throw SyncError(refusedAnswerText(answer, requested, token), answer.status);
            return HubReply{answer.body, hubTimeOf(answer.date)};
        });
}

RowMap HubClient::readAnswer(const QByteArray& body, const QString& what)
{
    try {
        return parseJsonAnswer<RowMap>(body);
    } catch (const JsonAnswerError& error) {
        throw SyncError(error.kind() == JsonAnswerError::Kind::NotUtf8
                            ? QStringLiteral("The hub's answer to %1 is not UTF-8 text.").arg(what)
                            : QStringLiteral("The hub's answer to %1 is not JSON.").arg(what));
    }
}

}  // namespace virav
