/*
 * Answers HTTP requests as the T200 gateway's web CGI does, lets a reply set by a test take over,
 * and splits a request's query into decoded parameters.
 */
#include "support/t200_stand_in.h"

#include <QUrl>

namespace virav::test {

T200StandIn::T200StandIn(QObject* parent) : StandInHttpServer({}, parent)
{
    setResponder([this](const RecordedRequest& request) { return respond(request); });
}

StandInReply T200StandIn::respond(const RecordedRequest& request) const
{
    // A reply set through setReply answers every request, whatever its method or path.
    if (reply_)
        return *reply_;
    if (request.method != "GET" || request.path() != "/cgi/WebCGI")
        return StandInReply::answer(404, QByteArrayLiteral("Not Found"));
    return StandInReply::answer(200, QByteArrayLiteral("Response: Success\r\nMessage: Commit successfully!\r\n"));
}

QList<QPair<QString, QString>> T200StandIn::parameters(const RecordedRequest& request)
{
    QList<QPair<QString, QString>> result;
    const qsizetype start = request.target.indexOf('?');
    if (start < 0)
        return result;
    // "a=1&b&c=x=y" gives ("a","1"), ("b","") and ("c","x=y"), and a bare "?" gives one pair of
    // empty strings. Percent escapes are decoded, but "+" stays as it is.
    for (const QByteArray& piece : request.target.mid(start + 1).split('&')) {
        const qsizetype equals = piece.indexOf('=');
        const QByteArray key = equals < 0 ? piece : piece.left(equals);
        const QByteArray value = equals < 0 ? QByteArray() : piece.mid(equals + 1);
        result.append({QUrl::fromPercentEncoding(key), QUrl::fromPercentEncoding(value)});
    }
    return result;
}

}  // namespace virav::test
