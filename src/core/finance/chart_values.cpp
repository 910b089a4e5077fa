/*
 * Turns report figures into the values charts draw: labels, one or more series, and a scale. Bar
 * charts get an axis 20% above their largest value. Fill bars scale to their largest bucket. Ring
 * slices carry a count, a short figure and a legend text, and buckets with no accounts are left
 * out. Percentages go through roundedPercent's integer rounding.
 */
#include "core/finance/chart_values.h"

#include "core/collections/account_status.h"
#include "core/collections/dpd.h"

#include <QCoreApplication>

#include <algorithm>
#include <cstdlib>

namespace virav {
namespace {

double chartAxisMax(const std::vector<std::vector<qint64>>& series)
{
    // Starting at 1 keeps the axis at 1.2 when every value is zero or negative, so the axis is
    // never zero.
    qint64 largest = 1;
    for (const auto& values : series) {
        for (const qint64 value : values)
            largest = std::max(largest, value);
    }
    // Example: a largest value of 500 gives an axis of 600.
    return 1.2 * double(largest);
}

BarChartValues chartWithAxis(QStringList labels, std::vector<std::vector<qint64>> series)
{
    BarChartValues chart{std::move(labels), std::move(series), 0};
    chart.axisMax = chartAxisMax(chart.series);
    return chart;
}

}  // namespace

qint64 roundedPercent(qint64 count, qint64 total)
{
    // A zero total gives 0 rather than dividing by zero.
    if (total == 0)
        return 0;
    // count * 100 / total, halves away from zero, in integers (no double rounding at .5).
    const bool negative = (count < 0) != (total < 0);
    // Example: 1 of 3 gives (200 + 3) / 6 = 33, and 1 of 8 gives (200 + 8) / 16 = 13, with 12.5
    // rounded up.
    const qint64 magnitude = (std::abs(count) * 200 + std::abs(total)) / (2 * std::abs(total));
    return negative ? -magnitude : magnitude;
}

QString ChartValues::monthAbbreviation(int month)
{
    static const char* const kNames[] = {
        QT_TRANSLATE_NOOP("ChartValues", "Jan"), QT_TRANSLATE_NOOP("ChartValues", "Feb"),
        QT_TRANSLATE_NOOP("ChartValues", "Mar"), QT_TRANSLATE_NOOP("ChartValues", "Apr"),
        QT_TRANSLATE_NOOP("ChartValues", "May"), QT_TRANSLATE_NOOP("ChartValues", "Jun"),
        QT_TRANSLATE_NOOP("ChartValues", "Jul"), QT_TRANSLATE_NOOP("ChartValues", "Aug"),
        QT_TRANSLATE_NOOP("ChartValues", "Sep"), QT_TRANSLATE_NOOP("ChartValues", "Oct"),
        QT_TRANSLATE_NOOP("ChartValues", "Nov"), QT_TRANSLATE_NOOP("ChartValues", "Dec")};
    // A month outside 1 to 12 gives an empty label rather than reading past the table.
    if (month < 1 || month > 12)
        return {};
    // QT_TRANSLATE_NOOP only marks the names for translation; they are translated here, on each
    // call, into the current language.
    return QCoreApplication::translate("ChartValues", kNames[month - 1]);
}

BarChartValues ChartValues::salesVsExpenses(const CashFlowReport& report)
{
    QStringList labels;
    std::vector<qint64> sales(report.salesByMonth.begin(), report.salesByMonth.end());
    std::vector<qint64> expenses(report.expensesByMonth.begin(), report.expensesByMonth.end());
    // There are always twelve labels, one for each entry of the two twelve-month series.
    for (int month = 1; month <= 12; ++month)
        labels << monthAbbreviation(month);
    return chartWithAxis(labels, {std::move(sales), std::move(expenses)});
}

BarChartValues ChartValues::collectionTrend(const std::vector<MonthCollected>& trend)
{
    QStringList labels;
    std::vector<qint64> values;
    for (const MonthCollected& month : trend) {
        // Each trend entry brings its own month label, so the chart has one bar per entry, in the
        // order given.
        labels << monthAbbreviation(month.month);
        values.push_back(month.cents);
    }
    return chartWithAxis(labels, {std::move(values)});
}

FillBarValues ChartValues::aging(const AgingBuckets& aging)
{
    // The five labels are paired with aging.values() by position.
    FillBarValues bars{{QCoreApplication::translate("ChartValues", "Current"), QStringLiteral("1-30"),
                        QStringLiteral("31-60"), QStringLiteral("61-90"), QStringLiteral("90+")},
                       aging.values(),
                       1};
    // The scale starts at 1, so an all-zero aging still has a non-zero scale.
    for (const qint64 value : bars.values)
        bars.scale = std::max(bars.scale, value);
    return bars;
}

BarChartValues ChartValues::portfolioByDpd(const std::vector<DpdSummary>& buckets)
{
    QStringList labels;
    std::vector<qint64> values;
    for (const DpdSummary& bucket : buckets) {
        // Only the current bucket is relabelled; every other bucket shows its code.
        labels << (bucket.bucket == Dpd::kCurrent ? QCoreApplication::translate("ChartValues", "Cur") : bucket.bucket);
        values.push_back(bucket.balanceCents);
    }
    return chartWithAxis(labels, {std::move(values)});
}

std::vector<RingSlice> ChartValues::accountsByDpd(const std::vector<DpdSummary>& buckets)
{
    qint64 total = 0;
    // Every slice's percentage is of this total and rounded on its own, so the percentages need
    // not add up to 100. Three equal buckets show 33% each.
    for (const DpdSummary& bucket : buckets)
        total += bucket.count;
    std::vector<RingSlice> slices;
    for (const DpdSummary& bucket : buckets) {
        // Buckets with a zero or negative count make no slice.
        if (bucket.count <= 0)
            continue;
        slices.push_back({bucket.bucket, bucket.count, QString::number(roundedPercent(bucket.count, total)) + u'%',
                          Dpd::label(bucket.bucket) + QStringLiteral(" (%1)").arg(bucket.count)});
    }
    return slices;
}

std::vector<RingSlice> ChartValues::accountsByStatus(const CodeCounts& statuses)
{
    std::vector<RingSlice> slices;
    for (const CodeCount& entry : statuses.entries()) {
        if (entry.count <= 0)
            continue;
        // A status slice shows its raw count as its figure, not a percentage.
        slices.push_back({entry.code, entry.count, QString::number(entry.count), AccountStatus::label(entry.code)});
    }
    return slices;
}

std::vector<qint64> ChartValues::stageShares(const std::vector<StageCount>& stages)
{
    qint64 total = 0;
    for (const StageCount& stage : stages)
        total += stage.count;
    std::vector<qint64> shares;
    shares.reserve(stages.size());
    for (const StageCount& stage : stages)
        shares.push_back(roundedPercent(stage.count, total));
    return shares;
}

}  // namespace virav
