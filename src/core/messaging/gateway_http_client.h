#pragma once

#include "core/network/http_timeouts.h"

#include <QByteArray>
#include <QFuture>
#include <QString>
#include <QUrl>

namespace virav {

// The HTTP requests a gateway client makes: only http and https addresses, each request on a
// connection of its own, bounded by the connect and response time-outs. Failures arrive through
// the future as GatewayError and never repeat the address's path or query. Call it from a thread
// that runs an event loop (the UI thread).
class GatewayHttpClient {
public:
    explicit GatewayHttpClient(HttpTimeouts timeouts = {});

    // `address` is the full request address, already percent-encoded where it must be.
    QFuture<HttpAnswer> get(const QString& address) const;
    // POST of a JSON body with the content type "application/json; charset=utf-8".
    QFuture<HttpAnswer> postJson(const QString& address, const QByteArray& json) const;

    // The address as a URL; throws GatewayError unless it is an http or https address with a host.
    static QUrl gatewayUrl(const QString& address);

private:
    HttpTimeouts timeouts_;
};

}  // namespace virav
