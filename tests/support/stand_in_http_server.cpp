/*
 * Serves HTTP/1.1 on a loopback port for tests. onNewConnection registers each accepted socket
 * with an empty buffer. onReadyRead appends what arrives, cuts complete requests out of it,
 * records each one and asks the responder for a StandInReply. serve then writes an answer, stays
 * silent or aborts the connection. buffers_ is both the set of open connections and their unparsed
 * bytes, so removing a socket there stops parsing for it and lowers openConnections.
 */
#include "support/stand_in_http_server.h"

#include <QTcpSocket>

namespace virav::test {
namespace {

QByteArray reasonPhrase(int status)
{
    // Statuses outside this list go out with the generic phrase "Status".
    switch (status) {
    case 200:
        return QByteArrayLiteral("OK");
    case 204:
        return QByteArrayLiteral("No Content");
    case 400:
        return QByteArrayLiteral("Bad Request");
    case 401:
        return QByteArrayLiteral("Unauthorized");
    case 404:
        return QByteArrayLiteral("Not Found");
    case 500:
        return QByteArrayLiteral("Internal Server Error");
    default:
        return QByteArrayLiteral("Status");
    }
}

}  // namespace

QByteArray RecordedRequest::header(QByteArrayView name) const
{
    for (const auto& [key, value] : headers) {
        if (key.compare(name, Qt::CaseInsensitive) == 0)
            return value;
    }
    return {};
}

QByteArray RecordedRequest::path() const
{
    // Cuts at the first '?': "/v1/items?page=2" gives "/v1/items", and a target without one comes
    // back whole.
    const qsizetype query = target.indexOf('?');
    return query < 0 ? target : target.left(query);
}

StandInReply StandInReply::answer(int status, QByteArray body, QByteArray contentType)
{
    return {Kind::Answer, status, std::move(contentType), std::move(body)};
}

StandInReply StandInReply::json(QByteArray body, int status)
{
    return answer(status, std::move(body), QByteArrayLiteral("application/json"));
}

StandInReply StandInReply::silent()
{
    return {Kind::Silent, 0, {}, {}};
}

StandInReply StandInReply::close()
{
    return {Kind::Close, 0, {}, {}};
}

StandInHttpServer::StandInHttpServer(Responder responder, QObject* parent)
    : QObject(parent),
      responder_(std::move(responder))
{
    connect(&server_, &QTcpServer::newConnection, this, &StandInHttpServer::onNewConnection);
    // Port 0 lets the system pick a free port, which port() reads later.
    server_.listen(QHostAddress::LocalHost, 0);
}

StandInHttpServer::~StandInHttpServer()
{
    // The server deletes its sockets after this object's members are gone; they must not call back.
    for (QTcpSocket* socket : buffers_.keys())
        socket->disconnect(this);
}

QString StandInHttpServer::baseUrl() const
{
    return QStringLiteral("http://127.0.0.1:%1").arg(port());
}

QString StandInHttpServer::refusingUrl()
{
    // Binds an ephemeral port only to learn a free number, then closes it so that nothing listens
    // there.
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    const quint16 freePort = probe.serverPort();
    probe.close();
    return QStringLiteral("http://127.0.0.1:%1").arg(freePort);
}

void StandInHttpServer::onNewConnection()
{
    while (QTcpSocket* socket = server_.nextPendingConnection()) {  // parented to server_
        buffers_.insert(socket, {});
        connect(socket, &QTcpSocket::readyRead, this, [this, socket] { onReadyRead(socket); });
        connect(socket, &QTcpSocket::disconnected, this, [this, socket] {
            // A client's disconnect drops the connection from the open count and frees the socket
            // once control returns to the event loop.
            buffers_.remove(socket);
            socket->deleteLater();
        });
    }
}

void StandInHttpServer::onReadyRead(QTcpSocket* socket)
{
    // A socket dropped by a Close reply is no longer in buffers_, so bytes still arriving for it
    // are ignored.
    if (!buffers_.contains(socket))
        return;
    QByteArray& buffer = buffers_[socket];
    buffer += socket->readAll();
    // Loops because one read may carry several pipelined requests; each pass takes one complete
    // request and leaves the rest in the buffer.
    for (;;) {
        const qsizetype headEnd = buffer.indexOf("\r\n\r\n");
        if (headEnd < 0)
            return;
        // The head is split on '\n', and trimming each line drops its trailing '\r'; lines without
        // a colon are skipped as headers.
        const QList<QByteArray> lines = buffer.left(headEnd).split('\n');
        const QList<QByteArray> requestLine = lines.value(0).trimmed().split(' ');
        RecordedRequest request{requestLine.value(0), requestLine.value(1), {}, {}};
        qsizetype contentLength = 0;
        for (qsizetype i = 1; i < lines.size(); ++i) {
            const QByteArray line = lines.at(i).trimmed();
            const qsizetype colon = line.indexOf(':');
            if (colon < 0)
                continue;
            request.headers.append({line.left(colon).trimmed(), line.mid(colon + 1).trimmed()});
        }
        // A missing or non-numeric Content-Length reads as 0, so such a request ends at the blank
        // line. With "Content-Length: 5" and the blank line at offset 100, the body is bytes 104
        // to 108, and parsing waits until 109 bytes are buffered.
        contentLength = request.header("Content-Length").toLongLong();
        const qsizetype bodyStart = headEnd + 4;
        if (buffer.size() < bodyStart + contentLength)
            return;
        request.body = buffer.mid(bodyStart, contentLength);
        buffer.remove(0, bodyStart + contentLength);
        requests_.append(request);
        // Without a responder, each request gets an empty 200 text/plain answer.
        const StandInReply reply = responder_ ? responder_(request) : StandInReply::answer(200, {});
        serve(socket, reply);
        // Only an Answer goes on to the next buffered request. After Silent the remaining bytes
        // stay in the buffer; after Close the buffer is gone.
        if (reply.kind != StandInReply::Kind::Answer)
            return;
    }
}

void StandInHttpServer::serve(QTcpSocket* socket, const StandInReply& reply)
{
    switch (reply.kind) {
    case StandInReply::Kind::Silent:
        return;
    case StandInReply::Kind::Close:
        // Removing the socket first makes openConnections drop at once and makes onReadyRead
        // ignore the socket from now on.
        buffers_.remove(socket);
        socket->abort();
        socket->deleteLater();
        return;
    case StandInReply::Kind::Answer:
        break;
    }
    // answer(404, "x") writes "HTTP/1.1 404 Not Found", Content-Type text/plain, Content-Length 1,
    // a blank line and then x. No Connection header is sent, so the connection stays open under
    // HTTP/1.1's default.
    QByteArray response = "HTTP/1.1 " + QByteArray::number(reply.status) + ' ' + reasonPhrase(reply.status) + "\r\n";
    response += "Content-Type: " + reply.contentType + "\r\n";
    response += "Content-Length: " + QByteArray::number(reply.body.size()) + "\r\n\r\n";
    response += reply.body;
    socket->write(response);
}

}  // namespace virav::test
