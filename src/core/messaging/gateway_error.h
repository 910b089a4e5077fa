#pragma once

#include <QString>

#include <stdexcept>

namespace virav {

// A request to the SMS gateway that went wrong: the address, the connection, a time-out or an
// answer that cannot be read. The message is shown to the user and may end up in an activity
// note, so it names the gateway by host and port only, never by the request's path or query
// (which carry the account password and the login token).
class GatewayError : public std::runtime_error {
public:
    explicit GatewayError(const QString& message) : std::runtime_error(message.toStdString()), message_(message) {}

    const QString& message() const { return message_; }

private:
    QString message_;
};

}  // namespace virav
