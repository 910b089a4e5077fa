#pragma once

#include "features/common/date_pickers.h"
#include "features/reports/report_providers.h"

#include <QFuture>
#include <QPushButton>

#include <optional>

namespace virav::state {
class ProviderContainer;
}  // namespace virav::state

namespace virav {

// The period pick of the report screens: whole days from 1 January 2020 to tomorrow, and the days of
// the period in force wherever it reaches beyond them (this month's last day lies after tomorrow),
// so the picker opens on the period as it stands and OK alone keeps it. The answer runs from the
// first chosen day at 00:00:00 to the last at 23:59:59, local time; none when the user cancelled.
class ReportRangePick {
public:
    ReportRangePick() = delete;

    static QDate firstSelectableDay();
    // Tomorrow (now plus one day), by the application's clock.
    static QDate lastSelectableDay(const QDateTime& now);
    // The days of the range.
    static DateRange initialDays(const ReportRange& range);
    // The days the picker offers for the range: the selectable ones, widened to take in the range.
    static DateRange offeredDays(const ReportRange& range, const QDateTime& now);
    static ReportRange fromDays(const DateRange& days);
    // "Mar 1, 2026 – Mar 31, 2026".
    static QString text(const ReportRange& range);

    static QFuture<std::optional<ReportRange>> pick(state::ProviderContainer& container, QWidget* parent,
                                                    const ReportRange& current);
};

// The outlined button with a date-range icon whose caption is the period.
class ReportRangeButton : public QPushButton {
    Q_OBJECT

public:
    explicit ReportRangeButton(QWidget* parent = nullptr);

    void showRange(const ReportRange& range);
};

}  // namespace virav
