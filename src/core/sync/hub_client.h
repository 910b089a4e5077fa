#pragma once

#include "core/network/http_timeouts.h"
#include "core/sync/hub_address.h"
#include "core/sync/sync_rows.h"

#include <QByteArray>
#include <QFuture>
#include <QString>

#include <chrono>
#include <optional>

namespace virav {

// The HTTP requests of the synchronisation, each on a fresh connection that closes when it ends,
// with the headers "content-type" and "accept" "application/json" and, whenever a non-empty token
// is given, "authorization: Bearer <token>". Only a 2xx answer is a success: any other status,
// a redirect included (never followed, so the token never goes elsewhere), fails with
// "HTTP <status>: <body>". Every failure is a SyncError. Call it from a thread that runs an event
// loop (the UI thread).
class HubClient {
public:
    static constexpr HttpTimeouts kDefaultTimeouts{std::chrono::seconds(15), std::chrono::seconds(30)};

    explicit HubClient(HttpTimeouts timeouts = kDefaultTimeouts);

    // The body of the 2xx answer, read in full.
    QFuture<QByteArray> get(const HubAddress& hub, const QString& pathAndQuery,
                            const std::optional<QString>& token) const;
    QFuture<QByteArray> post(const HubAddress& hub, const QString& path, const QByteArray& body,
                             const std::optional<QString>& token) const;

    // A 2xx body as the protocol reads it: strict UTF-8 JSON, an empty body an empty object, any
    // other value than an object under "raw". `what` names the request in the failure text.
    static RowMap readAnswer(const QByteArray& body, const QString& what);

private:
    QFuture<QByteArray> send(const HubAddress& hub, const QString& pathAndQuery, const QByteArray* body,
                             const std::optional<QString>& token) const;

    HttpTimeouts timeouts_;
};

}  // namespace virav
