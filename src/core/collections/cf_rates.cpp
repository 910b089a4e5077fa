/*
 * Builds the collection-fee rate table from the built-in defaults and may override it from stored
 * JSON text. Every CfRates starts from kDefaults, so fromJson only replaces the bps of the seven
 * known buckets. Any failure returns the shared defaults whole rather than a partly read table.
 */
#include "core/collections/cf_rates.h"

#include "core/json/json_whole_number.h"

#include <nlohmann/json.hpp>

#include <array>
#include <cmath>
#include <cstdint>
#include <limits>

namespace virav {
namespace {

using nlohmann::json;

struct DefaultRate {
    const char* bucket;
    int bps;
};

// This order becomes the order of rates() and of every chip or row shown from it. Values are basis
// points, so 1800 is 18 %.
constexpr std::array<DefaultRate, 7> kDefaults{{
    {"current", 1500},
    {"30", 1500},
    {"60", 1800},
    {"90", 2000},
    {"120", 2500},
    {"150", 3000},
    {"180", 3500},
}};

}  // namespace

CfRates::CfRates()
{
    rates_.reserve(kDefaults.size());
    for (const DefaultRate& rate : kDefaults)
        rates_.push_back({QString::fromLatin1(rate.bucket), rate.bps});
}

const CfRates& CfRates::defaults()
{
    static const CfRates value;
    return value;
}

CfRates CfRates::fromJson(const std::optional<QString>& text)
{
    if (!text || text->isEmpty())
        return defaults();
    const json object = json::parse(text->toStdString(), nullptr, /*allow_exceptions=*/false);
    if (!object.is_object())  // a parse error gives a discarded value, which is no object either
        return defaults();
    CfRates result;
    for (CfRate& rate : result.rates_) {
        const auto found = object.find(rate.bucket.toStdString());
        if (found == object.end() || found->is_null())
            continue;
        // A value that jsonWholeNumber rejects throws away the partly filled result. For example,
        // {"60": 2000, "90": "x"} gives the defaults, bucket 60 included.
        const auto bps = jsonWholeNumber(*found);
        if (!bps)
            return defaults();
        rate.bps = *bps;
    }
    return result;
}

int CfRates::rateFor(QStringView bucket) const
{
    for (const CfRate& rate : rates_) {
        if (rate.bucket == bucket)
            return rate.bps;
    }
    return 0;
}

}  // namespace virav
