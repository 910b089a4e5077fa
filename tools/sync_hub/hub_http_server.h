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
    explicit ReplyChannel(QTcpSocket* socket);

    void answer(int status, const QByteArray& contentType, const QByteArray& body,
                const QList<QPair<QByteArray, QByteArray>>& extraHeaders = {});
    // Closes without a word.
    void close();
    // Sends the head and half the body promised by its length, then closes.
    void closeMidAnswer(int status, const QByteArray& body);
    bool isOpen() const;

private:
    QPointer<QTcpSocket> socket_;
};

using ReplyChannelPtr = std::shared_ptr<ReplyChannel>;

// A small HTTP/1.1 server: one request per connection, the body by Content-Length.
class HubHttpServer : public QObject {
    Q_OBJECT

public:
    using Handler = std::function<void(const HttpRequest&, const ReplyChannelPtr&)>;

    HubHttpServer(Handler handler, qint64 maxBodyBytes, QObject* parent = nullptr);

    bool listen(const QHostAddress& address, quint16 port);
    quint16 port() const { return server_.serverPort(); }
    QString errorString() const { return server_.errorString(); }

private:
    void onNewConnection();
    void onReadyRead(QTcpSocket* socket);

    QTcpServer server_;
    Handler handler_;
    qint64 maxBodyBytes_;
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
