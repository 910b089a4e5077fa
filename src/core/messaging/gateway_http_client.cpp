/*
 * Sends a gateway's GET or JSON POST through HttpExchange, after checking that the address is an
 * http or https URL with a host. Address errors and connection errors both arrive through the
 * returned future as GatewayError, which names the gateway only by host and port. The time-outs
 * are set once per client, when it is constructed.
 */
#include "core/messaging/gateway_http_client.h"

#include "core/messaging/gateway_error.h"
#include "core/network/http_exchange.h"

#include <QNetworkRequest>

#include <exception>

namespace virav {
namespace {

// "host:port" for error texts: no user info, path or query.
QString whereOf(const QUrl& url)
{
    const int defaultPort = url.scheme() == QLatin1String("https") ? 443 : 80;
    return url.host() + QLatin1Char(':') + QString::number(url.port(defaultPort));
}

QFuture<HttpAnswer> exchange(const QString& address, HttpExchange::Verb verb, const QByteArray& contentType,
                             const QByteArray& body, const HttpTimeouts& timeouts)
{
    QUrl url;
    try {
        url = GatewayHttpClient::gatewayUrl(address);
    } catch (...) {
        // A bad address fails the future instead of throwing, so callers handle every failure in
        // one place.
        return QtFuture::makeExceptionalFuture<HttpAnswer>(std::current_exception());
    }
    QNetworkRequest request(url);
    // The devices speak HTTP/1.1; on HTTP/2 Qt does not report when the request has gone out, and
    // the two time-outs hinge on that moment.
    request.setAttribute(QNetworkRequest::Http2AllowedAttribute, false);
    if (!contentType.isEmpty())
        request.setHeader(QNetworkRequest::ContentTypeHeader, contentType);
    // Only HttpConnectionError is rewrapped as GatewayError, keeping its message.
    return HttpExchange::start(request, verb, body, timeouts, HttpPeer{QStringLiteral("gateway"), whereOf(url)})
        .onFailed([](const HttpConnectionError& error) -> HttpAnswer { throw GatewayError(error.message()); });
}

}  // namespace

GatewayHttpClient::GatewayHttpClient(HttpTimeouts timeouts) : timeouts_(timeouts)
{}

QFuture<HttpAnswer> GatewayHttpClient::get(const QString& address) const
{
    return exchange(address, HttpExchange::Verb::Get, {}, {}, timeouts_);
}

QFuture<HttpAnswer> GatewayHttpClient::postJson(const QString& address, const QByteArray& json) const
{
    return exchange(address, HttpExchange::Verb::Post, QByteArrayLiteral("application/json; charset=utf-8"), json,
                    timeouts_);
}

QUrl GatewayHttpClient::gatewayUrl(const QString& address)
{
    const QUrl url(address, QUrl::TolerantMode);
    const QString scheme = url.scheme();
    if (scheme != QLatin1String("http") && scheme != QLatin1String("https"))
        throw GatewayError(QStringLiteral("The gateway address must start with http:// or https://"));
    if (!url.isValid() || url.host().isEmpty())
        throw GatewayError(QStringLiteral("The gateway address is not valid"));
    return url;
}

}  // namespace virav
