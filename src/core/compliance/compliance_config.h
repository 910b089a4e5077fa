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

// The agency's contact rules. Reading a stored text takes the values as they are; a save is refused
// unless validationError() finds nothing (see ComplianceSettingsStore).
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

    // Why these settings cannot be saved, or none: hours outside 0 to 23, a window whose end is
    // not after its start, a negative daily cap or past-due override.
    std::optional<QString> validationError() const;

    // "Contact only 6:00 AM–10:00 PM. Exception: >15 days past due or with consent."
    QString summaryLine() const;
    // 0 reads "12:00 AM", 11 "11:00 AM", 12 "12:00 PM", 13 "1:00 PM".
    static QString hourLabel(int hour);

    bool operator==(const ComplianceConfig&) const = default;
};

}  // namespace virav
