#pragma once

#include <QString>
#include <QStringView>

#include <optional>
#include <vector>

namespace virav {

// The collection-fee rate of one DPD bucket, in basis points (1500 is 15 %).
struct CfRate {
    QString bucket;
    int bps = 0;

    bool operator==(const CfRate&) const = default;
};

// The collection-fee rate of every DPD bucket: always the seven buckets in bucket order
// ("current", "30", ..., "180"). A payment keeps the rate of its account's bucket at the time it
// is recorded.
class CfRates {
public:
    // The key of the settings row that holds the rates as JSON text. Only read, never written.
    static inline const QString kSettingsKey = QStringLiteral("cf_rates_bps");

    // The built-in defaults.
    CfRates();

    static const CfRates& defaults();

    // Reads the stored text; never fails. None or an empty text gives the defaults. The text must
    // be a JSON object; a bucket key holding a number takes that number truncated to an integer,
    // a missing or null one keeps its default, and other keys are ignored. Malformed JSON, a text
    // that is not an object, or a bucket key holding anything but a number (or a number whose
    // whole part does not fit an int) gives the defaults for all seven buckets.
    static CfRates fromJson(const std::optional<QString>& text);

    const std::vector<CfRate>& rates() const { return rates_; }
    // The rate of a bucket code, 0 for a code that is not one of the seven.
    int rateFor(QStringView bucket) const;

    bool operator==(const CfRates&) const = default;

private:
    std::vector<CfRate> rates_;
};

}  // namespace virav
