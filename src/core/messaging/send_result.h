#pragma once

#include <QString>

#include <optional>

namespace virav {

enum class SendState {
    Sent,
    Failed,
    Offline,  // no gateway set: nothing was sent
};

// The outcome of one message: the state, a text for the user or the activity note, and the
// gateway's message id when it gave one.
struct SendResult {
    SendState state = SendState::Failed;
    QString detail;
    std::optional<QString> smsid;

    static SendResult sent(QString detail, std::optional<QString> smsid = std::nullopt)
    {
        return {SendState::Sent, std::move(detail), std::move(smsid)};
    }
    static SendResult failed(QString detail) { return {SendState::Failed, std::move(detail), std::nullopt}; }
    static SendResult offline(QString detail) { return {SendState::Offline, std::move(detail), std::nullopt}; }

    bool operator==(const SendResult&) const = default;
};

// The outcome of testing the gateway settings: a line for the settings dialog and whether it worked.
struct GatewayTestResult {
    QString detail;
    bool ok = false;

    bool operator==(const GatewayTestResult&) const = default;
};

}  // namespace virav
