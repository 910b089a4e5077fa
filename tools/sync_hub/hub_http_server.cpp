/*
 * Serves HTTP/1.1 by hand over a QTcpServer, one request per connection. onNewConnection admits
 * sockets up to the connection limit and arms a time-out. onReadyRead collects each socket's bytes
 * in connections_ until the head and the Content-Length body are whole, refusing bad, unauthorised
 * or oversized requests on the way. It then removes the socket from connections_ and passes the
 * request, with a ReplyChannel, to the handler, which answers or misbehaves and closes.
 */
#include "hub_http_server.h"

#include <QDateTime>
#include <QLocale>
#include <QTcpSocket>
#include <QTimer>
#include <QUrl>

#include <algorithm>
#include <optional>

namespace hub {
namespace {

// A head that has no blank line after this many bytes is refused with 400.
constexpr qsizetype kMaxHeadBytes = 64 * 1024;
// Cap on the room reserved up front for a body, whatever length it declares.
constexpr qint64 kReserveLimit = qint64(1) << 20;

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
    case 503:
        return "Service Unavailable";
    default:
        // Any other status still gets a phrase, so the status line stays well formed.
        return "Status";
    }
}

// The HTTP date of now, moved by the hub's clock offset (tests give the hub a clock that is off).
QByteArray httpDate(qint64 clockOffsetSeconds)
{
    const QDateTime now = QDateTime::currentDateTimeUtc().addSecs(clockOffsetSeconds);
    // The C locale keeps day and month names in English whatever the system locale.
    return QLocale::c().toString(now, QStringLiteral("ddd, dd MMM yyyy hh:mm:ss 'GMT'")).toLatin1();
}

QByteArray head(int status, const QByteArray& contentType, qsizetype length,
                const QList<QPair<QByteArray, QByteArray>>& extraHeaders, qint64 clockOffsetSeconds)
{
    QByteArray text = "HTTP/1.1 " + QByteArray::number(status) + ' ' + reasonPhrase(status) + "\r\n";
    text += "Date: " + httpDate(clockOffsetSeconds) + "\r\n";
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
    // Everything before the first '?', or the whole target when there is none.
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
    // The first pair with that key wins, and the key is compared undecoded. A bare key gives an
    // empty but present value: ?all&x=a%20b gives "" for all and "a b" for x.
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
    // Names compare case-insensitively and the first match wins; an absent header and an empty one
    // both give an empty value.
    for (const auto& [key, value] : headers) {
        if (key.compare(name, Qt::CaseInsensitive) == 0)
            return value;
    }
    return {};
}

ReplyChannel::ReplyChannel(QTcpSocket* socket, qint64 clockOffsetSeconds)
    : socket_(socket),
      clockOffsetSeconds_(clockOffsetSeconds)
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
    socket_->write(head(status, contentType, body.size(), extraHeaders, clockOffsetSeconds_));
    socket_->write(body);
    socket_->disconnectFromHost();  // after the buffered answer has gone out
}

void ReplyChannel::close()
{
    // abort drops anything unsent and resets the connection at once.
    if (socket_)
        socket_->abort();
}

void ReplyChannel::closeMidAnswer(int status, const QByteArray& body)
{
    if (!isOpen())
        return;
    // The head declares the full length but only half the body follows, such as 10 declared and 5
    // sent, so the client sees a truncated answer.
    socket_->write(head(status, "application/json", body.size(), {}, clockOffsetSeconds_));
    socket_->write(body.left(body.size() / 2));
    socket_->flush();
    socket_->disconnectFromHost();
}

HubHttpServer::HubHttpServer(Handler handler, ServerLimits limits, QObject* parent)
    : QObject(parent),
      handler_(std::move(handler)),
      limits_(limits)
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
        connect(socket, &QObject::destroyed, this, [this] { --openSockets_; });
        ++openSockets_;
        // The new socket is counted first, so a limit of 4 admits four at once and answers the
        // fifth with 503.
        if (openSockets_ > limits_.maxConnections) {
            // Full: whoever holds the other connections must not keep every PC out for long, and
            // this one is told so at once.
            ReplyChannel(socket, limits_.clockOffsetSeconds)
                .answer(503, "application/json", R"({"error":"too many connections"})");
            connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
            // A client that never closes its end is cut off after the time-out; with the socket as
            // context, the timer does nothing once the socket is deleted.
            QTimer::singleShot(limits_.requestTimeoutMs, socket, [socket] { socket->abort(); });
            continue;
        }
        // Being in connections_ means the socket is still reading its request, and every later
        // step checks that.
        connections_.insert(socket, {});
        connect(socket, &QTcpSocket::readyRead, this, [this, socket] { onReadyRead(socket); });
        connect(socket, &QTcpSocket::disconnected, this, [this, socket] {
            connections_.remove(socket);
            socket->deleteLater();
        });
        // A request must arrive whole within the time-out: a half-sent or idle one is cut off.
        QTimer::singleShot(limits_.requestTimeoutMs, socket, [this, socket] {
            // Only a socket that is still reading gets aborted; one already refused or handed to
            // the handler was removed from the map.
            if (connections_.remove(socket) > 0)
                socket->abort();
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
    // Removing the socket first makes later bytes ignored and the time-out harmless. Statuses
    // other than 401 and 413, 411 included, carry the bad-request body.
    auto refuse = [this, socket](int status) {
        connections_.remove(socket);
        ReplyChannel(socket, limits_.clockOffsetSeconds)
            .answer(status, "application/json",
                    status == 401   ? R"({"error":"unauthorized"})"
                    : status == 413 ? R"({"error":"the body is too large"})"
                                    : R"({"error":"bad request"})");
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
        // Only Content-Length bodies are read, so any Transfer-Encoding is refused with 411.
        if (!incoming.request.header("Transfer-Encoding").isEmpty()) {
            refuse(411);
            return;
        }
        const QByteArray lengthText = incoming.request.header("Content-Length");
        bool lengthOk = true;
        // No Content-Length means no body; a value such as "12x" or "-1" gets 400.
        incoming.length = lengthText.isEmpty() ? 0 : lengthText.toLongLong(&lengthOk);
        if (!lengthOk || incoming.length < 0) {
            refuse(400);
            return;
        }
        // The token first: a body is never read, nor room made for it, for a client without it.
        if (headCheck_) {
            // The check returns 0 to admit the request, or the status to refuse it with.
            if (const int refused = headCheck_(incoming.request); refused != 0) {
                refuse(refused);
                return;
            }
        }
        if (incoming.length > limits_.maxBodyBytes) {
            refuse(413);
            return;
        }
        // Drops the head and its blank line; any body bytes already received stay.
        incoming.buffer.remove(0, headEnd + 4);
        // Room for what has come, not for what is promised: a declared length costs nothing until
        // the bytes arrive.
        incoming.buffer.reserve(std::min<qint64>(incoming.length, kReserveLimit));
        incoming.headRead = true;
    }
    if (incoming.buffer.size() < incoming.length)
        return;
    HttpRequest request = std::move(incoming.request);
    request.body = incoming.buffer.left(incoming.length);
    // Removed before the handler runs, so a slow answer is neither cut off by the time-out nor
    // disturbed by more data.
    connections_.remove(socket);
    // A shared channel lets the handler answer later, after this call returns.
    handler_(request, std::make_shared<ReplyChannel>(socket, limits_.clockOffsetSeconds));
}

}  // namespace hub
