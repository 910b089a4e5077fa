/*
 * Turns a control request's JSON into a Fault and hands faults out per path, counting down their
 * after and times as requests arrive.
 */
#include "fault_plan.h"

#include <stdexcept>

namespace hub {

Fault Fault::fromJson(const nlohmann::json& faultJson)
{
    static const QHash<QByteArray, Action> actions{
        {"answer", Action::Answer},      {"silent", Action::Silent},     {"close", Action::Close},
        {"close_mid", Action::CloseMid}, {"redirect", Action::Redirect}, {"hold", Action::Hold},
        {"pull_seq", Action::PullSeq},
    };
    Fault fault;
    // A missing action means answer; the other defaults match Fault's own, except location.
    const QByteArray action = QByteArray::fromStdString(faultJson.value("action", std::string("answer")));
    if (!actions.contains(action))
        throw std::invalid_argument("unknown action " + action.toStdString());
    fault.action = actions.value(action);
    fault.status = faultJson.value("status", 500);
    fault.contentType = QByteArray::fromStdString(faultJson.value("content_type", std::string("application/json")));
    // body_base64 wins over body when both are given, which lets a test send binary bodies.
    if (faultJson.contains("body_base64"))
        fault.body = QByteArray::fromBase64(QByteArray::fromStdString(faultJson["body_base64"].get<std::string>()));
    else
        fault.body = QByteArray::fromStdString(faultJson.value("body", std::string()));
    fault.location =
        QByteArray::fromStdString(faultJson.value("location", std::string("http://127.0.0.1:9/elsewhere")));
    // Any JSON value is kept, null included; only an absent member leaves serverSeq empty.
    if (faultJson.contains("server_seq"))
        fault.serverSeq = faultJson["server_seq"];
    fault.after = faultJson.value("after", 0);
    fault.times = faultJson.value("times", -1);
    return fault;
}

std::optional<Fault> FaultPlan::take(const QByteArray& path)
{
    const auto found = faults_.find(path);
    if (found == faults_.end())
        return std::nullopt;
    // Each request while after is positive passes and uses one up. With after 1 and times 2, the
    // first request passes, the next two get the fault, and then it is erased.
    if (found->after > 0) {
        --found->after;
        return std::nullopt;
    }
    Fault fault = *found;
    // Only a positive times counts down; zero or a negative value keeps the fault until set or
    // clear replaces it.
    if (found->times > 0 && --found->times == 0)
        faults_.erase(found);
    return fault;
}

}  // namespace hub
