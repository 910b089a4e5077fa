#pragma once

#include "support/stand_in_http_server.h"

#include <QList>
#include <QPair>
#include <QString>

#include <optional>

namespace virav::test {

// Answers like a T200 gateway's web CGI: one GET of /cgi/WebCGI per message, 200 when taken.
// A test sets another reply (a failing status, silence, a closed connection) for the requests
// that follow.
class T200StandIn : public StandInHttpServer {
    Q_OBJECT

public:
    explicit T200StandIn(QObject* parent = nullptr);

    // Every following request gets `reply`; none restores the device's own answers.
    void setReply(std::optional<StandInReply> reply) { reply_ = std::move(reply); }

    // The query's parameters as the device reads them: split at "&", each at its first "=", the
    // value percent-decoded. The first one is "1500101" with the value "account=<user>".
    static QList<QPair<QString, QString>> parameters(const RecordedRequest& request);

private:
    StandInReply respond(const RecordedRequest& request) const;

    std::optional<StandInReply> reply_;
};

}  // namespace virav::test
