#include "core/compliance/compliance_config.h"

#include "core/json/json_whole_number.h"

#include <cmath>
#include <cstdint>
#include <limits>

namespace virav {
namespace {

using nlohmann::json;

// Leaves the field alone for a missing or null key; returns false for a value that is not a
// number or whose whole part does not fit an int, which makes the whole text unreadable.
bool readNumber(const json& object, const char* key, int& field)
{
    const auto found = object.find(key);
    if (found == object.end() || found->is_null())
        return true;
    const std::optional<int> number = jsonWholeNumber(*found);
    if (!number)
        return false;
    field = *number;
    return true;
}

}  // namespace

const ComplianceConfig& ComplianceConfig::defaults()
{
    static const ComplianceConfig value;
    return value;
}

ComplianceConfig ComplianceConfig::fromJson(const std::optional<QString>& text)
{
    if (!text || text->isEmpty())
        return defaults();
    const json object = json::parse(text->toStdString(), nullptr, /*allow_exceptions=*/false);
    if (!object.is_object())  // a parse error gives a discarded value, which is no object either
        return defaults();
    ComplianceConfig config;
    const bool readable = readNumber(object, "callWindowStartHour", config.callWindowStartHour) &&
                          readNumber(object, "callWindowEndHour", config.callWindowEndHour) &&
                          readNumber(object, "dailyFreqCap", config.dailyFreqCap) &&
                          readNumber(object, "pastDueOverrideDays", config.pastDueOverrideDays);
    if (!readable)
        return defaults();
    const auto killSwitch = object.find("killSwitch");
    config.killSwitch = killSwitch != object.end() && killSwitch->is_boolean() && killSwitch->get<bool>();
    return config;
}

nlohmann::ordered_json ComplianceConfig::toJson() const
{
    nlohmann::ordered_json object;
    object["callWindowStartHour"] = callWindowStartHour;
    object["callWindowEndHour"] = callWindowEndHour;
    object["dailyFreqCap"] = dailyFreqCap;
    object["killSwitch"] = killSwitch;
    object["pastDueOverrideDays"] = pastDueOverrideDays;
    return object;
}

QString ComplianceConfig::toJsonText() const
{
    return QString::fromStdString(toJson().dump());
}

ComplianceConfig ComplianceConfig::copyWith(const ComplianceConfigChange& change) const
{
    return {
        .callWindowStartHour = change.callWindowStartHour.value_or(callWindowStartHour),
        .callWindowEndHour = change.callWindowEndHour.value_or(callWindowEndHour),
        .dailyFreqCap = change.dailyFreqCap.value_or(dailyFreqCap),
        .killSwitch = change.killSwitch.value_or(killSwitch),
        .pastDueOverrideDays = change.pastDueOverrideDays.value_or(pastDueOverrideDays),
    };
}

}  // namespace virav
