/*
 * Turns each request the server hands over into an answer for the hub. handle logs and records the
 * request, then serve either routes it or, with control on, first applies a fault planned for its
 * path. route sends /health, the two sync paths and the /_control/ endpoints to their own methods,
 * and the sync paths pass through authorized first. The held answers and the recorded requests are
 * members shared by serve, record and control, so a later POST /_control/release sends the answers
 * that earlier Hold faults kept back. checkHead runs the same token check before a body is read.
 */
#include "hub_routes.h"

#include <QStringDecoder>
#include <QTextStream>

#include <algorithm>
#include <cstdio>

namespace hub {
namespace {

// Bodies above 1 MiB (1 << 20 bytes) are recorded by their size only, without their text.
constexpr qsizetype kRecordedBodyLimit = qsizetype(1) << 20;

QByteArray error(const char* text)
{
    return QByteArray::fromStdString(nlohmann::json{{"error", text}}.dump());
}

// Decodes only to learn whether the bytes are valid UTF-8; the text is thrown away. The recorded
// requests are later dumped by nlohmann::json, whose dump throws on invalid UTF-8 by default.
bool isUtf8(const QByteArray& bytes)
{
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString decoded = decoder.decode(bytes);
    return !decoder.hasError();
}

// Compares without stopping at the first difference, so timing tells nothing about the token.
bool sameSecret(const QByteArray& given, const QByteArray& expected)
{
    // A length mismatch returns at once, so timing can show only the length, never which bytes
    // differ.
    if (given.size() != expected.size())
        return false;
    // OR-ing the XOR of every byte pair leaves zero only when all bytes are equal.
    unsigned char difference = 0;
    for (qsizetype i = 0; i < given.size(); ++i)
        difference |= static_cast<unsigned char>(given[i] ^ expected[i]);
    return difference == 0;
}

}  // namespace

HubRoutes::HubRoutes(ChangeLog& log, HubOptions options) : log_(log), options_(std::move(options))
{}

void HubRoutes::handle(const HttpRequest& request, const ReplyChannelPtr& channel)
{
    // Recorded before serving, so requests that later fail or meet a fault still appear in the log
    // and the recorded list.
    record(request);
    try {
        serve(request, channel);
    } catch (const std::exception& failure) {
        std::fprintf(stderr, "hub: %s %s failed: %s\n", request.method.constData(), request.path().constData(),
                     failure.what());
        // Any std::exception from routing becomes a 500, with the method, path and reason on
        // stderr.
        send(channel, {500, error("internal error")});
    }
}

void HubRoutes::serve(const HttpRequest& request, const ReplyChannelPtr& channel)
{
    // Faults are looked up only with control on and never for /_control/ paths, so the tests can
    // always reach the control endpoints.
    const std::optional<Fault> fault =
        options_.control && !request.path().startsWith("/_control/") ? faults_.take(request.path()) : std::nullopt;
    if (!fault) {
        send(channel, route(request));
        return;
    }
    switch (fault->action) {
    case Fault::Action::Answer:
        channel->answer(fault->status, fault->contentType, fault->body);
        return;
    case Fault::Action::Silent:
        return;  // the connection stays open until the client gives up
    case Fault::Action::Close:
        channel->close();
        return;
    case Fault::Action::Redirect:
        channel->answer(302, "text/plain", "moved", {{"Location", fault->location}});
        return;
    case Fault::Action::CloseMid:
        // route still runs, so a faulted push is appended to the log even though the client gets
        // only part of the answer.
        channel->closeMidAnswer(200, route(request).body);
        return;
    case Fault::Action::Hold:
        // The answer is computed now, so a push is applied at once; only the reply waits in held_
        // until POST /_control/release.
        held_.emplace_back(channel, route(request));
        return;
    case Fault::Action::PullSeq: {
        // Sets server_seq in the routed body to the fault's value, or removes it when the fault
        // has none; ordered_json keeps the other keys in their order.
        Answer answer = route(request);
        auto body = nlohmann::ordered_json::parse(answer.body.toStdString());
        if (fault->serverSeq)
            body["server_seq"] = *fault->serverSeq;
        else
            body.erase("server_seq");
        answer.body = QByteArray::fromStdString(body.dump());
        send(channel, answer);
        return;
    }
    }
}

HubRoutes::Answer HubRoutes::route(const HttpRequest& request)
{
    const QByteArray path = request.path();
    // Without control, /_control/ paths fall through to the 404 below. /health needs no token, and
    // unknown paths get 404 before any token check.
    if (path.startsWith("/_control/") && options_.control)
        return control(request);
    if (path == "/health")
        return {200, R"({"ok":true,"log_id":")" + log_.logId() + R"("})"};
    if (path != "/sync/push" && path != "/sync/pull")
        return {404, error("not found")};
    if (!authorized(request))
        return {401, error("unauthorized")};
    return path == "/sync/push" ? push(request) : pull(request);
}

int HubRoutes::checkHead(const HttpRequest& request) const
{
    const QByteArray path = request.path();
    // Refusing here spares reading a body of up to the server's size limit; this prints its own
    // line for the refusal.
    if ((path == "/sync/push" || path == "/sync/pull") && !authorized(request)) {
        std::printf("%s %s refused: no valid token\n", request.method.constData(), path.constData());
        std::fflush(stdout);
        return 401;
    }
    return 0;
}

bool HubRoutes::authorized(const HttpRequest& request) const
{
    // With no token configured, every request counts as authorized.
    if (!options_.token)
        return true;
    // The header name is matched case-insensitively, but its value must equal "Bearer " plus the
    // token exactly; "bearer abc" fails.
    return sameSecret(request.header("authorization"), "Bearer " + *options_.token);
}

HubRoutes::Answer HubRoutes::push(const HttpRequest& request)
{
    if (request.method != "POST")
        return {405, error("POST only")};
    PushedRows pushed;
    try {
        // readPushBody throws std::invalid_argument for a malformed body, which becomes 400 with
        // its reason; other exceptions reach handle and become 500.
        pushed = readPushBody(request.body);
    } catch (const std::invalid_argument& refused) {
        return {400, error(refused.what())};
    }
    const Appended appended = log_.append(pushed);
    return {200, QByteArray::fromStdString(nlohmann::json{{"ok", true},
                                                          {"log_id", log_.logId().toStdString()},
                                                          {"accepted", pushed.rowCount()},
                                                          {"server_seq", appended.lastSeq},
                                                          {"device_seq", appended.deviceSeq},
                                                          {"device_prior_seq", appended.deviceSeqBefore}}
                                               .dump())};
}

HubRoutes::Answer HubRoutes::pull(const HttpRequest& request)
{
    if (request.method != "GET")
        return {405, error("GET only")};
    bool sinceOk = true;
    // A missing since means 0; a present but unreadable one fails: "?since=" and "?since=abc" both
    // give 400.
    const qint64 since = request.hasQuery("since") ? request.query("since").toLongLong(&sinceOk) : 0;
    if (!sinceOk)
        return {400, error("since must be an integer")};
    // A PC may ask for fewer rows than a page holds, never more.
    PageLimits limits = options_.page;
    if (request.hasQuery("limit")) {
        bool limitOk = true;
        const qint64 rows = request.query("limit").toLongLong(&limitOk);
        if (!limitOk || rows < 1)
            return {400, error("limit must be a positive integer")};
        // Caps the client's limit at the page size: with 50000 rows a page, limit=100 gives 100
        // and limit=90000 gives 50000.
        limits.rows = int(std::min<qint64>(rows, limits.rows));
    }
    // Only own=1 exactly selects the device's own rows; any other value or none gives the other
    // devices' rows. A missing device_id is passed as an empty string.
    const PulledRows which = request.query("own") == "1" ? PulledRows::OwnOnly : PulledRows::OthersOnly;
    return {200, log_.pull(since, request.query("device_id").toStdString(), limits, which)};
}

HubRoutes::Answer HubRoutes::control(const HttpRequest& request)
{
    const QByteArray path = request.path();
    if (path == "/_control/fault" && request.method == "POST") {
        // Parsed without exceptions: bad JSON yields a discarded value, which fails is_object and
        // gets 400.
        const nlohmann::json faultJson = nlohmann::json::parse(request.body.toStdString(), nullptr, false);
        if (!faultJson.is_object() || !faultJson.contains("path") || !faultJson["path"].is_string())
            return {400, error("a fault needs a path")};
        try {
            faults_.set(QByteArray::fromStdString(faultJson["path"].get<std::string>()), Fault::fromJson(faultJson));
        } catch (const std::exception& failure) {
            return {400, error(failure.what())};
        }
        return {200, R"({"ok":true})"};
    }
    if (path == "/_control/faults" && request.method == "DELETE") {
        faults_.clear();
        return {200, R"({"ok":true})"};
    }
    if (path == "/_control/release" && request.method == "POST") {
        // std::exchange empties held_ first, so each held answer is sent once and held_ is empty
        // afterwards.
        for (const auto& [channel, answer] : std::exchange(held_, {}))
            send(channel, answer);
        return {200, R"({"ok":true})"};
    }
    if (path == "/_control/requests" && request.method == "GET")
        return {200, QByteArray::fromStdString(requests_.dump())};
    if (path == "/_control/requests" && request.method == "DELETE") {
        requests_ = nlohmann::json::array();
        return {200, R"({"ok":true})"};
    }
    return {404, error("not found")};
}

void HubRoutes::record(const HttpRequest& request)
{
    std::printf("%s %s (%lld bytes)\n", request.method.constData(), request.target.constData(),
                static_cast<long long>(request.body.size()));
    std::fflush(stdout);
    // Every request gets the printed line, but /_control/ requests are not recorded, so reading
    // the list does not change it.
    if (!options_.control || request.path().startsWith("/_control/"))
        return;
    nlohmann::json entry{{"method", request.method.toStdString()},
                         {"target", request.target.toStdString()},
                         {"body_size", request.body.size()}};
    nlohmann::json headers = nlohmann::json::array();
    for (const auto& [name, value] : request.headers) {
        // Headers with bytes that are not UTF-8 are left out, as dumping them would throw.
        if (isUtf8(name) && isUtf8(value))
            headers.push_back({name.toStdString(), value.toStdString()});
    }
    entry["headers"] = std::move(headers);
    if (request.body.size() <= kRecordedBodyLimit && isUtf8(request.body))
        entry["body"] = request.body.toStdString();
    requests_.push_back(std::move(entry));
}

void HubRoutes::send(const ReplyChannelPtr& channel, const Answer& answer)
{
    // Every routed answer goes out as application/json.
    channel->answer(answer.status, "application/json", answer.body);
}

}  // namespace hub
