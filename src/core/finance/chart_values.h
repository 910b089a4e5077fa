#pragma once

#include "core/collections/code_counts.h"
#include "core/collections/dpd_summary.h"
#include "core/finance/cash_flow_report.h"
#include "core/finance/dashboard_data.h"

#include <QString>
#include <QStringList>

#include <vector>

namespace virav {

// What a bar chart draws: one label under each group, one series of values per bar of a group (a
// single series for a plain bar chart), and the top of the value axis. The axis runs to 1.2 times
// the largest value, the largest taken as at least 1 so that an empty chart still has a scale.
struct BarChartValues {
    QStringList labels;
    std::vector<std::vector<qint64>> series;
    double axisMax = 1.2;

    bool operator==(const BarChartValues&) const = default;
};

// Horizontal bars each filled to value / scale, scale being the largest value but at least 1, so the
// largest bar is full and all are empty when every value is 0.
struct FillBarValues {
    QStringList labels;
    std::vector<qint64> values;
    qint64 scale = 1;

    double fraction(std::size_t index) const { return double(values[index]) / double(scale); }
    bool operator==(const FillBarValues&) const = default;
};

// One slice of a ring chart: its code (for the colour), its size, the text written on it and the
// legend's text.
struct RingSlice {
    QString code;
    qint64 count = 0;
    QString sliceText;
    QString legendText;

    bool operator==(const RingSlice&) const = default;
};

// A share as a whole percentage, halves away from zero; 0 for a zero total.
qint64 roundedPercent(qint64 count, qint64 total);

// The charts of the dashboard and the cash-flow screen as plain values, so the screens only draw
// them and tests read them without pixels.
class ChartValues {
public:
    ChartValues() = delete;

    // "Jan" .. "Dec" for 1 .. 12.
    static QString monthAbbreviation(int month);

    // Twelve groups, January to December, of the month's sales then its expenses.
    static BarChartValues salesVsExpenses(const CashFlowReport& report);
    // One bar per trend month, oldest first, labelled by its month.
    static BarChartValues collectionTrend(const std::vector<MonthCollected>& trend);
    // Current, 1-30, 31-60, 61-90, 90+.
    static FillBarValues aging(const AgingBuckets& aging);
    // All seven buckets by outstanding balance, empty ones included, "Cur" for the current one.
    static BarChartValues portfolioByDpd(const std::vector<DpdSummary>& buckets);
    // A slice per bucket with accounts, in bucket order, written with its share ("42%").
    static std::vector<RingSlice> accountsByDpd(const std::vector<DpdSummary>& buckets);
    // A slice per status with accounts, in the counts' order, written with its count.
    static std::vector<RingSlice> accountsByStatus(const CodeCounts& statuses);
    // Each stage's share of all contacts, in list order.
    static std::vector<qint64> stageShares(const std::vector<StageCount>& stages);
};

}  // namespace virav
