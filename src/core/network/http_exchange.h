#pragma once

#include "core/network/http_timeouts.h"

#include <QByteArray>
#include <QFuture>
#include <QNetworkAccessManager>
#include <QNetworkRequest>
#include <QObject>
#include <QPromise>
#include <QString>
#include <QTimer>

#include <optional>
#include <stdexcept>

class QNetworkReply;

namespace virav {

// Who answers a request, as error texts name it: a noun ("gateway", "hub") and "host:port". Must
// carry no secret: no user info, path or query.
struct HttpPeer {
    QString noun;
    QString where;
};

// A request that got no HTTP answer: refused, closed, timed out, no TLS. The message names the
// peer by noun, host and port only.
class HttpConnectionError : public std::runtime_error {
public:
    // `unreachable`: no connection to the peer was ever made (refused, no such host, no network,
    // no answer to the connection attempt), as against one that broke or answered too slowly.
    explicit HttpConnectionError(const QString& message, bool unreachable = false)
        : std::runtime_error(message.toStdString()),
          message_(message),
          unreachable_(unreachable)
    {}

    const QString& message() const { return message_; }
    bool unreachable() const { return unreachable_; }

private:
    QString message_;
    bool unreachable_;
};

// One HTTP request with its two time-outs. The exchange owns its own network access manager, so
// the connection is never pooled and closes with the exchange; the exchange deletes itself once
// its future is finished. Redirects are never followed (a 3xx is an answer like any other), and a
// secure address's certificate must verify against the system's trusted roots: nothing here ever
// ignores a TLS error. Start it from a thread that runs an event loop.
class HttpExchange final : public QObject {
    Q_OBJECT

public:
    enum class Verb { Get, Post };

    // With a limit, an answer whose body is larger fails as soon as that is known (its declared
    // length, or the bytes that have arrived, whatever the framing: a chunked or compressed answer
    // has no length to declare), and no more of it is read. The body is then taken as it arrives,
    // with the network client reading at most kReadAhead bytes ahead, so that memory stays
    // bounded by the limit whatever the peer sends.
    static QFuture<HttpAnswer> start(const QNetworkRequest& request, Verb verb, const QByteArray& body,
                                     HttpTimeouts timeouts, HttpPeer peer,
                                     std::optional<qint64> maxAnswerBytes = std::nullopt);

    static constexpr qint64 kReadAhead = qint64(256) << 10;

private:
    enum class Phase { Connecting, AwaitingAnswer, Done };

    HttpExchange(HttpTimeouts timeouts, HttpPeer peer, std::optional<qint64> maxAnswerBytes);
    void checkSize();
    void takeArrived();
    void refuseAsTooLarge();
    void send(const QNetworkRequest& request, Verb verb, const QByteArray& body);
    void onRequestSent();
    void onTimeout();
    void onFinished();
    HttpAnswer answer();
    QString networkErrorText() const;
    HttpConnectionError tooLargeError() const;

    HttpTimeouts timeouts_;
    HttpPeer peer_;
    QNetworkAccessManager manager_;
    QTimer timer_;
    QNetworkReply* reply_ = nullptr;  // owned by manager_
    Phase phase_ = Phase::Connecting;
    std::optional<Phase> expiredIn_;
    std::optional<qint64> maxAnswerBytes_;
    bool tooLarge_ = false;
    QByteArray body_;  // with a limit: what has arrived of the body
    QPromise<HttpAnswer> promise_;
};

}  // namespace virav
