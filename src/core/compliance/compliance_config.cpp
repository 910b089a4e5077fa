/*
 * Reads, writes, checks and describes the agency's contact settings. fromJson parses the stored
 * text without exceptions and falls back to the shared defaults as a whole when the text or any
 * number field is unreadable. toJson and toJsonText write the same five keys back. copyWith merges
 * a change into a copy, and validationError decides whether the result may be saved. summaryLine
 * renders the settings with this file's own hour label, which differs from the one in the
 * call-window refusal.
 */
#include "core/compliance/compliance_config.h"

#include "core/json/json_whole_number.h"

#include <QCoreApplication>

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
    // A null counts as missing, so the field keeps the value the config was made with.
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
    // Parsed with exceptions off, so malformed text cannot throw out of fromJson.
    const json object = json::parse(text->toStdString(), nullptr, /*allow_exceptions=*/false);
    if (!object.is_object())  // a parse error gives a discarded value, which is no object either
        return defaults();
    ComplianceConfig config;
    // The && stops at the first unreadable field, and the partly filled config is then thrown
    // away. So a bad "dailyFreqCap" also discards a good "callWindowStartHour".
    const bool readable = readNumber(object, "callWindowStartHour", config.callWindowStartHour) &&
                          readNumber(object, "callWindowEndHour", config.callWindowEndHour) &&
                          readNumber(object, "dailyFreqCap", config.dailyFreqCap) &&
                          readNumber(object, "pastDueOverrideDays", config.pastDueOverrideDays);
    if (!readable)
        return defaults();
    const auto killSwitch = object.find("killSwitch");
    // A missing key, the number 1 or the string "true" all leave the switch off.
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

std::optional<QString> ComplianceConfig::validationError() const
{
    const auto isHour = [](int hour) { return hour >= 0 && hour <= 23; };
    // The tests run in order and only the first failure is reported. A start of 25 with an end of
    // 3 reports the hour range, not the window order.
    if (!isHour(callWindowStartHour) || !isHour(callWindowEndHour))
        return QCoreApplication::translate("ComplianceConfig", "The call window hours must be from 0 to 23.");
    // An end equal to the start is refused too, since Compliance::check would then find no hour
    // inside the window.
    if (callWindowEndHour <= callWindowStartHour)
        return QCoreApplication::translate("ComplianceConfig", "The call window must end after it starts.");
    if (dailyFreqCap < 0)
        return QCoreApplication::translate("ComplianceConfig", "The daily contact cap cannot be negative.");
    if (pastDueOverrideDays < 0)
        return QCoreApplication::translate("ComplianceConfig", "The past-due override cannot be negative.");
    return std::nullopt;
}

QString ComplianceConfig::summaryLine() const
{
    // The two hour labels fill %1 and %2 in one arg call; the override days then fill %3.
    return QCoreApplication::translate("ComplianceConfig",
                                       "Contact only %1\u2013%2. Exception: >%3 days past due or with consent.")
        .arg(hourLabel(callWindowStartHour), hourLabel(callWindowEndHour))
        .arg(pastDueOverrideDays);
}

QString ComplianceConfig::hourLabel(int hour)
{
    // For 0 to 23, both 0 and 12 leave remainder 0 and show as 12, and 23 shows as "11:00 PM".
    const int onClock = hour % 12 == 0 ? 12 : hour % 12;
    return QStringLiteral("%1:00 %2").arg(onClock).arg(hour < 12 ? QStringLiteral("AM") : QStringLiteral("PM"));
}

}  // namespace virav
