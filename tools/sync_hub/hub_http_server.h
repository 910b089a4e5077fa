#pragma once

#include <QByteArray>
#include <QHash>
#include <QHostAddress>
#include <QList>
#include <QObject>
#include <QPair>
#include <QPointer>
#include <QTcpServer>

#include <functional>
#include <memory>

class QTcpSocket;

namespace hub {

// One request as it arrived.
struct HttpRequest {
    QByteArray method;
    QByteArray target;  // path and query as on the request line
    QList<QPair<QByteArray, QByteArray>> headers;
    QByteArray body;

    QByteArray path() const;
    QByteArray query(const QByteArray& key) const;  // the decoded value of key=...; empty when absent
    bool hasQuery(const QByteArray& key) const;
    QByteArray header(const QByteArray& name) const;  // case-insensitive; empty when absent
};

// The way back to the client of one request. Answer at once or later (a held answer); every
// answer closes the connection. Doing nothing leaves the client waiting.
class ReplyChannel {
public:
    ReplyChannel(QTcpSocket* socket, qint64 clockOffsetSeconds);

    void answer(int status, const QByteArray& contentType, const QByteArray& body,
                const QList<QPair<QByteArray, QByteArray>>& extraHeaders = {});
    // Closes without a word.
    void close();
    // Sends the head and half the body promised by its length, then closes.
    void closeMidAnswer(int status, const QByteArray& body);
    bool isOpen() const;

private:
    QPointer<QTcpSocket> socket_;
    qint64 clockOffsetSeconds_;
};

using ReplyChannelPtr = std::shared_ptr<ReplyChannel>;

// What one client may take of the server.
struct ServerLimits {
    qint64 maxBodyBytes = qint64(64) << 20;  // larger bodies are refused with 413 before they are read
    int maxConnections = 64;                 // open at once; one more is answered 503 and closed
    int requestTimeoutMs = 30000;            // for the whole request to arrive; then it is cut off
    qint64 clockOffsetSeconds = 0;           // added to the Date header's clock
};

// A small HTTP/1.1 server: one request per connection, the body by Content-Length.
class HubHttpServer : public QObject {
    Q_OBJECT

public:
    using Handler = std::function<void(const HttpRequest&, const ReplyChannelPtr&)>;
    // Called once a request's head has arrived, before its body is read: a status to refuse it
    // with, or 0 to read on.
    using HeadCheck = std::function<int(const HttpRequest&)>;

    HubHttpServer(Handler handler, ServerLimits limits, QObject* parent = nullptr);

    void setHeadCheck(HeadCheck check) { headCheck_ = std::move(check); }

    bool listen(const QHostAddress& address, quint16 port);
    quint16 port() const { return server_.serverPort(); }
    QString errorString() const { return server_.errorString(); }

private:
    void onNewConnection();
    void onReadyRead(QTcpSocket* socket);

    QTcpServer server_;
    Handler handler_;
    HeadCheck headCheck_;
    ServerLimits limits_;
    int openSockets_ = 0;
    // A request on its way in: the head once it is complete, then the body as it arrives.
    struct Incoming {
        QByteArray buffer;
        bool headRead = false;
        HttpRequest request;
        qint64 length = 0;
    };
    QHash<QTcpSocket*, Incoming> connections_;
};

}  // namespace hub
