#pragma once

#include "core/messaging/http_timeouts.h"

#include <QByteArray>
#include <QFuture>
#include <QNetworkAccessManager>
#include <QNetworkRequest>
#include <QObject>
#include <QPromise>
#include <QString>
#include <QTimer>

#include <optional>

class QNetworkReply;

namespace virav {

// One HTTP request to a gateway with its two time-outs. The exchange owns its own network access
// manager, so the connection is never pooled and closes with the exchange; the exchange deletes
// itself once its future is finished. Start it from a thread that runs an event loop.
class GatewayExchange final : public QObject {
    Q_OBJECT

public:
    enum class Verb { Get, Post };

    // `where` names the gateway in error texts ("host:port"); it must carry no secret.
    static QFuture<HttpAnswer> start(const QNetworkRequest& request, Verb verb, const QByteArray& body,
                                     HttpTimeouts timeouts, const QString& where);

private:
    enum class Phase { Connecting, AwaitingAnswer, Done };

    GatewayExchange(HttpTimeouts timeouts, QString where);
    void send(const QNetworkRequest& request, Verb verb, const QByteArray& body);
    void onRequestSent();
    void onTimeout();
    void onFinished();
    HttpAnswer answer() const;

    HttpTimeouts timeouts_;
    QString where_;
    QNetworkAccessManager manager_;
    QTimer timer_;
    QNetworkReply* reply_ = nullptr;  // owned by manager_
    Phase phase_ = Phase::Connecting;
    std::optional<Phase> expiredIn_;
    QPromise<HttpAnswer> promise_;
};

}  // namespace virav
