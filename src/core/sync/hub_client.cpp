#include "core/sync/hub_client.h"

#include "core/network/http_exchange.h"
#include "core/network/json_answer.h"
#include "core/sync/sync_error.h"

#include <QLocale>
#include <QNetworkRequest>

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

// The body of a failed answer as the failure text shows it. A body that repeats the token is not
// shown at all: nothing is masked, so nothing about the token can be read from what is left.
QString failureBody(const QByteArray& body, const std::optional<QString>& token)
{
    if (token && !token->isEmpty()) {
        const QByteArray secret = token->toUtf8();
        if (body.contains("Bearer " + secret) || (secret.size() >= kShortestEchoedToken && body.contains(secret)))
            return QStringLiteral("(the hub's answer repeats the access token and is not shown)");
    }
    return bodyText(body);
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
        .then([token](const HttpAnswer& answer) {
            if (answer.status < 200 || answer.status > 299)
                throw SyncError(QStringLiteral("HTTP %1: %2").arg(answer.status).arg(failureBody(answer.body, token)),
                                answer.status);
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
