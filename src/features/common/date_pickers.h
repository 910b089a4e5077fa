#pragma once

#include "core/state/provider.h"

#include <QDate>
#include <QFuture>

#include <memory>
#include <optional>

class QWidget;

namespace virav {

struct DateRange {
    QDate start;
    QDate end;
    bool operator==(const DateRange&) const = default;
};

// Where a screen asks the user for a date or a range of dates, within limits. The answer arrives
// later: the choice, or none when the user cancelled. Tests put a stand-in in its place.
class DatePickers {
public:
    virtual ~DatePickers() = default;

    virtual QFuture<std::optional<QDate>> pickDate(QWidget* parent, const QDate& initial, const QDate& minimum,
                                                   const QDate& maximum) = 0;
    virtual QFuture<std::optional<DateRange>> pickRange(QWidget* parent, const DateRange& initial, const QDate& minimum,
                                                        const QDate& maximum) = 0;
};

// A calendar dialog for one date and DateRangeDialog for a range.
class CalendarDatePickers final : public DatePickers {
public:
    QFuture<std::optional<QDate>> pickDate(QWidget* parent, const QDate& initial, const QDate& minimum,
                                           const QDate& maximum) override;
    QFuture<std::optional<DateRange>> pickRange(QWidget* parent, const DateRange& initial, const QDate& minimum,
                                                const QDate& maximum) override;
};

inline const state::Provider<std::shared_ptr<DatePickers>> datePickersProvider{
    "datePickersProvider",
    [](state::Ref&) -> std::shared_ptr<DatePickers> { return std::make_shared<CalendarDatePickers>(); }};

}  // namespace virav
