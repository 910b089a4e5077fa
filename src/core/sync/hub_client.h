#pragma once

#include "core/network/http_timeouts.h"
#include "core/sync/hub_address.h"
#include "core/sync/sync_rows.h"

#include <QByteArray>
#include <QDateTime>
#include <QFuture>
#include <QString>

#include <chrono>
#include <optional>

namespace virav {

// The HTTP requests of the synchronisation, each on a fresh connection that closes when it ends,
// with the headers "content-type" and "accept" "application/json" and, whenever a non-empty token
// is given, "authorization: Bearer <token>". Only a 2xx answer is a success: any other status,
// a redirect included (never followed, so the token never goes elsewhere), fails with
// "HTTP <status>: <body>", the body shown only when it does not repeat the token (a hub may echo
// the request's headers in its error page). Every failure is a SyncError. Call it from a thread that runs an event
// loop (the UI thread).
// A 2xx answer and the hub's clock as its "Date" header gave it (none without a readable one).
struct HubReply {
    QByteArray body;
    std::optional<QDateTime> hubTime;
};

class HubClient {
public:
    static constexpr HttpTimeouts kDefaultTimeouts{std::chrono::seconds(15), std::chrono::seconds(30)};
    // Well above the largest pull page the hub makes; an answer larger than this is refused unread.
    static constexpr qint64 kDefaultMaxAnswerBytes = qint64(128) << 20;

    explicit HubClient(HttpTimeouts timeouts = kDefaultTimeouts, qint64 maxAnswerBytes = kDefaultMaxAnswerBytes);

    // The body of the 2xx answer, read in full.
    QFuture<QByteArray> get(const HubAddress& hub, const QString& pathAndQuery,
                            const std::optional<QString>& token) const;
    QFuture<QByteArray> post(const HubAddress& hub, const QString& path, const QByteArray& body,
                             const std::optional<QString>& token) const;
    // Either of them (a body makes it a POST), with the hub's clock.
    QFuture<HubReply> exchange(const HubAddress& hub, const QString& pathAndQuery, const QByteArray* body,
                               const std::optional<QString>& token) const;

    // A 2xx body as the protocol reads it: strict UTF-8 JSON, an empty body an empty object, any
    // other value than an object under "raw". `what` names the request in the failure text.
    static RowMap readAnswer(const QByteArray& body, const QString& what);

private:
    HttpTimeouts timeouts_;
    qint64 maxAnswerBytes_;
};

}  // namespace virav
