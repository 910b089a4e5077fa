/*
 * Works out the days the report period picker offers and converts between ReportRange and
 * whole-day DateRange. pick reads the application's clock, widens the offered days to take in the
 * current range, opens the range picker from datePickersProvider, and maps its answer back to a
 * ReportRange, keeping a cancel as none. ReportRangeButton shows a range as its caption and its
 * accessible name.
 */
#include "features/reports/report_range_pick.h"

#include "core/providers/clock_provider.h"
#include "core/state/provider_container.h"
#include "core/theme/app_theme.h"
#include "features/common/date_pickers.h"
#include "features/common/date_texts.h"
#include "features/common/line_icons.h"

#include <algorithm>

namespace virav {
namespace {

constexpr int kReportRangeIconSize = 18;
constexpr qint64 kReportRangeSecondsPerDay = 86400;

}  // namespace

QDate ReportRangePick::firstSelectableDay()
{
    return QDate(2020, 1, 1);
}

QDate ReportRangePick::lastSelectableDay(const QDateTime& now)
{
    // Adds one day in seconds before taking the local date; for example, 23:30 local on 10 March
    // gives 11 March.
    return now.addSecs(kReportRangeSecondsPerDay).toLocalTime().date();
}

DateRange ReportRangePick::initialDays(const ReportRange& range)
{
    return {range.from.toLocalTime().date(), range.to.toLocalTime().date()};
}

DateRange ReportRangePick::offeredDays(const ReportRange& range, const QDateTime& now)
{
    const DateRange days = initialDays(range);
    // Example: for a range of 1 to 31 March with now on 10 March, the last selectable day is 11
    // March, widened to 31 March so the current period can still be chosen.
    return {std::min(firstSelectableDay(), days.start), std::max(lastSelectableDay(now), days.end)};
}

ReportRange ReportRangePick::fromDays(const DateRange& days)
{
    // Ends at 23:59:59, not at the next midnight, so both ends fall on the chosen days, as in
    // ReportRange::monthOf.
    return {QDateTime(days.start, QTime(0, 0, 0)), QDateTime(days.end, QTime(23, 59, 59))};
}

QString ReportRangePick::text(const ReportRange& range)
{
    return shortDate(range.from) + QStringLiteral(" \u2013 ") + shortDate(range.to);
}

QFuture<std::optional<ReportRange>> ReportRangePick::pick(state::ProviderContainer& container, QWidget* parent,
                                                          const ReportRange& current)
{
    const DateRange offered = offeredDays(current, container.read(clockProvider)());
    return container.read(datePickersProvider)
        ->pickRange(parent, initialDays(current), offered.start, offered.end)
        .then([](const std::optional<DateRange>& days) -> std::optional<ReportRange> {
            // A cancel passes through as none, so callers leave the period unchanged.
            if (!days)
                return std::nullopt;
            return fromDays(*days);
        });
}

ReportRangeButton::ReportRangeButton(QWidget* parent) : QPushButton(parent)
{
    setProperty(AppTheme::kButtonStyleProperty, QLatin1String(AppTheme::kOutlinedButton));
    setIcon(lineIcon(LineIcon::DateRange, QColor::fromRgba(AppTheme::light().primary), kReportRangeIconSize));
    setIconSize(QSize(kReportRangeIconSize, kReportRangeIconSize));
    setCursor(Qt::PointingHandCursor);
}

void ReportRangeButton::showRange(const ReportRange& range)
{
    setText(ReportRangePick::text(range));
    // Reads the caption back, so the accessible name always matches the text shown.
    setAccessibleName(tr("Period %1").arg(text()));
}

}  // namespace virav
