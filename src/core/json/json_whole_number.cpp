/*
 * Narrows a parsed JSON number to int by its kind: unsigned, signed and floating values each get
 * their own range check before the cast.
 */
#include "core/json/json_whole_number.h"

#include <cmath>
#include <cstdint>
#include <limits>

namespace virav {

std::optional<int> jsonWholeNumber(const nlohmann::json& value)
{
    constexpr auto kMin = std::numeric_limits<int>::min();
    constexpr auto kMax = std::numeric_limits<int>::max();
    if (value.is_number_unsigned()) {
        const auto number = value.get<std::uint64_t>();
        // Only the upper bound applies, as an unsigned value cannot be below kMin.
        if (number > static_cast<std::uint64_t>(kMax))
            return std::nullopt;
        return static_cast<int>(number);
    }
    if (value.is_number_integer()) {
        const auto number = value.get<std::int64_t>();
        if (number < kMin || number > kMax)
            return std::nullopt;
        return static_cast<int>(number);
    }
    if (value.is_number_float()) {
        // trunc drops the fraction toward zero: 2.9 gives 2 and -2.9 gives -2, so -2147483648.5
        // becomes kMin and passes.
        const double whole = std::trunc(value.get<double>());
        // Written so that NaN fails too.
        if (!(whole >= static_cast<double>(kMin) && whole <= static_cast<double>(kMax)))
            return std::nullopt;
        return static_cast<int>(whole);
    }
    return std::nullopt;
}

}  // namespace virav
