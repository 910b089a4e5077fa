#pragma once

#include <QString>

#include <nlohmann/json.hpp>

#include <optional>

namespace virav {

// Fields to replace in ComplianceConfig::copyWith; an absent one keeps the current value.
struct ComplianceConfigChange {
    std::optional<int> callWindowStartHour;
    std::optional<int> callWindowEndHour;
    std::optional<int> dailyFreqCap;
    std::optional<bool> killSwitch;
    std::optional<int> pastDueOverrideDays;
};

// The agency's contact rules. Values are taken as the settings dialog hands them over: nothing
// here validates a range, so an hour of 25 or a negative cap is stored and used as it is.
struct ComplianceConfig {
    int callWindowStartHour = 6;   // first hour inside the call window, local time
    int callWindowEndHour = 22;    // the window closes at the start of this hour
    int dailyFreqCap = 3;          // contact attempts per account per calendar day
    bool killSwitch = false;       // halts every contact
    int pastDueOverrideDays = 15;  // more days past due than this lifts the call window

    // The shared default value; what a missing or unreadable stored text yields.
    static const ComplianceConfig& defaults();

    // Reads the stored text; never fails. None, an empty text, a text that is not a JSON object,
    // and an object with a number field holding a non-number (or a number past the int range)
    // give the defaults for all five fields. A missing or null number key takes its own default;
    // a fractional number is truncated. "killSwitch" is on only for the JSON literal true.
    static ComplianceConfig fromJson(const std::optional<QString>& text);

    // The five keys in declaration order.
    nlohmann::ordered_json toJson() const;
    // toJson() in compact text, as stored in the settings row.
    QString toJsonText() const;

    ComplianceConfig copyWith(const ComplianceConfigChange& change) const;

    bool operator==(const ComplianceConfig&) const = default;
};

}  // namespace virav
