#include "core/sync/hub_client.h"

#include "core/network/http_exchange.h"
#include "core/network/json_answer.h"
#include "core/sync/sync_error.h"

#include <QNetworkRequest>

namespace virav {
namespace {

// A failing hub may answer with a whole page of HTML; the message line needs its start only.
constexpr qsizetype kBodyTextLimit = 500;

QString bodyText(const QByteArray& body)
{
    QString text = QString::fromUtf8(body);
    if (text.size() > kBodyTextLimit)
        text = text.left(kBodyTextLimit) + QStringLiteral("…");
    return text;
}

QByteArray checkedBody(const HttpAnswer& answer)
{
    if (answer.status < 200 || answer.status > 299)
        throw SyncError(QStringLiteral("HTTP %1: %2").arg(answer.status).arg(bodyText(answer.body)), answer.status);
    return answer.body;
}

}  // namespace

HubClient::HubClient(HttpTimeouts timeouts) : timeouts_(timeouts)
{}

QFuture<QByteArray> HubClient::get(const HubAddress& hub, const QString& pathAndQuery,
                                   const std::optional<QString>& token) const
{
    return send(hub, pathAndQuery, nullptr, token);
}

QFuture<QByteArray> HubClient::post(const HubAddress& hub, const QString& path, const QByteArray& body,
                                    const std::optional<QString>& token) const
{
    return send(hub, path, &body, token);
}

QFuture<QByteArray> HubClient::send(const HubAddress& hub, const QString& pathAndQuery, const QByteArray* body,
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
                               HttpPeer{QStringLiteral("hub"), hub.where()})
        .onFailed([](const HttpConnectionError& error) -> HttpAnswer { throw SyncError(error.message()); })
        .then([](const HttpAnswer& answer) { return checkedBody(answer); });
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
