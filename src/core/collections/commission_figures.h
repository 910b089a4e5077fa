#pragma once

#include "core/collections/cf_rates.h"
#include "core/collections/report_rows.h"

#include <QString>
#include <QStringList>

namespace virav {

// What the commission screen and its file derive from the commission report. Pure functions.
class CommissionFigures {
public:
    CommissionFigures() = delete;

    // The larger of the row's commission and base allowance.
    static qint64 payoutCents(const CommissionRow& row);
    // The sum of the agent rows' payouts: what the agency pays out in all.
    static qint64 totalPayoutCents(const CommissionReport& report);

    // CF ÷ AC × 100 with one decimal and "%" ("15.0%"); "0.0%" when AC is 0.
    static QString effectiveRateText(const CommissionRow& row);
    // The same with two decimals and no "%" ("15.00"), as the file holds it.
    static QString effectiveRateFileText(const CommissionRow& row);

    // The file's lines as unquoted fields: the header, one line per agent row, the TOTAL line.
    static QStringList csvHeader();
    static QStringList csvFields(const CommissionRow& row);
    static QStringList csvTotalFields(const CommissionReport& report);

    // The rate note's chips in bucket order: "Current: 15%", "30 DPD: 15%", ...
    static QStringList rateChips(const CfRates& rates);
};

}  // namespace virav
