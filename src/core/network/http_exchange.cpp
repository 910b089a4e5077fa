#include "core/network/http_exchange.h"

#include <QNetworkProxy>
#include <QNetworkReply>

#include <exception>

namespace virav {
namespace {

QString seconds(std::chrono::milliseconds duration)
{
    return QString::number(static_cast<double>(duration.count()) / 1000.0, 'g', 6) + QStringLiteral(" s");
}

// Errors below 200 are the connection's own (network and proxy); above, the HTTP status says
// what happened and the caller reads it.
bool isConnectionFailure(QNetworkReply::NetworkError error)
{
    return error != QNetworkReply::NoError && int(error) < int(QNetworkReply::ContentAccessDenied);
}

// The failures in which the peer was never reached, as against a connection that broke after.
bool neverConnected(QNetworkReply::NetworkError error)
{
    switch (error) {
    case QNetworkReply::ConnectionRefusedError:
    case QNetworkReply::HostNotFoundError:
    case QNetworkReply::NetworkSessionFailedError:
    case QNetworkReply::TemporaryNetworkFailureError:
    case QNetworkReply::UnknownNetworkError:
        return true;
    default:
        return false;
    }
}

}  // namespace

QFuture<HttpAnswer> HttpExchange::start(const QNetworkRequest& request, Verb verb, const QByteArray& body,
                                        HttpTimeouts timeouts, HttpPeer peer, std::optional<qint64> maxAnswerBytes)
{
    // Owned by itself: it lives until the reply has finished and then calls deleteLater().
    auto* exchange = new HttpExchange(timeouts, std::move(peer), maxAnswerBytes);
    QFuture<HttpAnswer> future = exchange->promise_.future();
    exchange->send(request, verb, body);
    return future;
}

HttpExchange::HttpExchange(HttpTimeouts timeouts, HttpPeer peer, std::optional<qint64> maxAnswerBytes)
    : timeouts_(timeouts),
      peer_(std::move(peer)),
      maxAnswerBytes_(maxAnswerBytes)
{
    // The peers sit on the office network; a proxy between would only get in the way. A redirect
    // would carry the request, and any access token in it, to an address nobody configured.
    manager_.setProxy(QNetworkProxy::NoProxy);
    manager_.setRedirectPolicy(QNetworkRequest::ManualRedirectPolicy);
    timer_.setSingleShot(true);
    connect(&timer_, &QTimer::timeout, this, &HttpExchange::onTimeout);
    promise_.start();
}

void HttpExchange::send(const QNetworkRequest& request, Verb verb, const QByteArray& body)
{
    reply_ = verb == Verb::Post ? manager_.post(request, body) : manager_.get(request);
    connect(reply_, &QNetworkReply::requestSent, this, &HttpExchange::onRequestSent);
    connect(reply_, &QNetworkReply::finished, this, &HttpExchange::onFinished);
    if (maxAnswerBytes_) {
        // Without a bound the network client reads the socket as fast as the peer sends, into
        // memory, however rarely the arrived bytes are taken from it.
        reply_->setReadBufferSize(kReadAhead);
        connect(reply_, &QNetworkReply::metaDataChanged, this, &HttpExchange::checkSize);
        connect(reply_, &QNetworkReply::readyRead, this, &HttpExchange::takeArrived);
    }
    timer_.start(timeouts_.connect);
}

void HttpExchange::checkSize()
{
    if (phase_ == Phase::Done || tooLarge_)
        return;
    const QVariant declared = reply_->header(QNetworkRequest::ContentLengthHeader);
    if (declared.isValid() && declared.toLongLong() > *maxAnswerBytes_)
        refuseAsTooLarge();
}

void HttpExchange::takeArrived()
{
    if (phase_ == Phase::Done || tooLarge_)
        return;
    body_ += reply_->readAll();
    if (body_.size() > *maxAnswerBytes_)
        refuseAsTooLarge();
}

void HttpExchange::refuseAsTooLarge()
{
    tooLarge_ = true;
    body_ = QByteArray();
    reply_->abort();  // finishes the reply, which lands in onFinished
}

void HttpExchange::onRequestSent()
{
    if (phase_ != Phase::Connecting)
        return;
    phase_ = Phase::AwaitingAnswer;
    timer_.start(timeouts_.response);
}

void HttpExchange::onTimeout()
{
    if (phase_ == Phase::Done)
        return;
    expiredIn_ = phase_;
    reply_->abort();  // finishes the reply, which lands in onFinished
}

void HttpExchange::onFinished()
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

HttpAnswer HttpExchange::answer()
{
    if (expiredIn_ == Phase::Connecting)
        throw HttpConnectionError(QStringLiteral("Could not connect to the %1 at %2 within %3")
                                      .arg(peer_.noun, peer_.where, seconds(timeouts_.connect)),
                                  true);
    if (expiredIn_)
        throw HttpConnectionError(QStringLiteral("The %1 at %2 did not answer within %3")
                                      .arg(peer_.noun, peer_.where, seconds(timeouts_.response)));
    if (tooLarge_)
        throw tooLargeError();
    const QNetworkReply::NetworkError error = reply_->error();
    const QVariant status = reply_->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (isConnectionFailure(error) || !status.isValid())
        throw HttpConnectionError(networkErrorText(), neverConnected(error));
    QByteArray body = reply_->readAll();
    if (maxAnswerBytes_) {
        body_.append(body);
        body = std::move(body_);
        if (body.size() > *maxAnswerBytes_)
            throw tooLargeError();
    }
    return HttpAnswer{status.toInt(), std::move(body), reply_->rawHeader(QByteArrayLiteral("date")),
                      reply_->rawHeader(QByteArrayLiteral("location"))};
}

HttpConnectionError HttpExchange::tooLargeError() const
{
    return HttpConnectionError(QStringLiteral("The %1 at %2 sent an answer larger than %3 MiB; it was not read")
                                   .arg(peer_.noun, peer_.where)
                                   .arg(double(*maxAnswerBytes_) / double(1 << 20), 0, 'g', 4));
}

// Qt's own error strings repeat the whole address, query and all, so the texts are our own.
QString HttpExchange::networkErrorText() const
{
    const QString& noun = peer_.noun;
    const QString& where = peer_.where;
    switch (reply_->error()) {
    case QNetworkReply::ConnectionRefusedError:
        return QStringLiteral("The %1 at %2 refused the connection").arg(noun, where);
    case QNetworkReply::RemoteHostClosedError:
        return QStringLiteral("The %1 at %2 closed the connection").arg(noun, where);
    case QNetworkReply::HostNotFoundError:
        return QStringLiteral("%1 host not found: %2").arg(noun.left(1).toUpper() + noun.mid(1), where);
    case QNetworkReply::SslHandshakeFailedError:
        return QStringLiteral("The secure (TLS) connection to the %1 at %2 failed").arg(noun, where);
    case QNetworkReply::NetworkSessionFailedError:
    case QNetworkReply::TemporaryNetworkFailureError:
        return QStringLiteral("No network to reach the %1 at %2").arg(noun, where);
    case QNetworkReply::TimeoutError:
        return QStringLiteral("The connection to the %1 at %2 timed out").arg(noun, where);
    case QNetworkReply::OperationCanceledError:
        return QStringLiteral("The request to the %1 at %2 was cancelled").arg(noun, where);
    case QNetworkReply::ProtocolFailure:
    case QNetworkReply::ProtocolUnknownError:
    case QNetworkReply::ProtocolInvalidOperationError:
        return QStringLiteral("The %1 at %2 did not answer in HTTP").arg(noun, where);
    case QNetworkReply::UnknownNetworkError:
        // Qt reports an unreachable network or host, and an answer it cannot read, this way.
        return QStringLiteral("The %1 at %2 could not be reached, or its answer could not be read").arg(noun, where);
    default:
        if (int(reply_->error()) >= int(QNetworkReply::ProxyConnectionRefusedError) &&
            int(reply_->error()) <= int(QNetworkReply::UnknownProxyError))
            return QStringLiteral("A proxy stood between this PC and the %1 at %2").arg(noun, where);
        return QStringLiteral("The connection to the %1 at %2 failed").arg(noun, where);
    }
}

}  // namespace virav
