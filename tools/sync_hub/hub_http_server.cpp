#include "hub_http_server.h"

#include <QTcpSocket>
#include <QUrl>

#include <optional>

namespace hub {
namespace {

constexpr qsizetype kMaxHeadBytes = 64 * 1024;

QByteArray reasonPhrase(int status)
{
    switch (status) {
    case 200:
        return "OK";
    case 302:
        return "Found";
    case 400:
        return "Bad Request";
    case 401:
        return "Unauthorized";
    case 404:
        return "Not Found";
    case 405:
        return "Method Not Allowed";
    case 411:
        return "Length Required";
    case 413:
        return "Content Too Large";
    case 500:
        return "Internal Server Error";
    default:
        return "Status";
    }
}

QByteArray head(int status, const QByteArray& contentType, qsizetype length,
                const QList<QPair<QByteArray, QByteArray>>& extraHeaders)
{
    QByteArray text = "HTTP/1.1 " + QByteArray::number(status) + ' ' + reasonPhrase(status) + "\r\n";
    text += "Content-Type: " + contentType + "\r\n";
    text += "Content-Length: " + QByteArray::number(length) + "\r\n";
    for (const auto& [name, value] : extraHeaders)
        text += name + ": " + value + "\r\n";
    text += "Connection: close\r\n\r\n";
    return text;
}

}  // namespace

QByteArray HttpRequest::path() const
{
    const qsizetype query = target.indexOf('?');
    return query < 0 ? target : target.left(query);
}

namespace {

// The value of key in the target's query, percent-decoded; none when the key is absent.
std::optional<QByteArray> queryValue(const QByteArray& target, const QByteArray& key)
{
    const qsizetype start = target.indexOf('?');
    if (start < 0)
        return std::nullopt;
    for (const QByteArray& pair : target.mid(start + 1).split('&')) {
        const qsizetype equals = pair.indexOf('=');
        if (pair.left(equals < 0 ? pair.size() : equals) == key)
            return equals < 0 ? QByteArray() : QByteArray::fromPercentEncoding(pair.mid(equals + 1));
    }
    return std::nullopt;
}

}  // namespace

bool HttpRequest::hasQuery(const QByteArray& key) const
{
    return queryValue(target, key).has_value();
}

QByteArray HttpRequest::query(const QByteArray& key) const
{
    return queryValue(target, key).value_or(QByteArray());
}

QByteArray HttpRequest::header(const QByteArray& name) const
{
    for (const auto& [key, value] : headers) {
        if (key.compare(name, Qt::CaseInsensitive) == 0)
            return value;
    }
    return {};
}

ReplyChannel::ReplyChannel(QTcpSocket* socket) : socket_(socket)
{}

bool ReplyChannel::isOpen() const
{
    return socket_ && socket_->state() == QAbstractSocket::ConnectedState;
}

void ReplyChannel::answer(int status, const QByteArray& contentType, const QByteArray& body,
                          const QList<QPair<QByteArray, QByteArray>>& extraHeaders)
{
    if (!isOpen())
        return;
    socket_->write(head(status, contentType, body.size(), extraHeaders));
    socket_->write(body);
    socket_->disconnectFromHost();  // after the buffered answer has gone out
}

void ReplyChannel::close()
{
    if (socket_)
        socket_->abort();
}

void ReplyChannel::closeMidAnswer(int status, const QByteArray& body)
{
    if (!isOpen())
        return;
    socket_->write(head(status, "application/json", body.size(), {}));
    socket_->write(body.left(body.size() / 2));
    socket_->flush();
    socket_->disconnectFromHost();
}

HubHttpServer::HubHttpServer(Handler handler, qint64 maxBodyBytes, QObject* parent)
    : QObject(parent),
      handler_(std::move(handler)),
      maxBodyBytes_(maxBodyBytes)
{
    connect(&server_, &QTcpServer::newConnection, this, &HubHttpServer::onNewConnection);
}

bool HubHttpServer::listen(const QHostAddress& address, quint16 port)
{
    return server_.listen(address, port);
}

void HubHttpServer::onNewConnection()
{
    while (QTcpSocket* socket = server_.nextPendingConnection()) {  // parented to server_
        connections_.insert(socket, {});
        connect(socket, &QTcpSocket::readyRead, this, [this, socket] { onReadyRead(socket); });
        connect(socket, &QTcpSocket::disconnected, this, [this, socket] {
            connections_.remove(socket);
            socket->deleteLater();
        });
    }
}

void HubHttpServer::onReadyRead(QTcpSocket* socket)
{
    const auto found = connections_.find(socket);
    if (found == connections_.end())
        return;  // its one request is already being answered
    Incoming& incoming = *found;
    incoming.buffer += socket->readAll();
    auto refuse = [this, socket](int status) {
        connections_.remove(socket);
        ReplyChannel(socket).answer(status, "application/json", R"({"error":"bad request"})");
    };
    if (!incoming.headRead) {
        const qsizetype headEnd = incoming.buffer.indexOf("\r\n\r\n");
        if (headEnd < 0) {
            if (incoming.buffer.size() > kMaxHeadBytes)
                refuse(400);
            return;
        }
        const QList<QByteArray> lines = incoming.buffer.left(headEnd).split('\n');
        const QList<QByteArray> requestLine = lines.value(0).trimmed().split(' ');
        if (requestLine.size() != 3) {
            refuse(400);
            return;
        }
        incoming.request.method = requestLine[0];
        incoming.request.target = requestLine[1];
        for (qsizetype i = 1; i < lines.size(); ++i) {
            const QByteArray line = lines[i].trimmed();
            const qsizetype colon = line.indexOf(':');
            if (colon > 0)
                incoming.request.headers.append({line.left(colon).trimmed(), line.mid(colon + 1).trimmed()});
        }
        if (!incoming.request.header("Transfer-Encoding").isEmpty()) {
            refuse(411);
            return;
        }
        const QByteArray lengthText = incoming.request.header("Content-Length");
        bool lengthOk = true;
        incoming.length = lengthText.isEmpty() ? 0 : lengthText.toLongLong(&lengthOk);
        if (!lengthOk || incoming.length < 0) {
            refuse(400);
            return;
        }
        if (incoming.length > maxBodyBytes_) {
            refuse(413);
            return;
        }
        incoming.buffer.remove(0, headEnd + 4);
        incoming.buffer.reserve(incoming.length);  // a large push body then grows without being moved
        incoming.headRead = true;
    }
    if (incoming.buffer.size() < incoming.length)
        return;
    HttpRequest request = std::move(incoming.request);
    request.body = incoming.buffer.left(incoming.length);
    connections_.remove(socket);
    handler_(request, std::make_shared<ReplyChannel>(socket));
}

}  // namespace hub
