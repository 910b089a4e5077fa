#pragma once

#include <QByteArray>

#include <chrono>

namespace virav {

// How long a request to a device or server on the office network may take: `connect` until the
// request is on the wire (TCP and, for https, the TLS handshake), then `response` until the whole
// answer has arrived. The defaults are the SMS gateway's.
struct HttpTimeouts {
    std::chrono::milliseconds connect{15000};
    std::chrono::milliseconds response{20000};
};

// An answer with any HTTP status; the caller decides what the status means.
struct HttpAnswer {
    int status = 0;
    QByteArray body;
    QByteArray date;      // the "Date" header as sent; empty when there was none
    QByteArray location;  // the "Location" header as sent (where a redirect points); empty when none
};

}  // namespace virav
