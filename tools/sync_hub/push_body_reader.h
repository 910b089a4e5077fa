#pragma once

#include <QByteArray>

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace hub {

// What the hub keeps of a push: the device and each row's JSON text exactly as sent, by table in
// the order of the body. The views point into the body.
struct PushedRows {
    std::string deviceId;
    std::vector<std::pair<std::string, std::vector<std::string_view>>> tables;
    size_t rowCount() const;
};

// Reads {"device_id": "<text>", "changes": {"<table>": [{...}, ...], ...}} (other members are
// passed over) in one pass without building a tree: a push carries hundreds of thousands of rows.
// The body must be UTF-8 and JSON; throws std::invalid_argument with the reason otherwise.
PushedRows readPushBody(const QByteArray& body);

}  // namespace hub
