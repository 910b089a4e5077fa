#pragma once

#include "support/stand_in_http_server.h"

#include <QString>

#include <optional>

namespace virav::test {

// Answers like a Yeastar gateway's JSON interface: POST /api/v1.1.0/login with the user, the
// password's MD5 and a port gives a new token ("token-1", "token-2", ...); POST
// /api/v1.1.0/sms/send?token=<latest token> gives the send reply, by default a success with an
// smsid. A test can replace either reply (answer forms, silence, a closed connection).
class YeastarStandIn : public StandInHttpServer {
    Q_OBJECT

public:
    YeastarStandIn(QString user, QString passwordMd5, QObject* parent = nullptr);

    // None restores the device's own login answers.
    void setLoginReply(std::optional<StandInReply> reply) { loginReply_ = std::move(reply); }
    void setSendReply(StandInReply reply) { sendReply_ = std::move(reply); }

    int loginCount() const { return loginCount_; }
    QString latestToken() const { return QStringLiteral("token-%1").arg(loginCount_); }

private:
    StandInReply respond(const RecordedRequest& request);
    StandInReply login(const RecordedRequest& request);

    QString user_;
    QString passwordMd5_;
    std::optional<StandInReply> loginReply_;
    StandInReply sendReply_;
    int loginCount_ = 0;
};

}  // namespace virav::test
