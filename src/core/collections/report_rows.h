#pragma once

#include "tables/collection_activities_table.h"
#include "tables/field_visits_table.h"

#include <QString>
#include <QtNumeric>

#include <cmath>
#include <stdexcept>
#include <vector>

namespace virav {

// One agent's work over a report range. Filled in while the report is counted, then handed out.
struct AgentReportRow {
    QString agentName;
    qint64 attempts = 0;
    qint64 connected = 0;
    qint64 unconnected = 0;
    qint64 rpc = 0;
    qint64 tpc = 0;
    qint64 ptp = 0;
    qint64 ptpKept = 0;
    qint64 payments = 0;
    qint64 collectedCents = 0;

    bool operator==(const AgentReportRow&) const = default;
};

// One agent's commission line, or the total line. Money in centavos.
struct CommissionRow {
    QString agentName;
    qint64 payments = 0;
    qint64 collectedCents = 0;
    qint64 cfCents = 0;
    qint64 commissionCents = 0;
    qint64 baseAllowanceCents = 0;

    bool operator==(const CommissionRow&) const = default;
};

// The office's totals over a report range.
struct ReportSummary {
    qint64 collectedCents = 0;
    qint64 connected = 0;
    qint64 contacts = 0;
    qint64 paymentsCount = 0;
    qint64 ptp = 0;
    qint64 ptpBroken = 0;
    qint64 ptpKept = 0;
    qint64 rpc = 0;
    qint64 tpc = 0;
    qint64 unconnected = 0;

    bool operator==(const ReportSummary&) const = default;
};

// A contact attempt with the name of its account ("—" when the account is not on this PC).
struct CallLogEntry {
    CollectionActivity act;
    QString customerName;

    bool operator==(const CallLogEntry&) const = default;
};

struct VisitEntry {
    QString customerName;
    FieldVisit visit;

    bool operator==(const VisitEntry&) const = default;
};

struct CommissionReport {
    std::vector<CommissionRow> rows;
    CommissionRow total;

    bool operator==(const CommissionReport&) const = default;
};

// Money figures of the reports, in whole integers so that a half centavo always goes the same
// way: away from zero, for payments and refunds alike.
namespace report_math {

// numerator / denominator to the nearest integer, halves away from zero; denominator > 0.
constexpr qint64 divideRoundingHalfAway(qint64 numerator, qint64 denominator)
{
    const qint64 quotient = numerator / denominator;   // truncates toward zero
    const qint64 remainder = numerator % denominator;  // carries the numerator's sign
    if (remainder >= 0)
        return remainder >= denominator - remainder ? quotient + 1 : quotient;
    return -remainder >= denominator + remainder ? quotient - 1 : quotient;
}

// The collection fee of one payment at its rate in basis points, to the nearest centavo.
inline qint64 collectionFeeCents(qint64 amountCents, qint64 rateBps)
{
    qint64 product = 0;
    if (qMulOverflow(amountCents, rateBps, &product))
        throw std::overflow_error("A payment's collection fee is too large to compute.");
    return divideRoundingHalfAway(product, 10000);
}

// Throws std::invalid_argument for a rate that is not a number or beyond ±10000 %.
inline void requireValidRate(double ratePct)
{
    constexpr double kMaxRatePct = 10000.0;
    if (!std::isfinite(ratePct) || std::fabs(ratePct) > kMaxRatePct)
        throw std::invalid_argument("The agent rate must be a percentage between -10000 and 10000.");
}

// collectedCents × ratePct / 100 to the nearest centavo. The rate is taken as the decimal number
// it was typed as, to six decimal places, so that 5 % of 1010 is exactly 50.5 and becomes 51:
// binary floating point would put some such halves just below .5.
inline qint64 commissionCents(qint64 collectedCents, double ratePct)
{
    requireValidRate(ratePct);
    constexpr qint64 kMicroPerUnit = 1000000;             // the rate in millionths of a percent
    constexpr qint64 kDenominator = 100 * kMicroPerUnit;  // percent and millionths
    const qint64 rateMicro = std::llround(ratePct * double(kMicroPerUnit));
    // collected = high × 10^8 + low with both parts of collected's sign, so the product's whole
    // part is high × rate and only low × rate (< 10^8 × 10^10) needs rounding.
    const qint64 high = collectedCents / kDenominator;
    const qint64 low = collectedCents % kDenominator;
    qint64 whole = 0;
    qint64 result = 0;
    if (qMulOverflow(high, rateMicro, &whole) ||
        qAddOverflow(whole, divideRoundingHalfAway(low * rateMicro, kDenominator), &result))
        throw std::overflow_error("The commission is too large to compute.");
    return result;
}

}  // namespace report_math

}  // namespace virav
