#pragma once

#include "change_log.h"
#include "fault_plan.h"
#include "hub_http_server.h"

#include <QByteArray>

#include <nlohmann/json.hpp>

#include <optional>
#include <utility>
#include <vector>

namespace hub {

struct HubOptions {
    std::optional<QByteArray> token;  // required as "authorization: Bearer <token>" on /sync/*
    bool control = false;             // the /_control/ endpoints the tests steer the hub with
    PageLimits page;
};

// What the hub answers: GET /health, POST /sync/push, GET /sync/pull?since=&device_id= (with &own=1:
// the asking device's own rows, and no other's; with &limit=N, a page of at most N rows), and with
// control on, /_control/fault (POST a fault for a path), /_control/faults (DELETE them all),
// /_control/release (POST: send the held answers), /_control/requests (GET the recorded requests,
// DELETE to forget them).
class HubRoutes {
public:
    HubRoutes(ChangeLog& log, HubOptions options);

    void handle(const HttpRequest& request, const ReplyChannelPtr& channel);
    // Before the body is read: 401 for a sync request without the token, else 0.
    int checkHead(const HttpRequest& request) const;

private:
    struct Answer {
        int status = 200;
        QByteArray body;
    };

    Answer route(const HttpRequest& request);
    Answer push(const HttpRequest& request);
    Answer pull(const HttpRequest& request);
    Answer control(const HttpRequest& request);
    bool authorized(const HttpRequest& request) const;
    void record(const HttpRequest& request);
    void serve(const HttpRequest& request, const ReplyChannelPtr& channel);
    static void send(const ReplyChannelPtr& channel, const Answer& answer);

    ChangeLog& log_;
    HubOptions options_;
    FaultPlan faults_;
    std::vector<std::pair<ReplyChannelPtr, Answer>> held_;
    nlohmann::json requests_ = nlohmann::json::array();
};

}  // namespace hub
