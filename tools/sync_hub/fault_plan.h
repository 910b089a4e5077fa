#pragma once

#include <QByteArray>
#include <QHash>

#include <nlohmann/json.hpp>

#include <optional>

namespace hub {

// A way for the hub to misbehave on one path, as the tests ask for it.
struct Fault {
    enum class Action {
        Answer,    // this status, content type and body instead of the real answer
        Silent,    // read the request, never answer
        Close,     // close the connection without a word
        CloseMid,  // do the real work, then send half of its answer and close
        Redirect,  // 302 to `location`
        Hold,      // do the real work, answer only when released
        PullSeq,   // the real pull answer with server_seq replaced (or removed)
    };

    Action action = Action::Answer;
    int status = 500;
    QByteArray contentType = "application/json";
    QByteArray body;
    QByteArray location;
    std::optional<nlohmann::json> serverSeq;  // PullSeq: the value; none removes the member
    int after = 0;                            // requests to the path that pass before it applies
    int times = -1;                           // how many requests it applies to; -1 for all

    // From the control request's JSON; throws std::invalid_argument for an unknown action.
    static Fault fromJson(const nlohmann::json& faultJson);
};

// The faults in force, by path.
class FaultPlan {
public:
    void set(const QByteArray& path, Fault fault) { faults_.insert(path, std::move(fault)); }
    void clear() { faults_.clear(); }

    // The fault for a request to path, counted as used; none when the path behaves.
    std::optional<Fault> take(const QByteArray& path);

private:
    QHash<QByteArray, Fault> faults_;
};

}  // namespace hub
