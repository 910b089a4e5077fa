/*
 * Fakes the gateway's login and SMS send endpoints on top of StandInHttpServer. The constructor
 * routes every request to respond, which lets a send through only with the token of the latest
 * successful login; login counts each accepted credential pair.
 */
#include "support/yeastar_stand_in.h"

#include <nlohmann/json.hpp>

namespace virav::test {

YeastarStandIn::YeastarStandIn(QString user, QString passwordMd5, QObject* parent)
    : StandInHttpServer({}, parent),
      user_(std::move(user)),
      passwordMd5_(std::move(passwordMd5)),
      sendReply_(StandInReply::json(QByteArray(R"({"status":"Success","smsid":"9001"})")))
{
    setResponder([this](const RecordedRequest& request) { return respond(request); });
}

StandInReply YeastarStandIn::respond(const RecordedRequest& request)
{
    if (request.method != "POST")
        return StandInReply::answer(404, QByteArrayLiteral("Not Found"));
    if (request.path() == "/api/v1.1.0/login")
        return login(request);
    if (request.path() != "/api/v1.1.0/sms/send")
        return StandInReply::answer(404, QByteArrayLiteral("Not Found"));
    // A send before any login, with an older token or with extra query text gets the failed
    // answer; after two logins, for example, only ?token=token-2 passes.
    if (loginCount_ == 0 || request.target != "/api/v1.1.0/sms/send?token=" + latestToken().toUtf8())
        return StandInReply::json(QByteArray(R"({"status":"Failed","errno":"20005"})"));
    return sendReply_;
}

StandInReply YeastarStandIn::login(const RecordedRequest& request)
{
    // A replacement login reply is returned as is and counts no login, so the token stays what it
    // was.
    if (loginReply_)
        return *loginReply_;
    // Parsed without exceptions: a body that is not JSON is not an object and fails like unknown
    // credentials.
    const auto body = nlohmann::json::parse(request.body.constBegin(), request.body.constEnd(), nullptr, false);
    const auto holds = [&body](const char* key, const QString& expected) {
        return body.is_object() && body.contains(key) && body[key].is_string() &&
               body[key].get<std::string>() == expected.toStdString();
    };
    const bool known = holds("username", user_) && holds("password", passwordMd5_);
    if (!known)
        return StandInReply::json(QByteArray(R"({"status":"Failed","errno":"20004"})"));
    ++loginCount_;
    return StandInReply::json(QString::fromUtf8(R"({"status":"Success","token":"%1"})").arg(latestToken()).toUtf8());
}

}  // namespace virav::test
