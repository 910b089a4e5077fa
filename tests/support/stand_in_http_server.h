#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QHash>
#include <QList>
#include <QObject>
#include <QPair>
#include <QString>
#include <QTcpServer>

#include <functional>

class QTcpSocket;

namespace virav::test {

// One request as it reached the stand-in.
struct RecordedRequest {
    QByteArray method;
    QByteArray target;                             // path and query exactly as on the request line
    QList<QPair<QByteArray, QByteArray>> headers;  // in the order sent
    QByteArray body;

    // The first header of that name, compared case-insensitively; empty when there is none.
    QByteArray header(QByteArrayView name) const;
    QByteArray path() const;
};

// What the stand-in does with one request.
struct StandInReply {
    enum class Kind {
        Answer,  // an HTTP/1.1 response; the connection stays open until the client closes it
        Silent,  // reads the request and never answers
        Close,   // closes the connection without a word
    };

    Kind kind = Kind::Answer;
    int status = 200;
    QByteArray contentType = QByteArrayLiteral("text/plain");
    QByteArray body;

    static StandInReply answer(int status, QByteArray body, QByteArray contentType = QByteArrayLiteral("text/plain"));
    static StandInReply json(QByteArray body, int status = 200);
    static StandInReply silent();
    static StandInReply close();
};

// A minimal HTTP/1.1 server on 127.0.0.1 and an ephemeral port for the gateway tests: it records
// every request and hands each to a responder. Lives on the test's thread and serves while the
// test waits with QTest::qWaitFor.
class StandInHttpServer : public QObject {
    Q_OBJECT

public:
    using Responder = std::function<StandInReply(const RecordedRequest&)>;

    explicit StandInHttpServer(Responder responder = {}, QObject* parent = nullptr);
    ~StandInHttpServer() override;

    bool isListening() const { return server_.isListening(); }
    quint16 port() const { return server_.serverPort(); }
    // "http://127.0.0.1:<port>"
    QString baseUrl() const;

    const QList<RecordedRequest>& requests() const { return requests_; }
    // Connections accepted and not yet closed by the client.
    int openConnections() const { return int(buffers_.size()); }

    void setResponder(Responder responder) { responder_ = std::move(responder); }

    // An http address on 127.0.0.1 where nothing listens, so a connection is refused.
    static QString refusingUrl();

private:
    void onNewConnection();
    void onReadyRead(QTcpSocket* socket);
    void serve(QTcpSocket* socket, const StandInReply& reply);

    QTcpServer server_;
    Responder responder_;
    QList<RecordedRequest> requests_;
    QHash<QTcpSocket*, QByteArray> buffers_;  // what each open connection sent and is not yet parsed
};

}  // namespace virav::test
