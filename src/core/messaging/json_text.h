#pragma once

#include <QString>

#include <nlohmann/json.hpp>

#include <optional>

namespace virav {

// The text form of a JSON value as the gateway settings and answers read it: a string as it
// stands, any other value in its JSON spelling (the number 8260 reads "8260").
QString jsonValueText(const nlohmann::json& value);

// The text form of object[key]; none when the key is missing or holds null, or when `object` is
// not an object.
std::optional<QString> jsonMemberText(const nlohmann::json& object, const char* key);

}  // namespace virav
