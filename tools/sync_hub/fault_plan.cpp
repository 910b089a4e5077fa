#include "fault_plan.h"

#include <stdexcept>

namespace hub {

Fault Fault::fromJson(const nlohmann::json& spec)
{
    static const QHash<QByteArray, Action> actions{
        {"answer", Action::Answer},      {"silent", Action::Silent},     {"close", Action::Close},
        {"close_mid", Action::CloseMid}, {"redirect", Action::Redirect}, {"hold", Action::Hold},
        {"pull_seq", Action::PullSeq},
    };
    Fault fault;
    const QByteArray action = QByteArray::fromStdString(spec.value("action", std::string("answer")));
    if (!actions.contains(action))
        throw std::invalid_argument("unknown action " + action.toStdString());
    fault.action = actions.value(action);
    fault.status = spec.value("status", 500);
    fault.contentType = QByteArray::fromStdString(spec.value("content_type", std::string("application/json")));
    if (spec.contains("body_base64"))
        fault.body = QByteArray::fromBase64(QByteArray::fromStdString(spec["body_base64"].get<std::string>()));
    else
        fault.body = QByteArray::fromStdString(spec.value("body", std::string()));
    fault.location = QByteArray::fromStdString(spec.value("location", std::string("http://127.0.0.1:9/elsewhere")));
    if (spec.contains("server_seq"))
        fault.serverSeq = spec["server_seq"];
    fault.after = spec.value("after", 0);
    fault.times = spec.value("times", -1);
    return fault;
}

std::optional<Fault> FaultPlan::take(const QByteArray& path)
{
    const auto found = faults_.find(path);
    if (found == faults_.end())
        return std::nullopt;
    if (found->after > 0) {
        --found->after;
        return std::nullopt;
    }
    Fault fault = *found;
    if (found->times > 0 && --found->times == 0)
        faults_.erase(found);
    return fault;
}

}  // namespace hub
