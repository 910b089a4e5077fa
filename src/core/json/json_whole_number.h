#pragma once

#include <nlohmann/json.hpp>

#include <optional>

namespace virav {

// The whole part of a JSON number, or none for anything else and for a number past the int range
// (NaN included). The range is checked before any conversion, so no out-of-range value is ever cast.
std::optional<int> jsonWholeNumber(const nlohmann::json& value);

}  // namespace virav
