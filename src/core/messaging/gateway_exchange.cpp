#include "core/messaging/gateway_exchange.h"

#include "core/messaging/gateway_error.h"

#include <QNetworkProxy>
#include <QNetworkReply>

#include <exception>

namespace virav {
namespace {

QString seconds(std::chrono::milliseconds duration)
{
    return QString::number(static_cast<double>(duration.count()) / 1000.0, 'g', 6) + QStringLiteral(" s");
}

// Qt's own error strings repeat the whole address, query and all, so the texts are our own.
QString networkErrorText(QNetworkReply::NetworkError error, const QString& where)
{
    switch (error) {
    case QNetworkReply::ConnectionRefusedError:
        return QStringLiteral("The gateway at %1 refused the connection").arg(where);
    case QNetworkReply::RemoteHostClosedError:
        return QStringLiteral("The gateway at %1 closed the connection").arg(where);
    case QNetworkReply::HostNotFoundError:
        return QStringLiteral("Gateway host not found: %1").arg(where);
    case QNetworkReply::SslHandshakeFailedError:
        return QStringLiteral("Secure connection to the gateway at %1 failed").arg(where);
    case QNetworkReply::NetworkSessionFailedError:
    case QNetworkReply::TemporaryNetworkFailureError:
        return QStringLiteral("No network to reach the gateway at %1").arg(where);
    default:
        return QStringLiteral("Network error %1 talking to the gateway at %2").arg(int(error)).arg(where);
    }
}

// Errors below 200 are the connection's own (network and proxy); above, the HTTP status says
// what happened and the caller reads it.
bool isConnectionFailure(QNetworkReply::NetworkError error)
{
    return error != QNetworkReply::NoError && int(error) < int(QNetworkReply::ContentAccessDenied);
}

}  // namespace

QFuture<HttpAnswer> GatewayExchange::start(const QNetworkRequest& request, Verb verb, const QByteArray& body,
                                           HttpTimeouts timeouts, const QString& where)
{
    // Owned by itself: it lives until the reply has finished and then calls deleteLater().
    auto* exchange = new GatewayExchange(timeouts, where);
    QFuture<HttpAnswer> future = exchange->promise_.future();
    exchange->send(request, verb, body);
    return future;
}

GatewayExchange::GatewayExchange(HttpTimeouts timeouts, QString where) : timeouts_(timeouts), where_(std::move(where))
{
    // The gateway sits on the office network; a proxy between would only get in the way, and
    // redirects are not part of either device's protocol.
    manager_.setProxy(QNetworkProxy::NoProxy);
    manager_.setRedirectPolicy(QNetworkRequest::ManualRedirectPolicy);
    timer_.setSingleShot(true);
    connect(&timer_, &QTimer::timeout, this, &GatewayExchange::onTimeout);
    promise_.start();
}

void GatewayExchange::send(const QNetworkRequest& request, Verb verb, const QByteArray& body)
{
    reply_ = verb == Verb::Post ? manager_.post(request, body) : manager_.get(request);
    connect(reply_, &QNetworkReply::requestSent, this, &GatewayExchange::onRequestSent);
    connect(reply_, &QNetworkReply::finished, this, &GatewayExchange::onFinished);
    timer_.start(timeouts_.connect);
}

void GatewayExchange::onRequestSent()
{
    if (phase_ != Phase::Connecting)
        return;
    phase_ = Phase::AwaitingAnswer;
    timer_.start(timeouts_.response);
}

void GatewayExchange::onTimeout()
{
    if (phase_ == Phase::Done)
        return;
    expiredIn_ = phase_;
    reply_->abort();  // finishes the reply, which lands in onFinished
}

void GatewayExchange::onFinished()
{
    if (phase_ == Phase::Done)
        return;
    phase_ = Phase::Done;
    timer_.stop();
    try {
        promise_.addResult(answer());
    } catch (...) {
        promise_.setException(std::current_exception());
    }
    promise_.finish();
    deleteLater();
}

HttpAnswer GatewayExchange::answer() const
{
    if (expiredIn_ == Phase::Connecting)
        throw GatewayError(
            QStringLiteral("Could not connect to the gateway at %1 within %2").arg(where_, seconds(timeouts_.connect)));
    if (expiredIn_)
        throw GatewayError(
            QStringLiteral("The gateway at %1 did not answer within %2").arg(where_, seconds(timeouts_.response)));
    const QNetworkReply::NetworkError error = reply_->error();
    const QVariant status = reply_->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (isConnectionFailure(error) || !status.isValid())
        throw GatewayError(networkErrorText(error, where_));
    return HttpAnswer{status.toInt(), reply_->readAll()};
}

}  // namespace virav
