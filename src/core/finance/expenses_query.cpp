/*
 * Holds the expense screen's filter as a value that is never changed in place: each with... method
 * builds an ExpensesQueryChange and funnels into copyWith, which copies the query and applies it.
 * currentMonth is the starting filter. DatePresets turns the screen's period choices into
 * DateWindows and formats a query's range back into a label.
 */
#include "core/finance/expenses_query.h"

#include <QCoreApplication>
#include <QTime>

namespace virav {

ExpensesQuery ExpensesQuery::currentMonth(const QDateTime& now)
{
    const DateWindow month = DateWindow::month(now.date());
    return {month.start, month.end, std::nullopt, QString()};
}

ExpensesQuery ExpensesQuery::copyWith(const ExpensesQueryChange& change) const
{
    ExpensesQuery next = *this;
    // clearDates is tested first, so a change that also carries dates still ends with both
    // cleared.
    if (change.clearDates) {
        next.from.reset();
        next.to.reset();
    } else {
        // An absent end keeps the old one: withRange(start, none) moves only the start.
        if (change.from)
            next.from = change.from;
        if (change.to)
            next.to = change.to;
    }
    if (change.clearCategory)
        next.categoryUuid.reset();
    else if (change.categoryUuid)
        next.categoryUuid = change.categoryUuid;
    // search has no clear flag; since any given value replaces the old one, an empty string is how
    // the text is cleared.
    if (change.search)
        next.search = *change.search;
    return next;
}

ExpensesQuery ExpensesQuery::withRange(const std::optional<QDateTime>& start, const std::optional<QDateTime>& end) const
{
    // The check is needed because copyWith leaves both dates untouched when both are absent; only
    // both-absent clears.
    if (!start && !end)
        return copyWith({.clearDates = true});
    return copyWith({.from = start, .to = end});
}

ExpensesQuery ExpensesQuery::withSearch(const QString& text) const
{
    return copyWith({.search = text});
}

ExpensesQuery ExpensesQuery::withCategory(const std::optional<QString>& uuid) const
{
    if (!uuid)
        return copyWith({.clearCategory = true});
    return copyWith({.categoryUuid = uuid});
}

QString DatePresets::label(DatePreset preset)
{
    switch (preset) {
    case DatePreset::ThisMonth:
        return QCoreApplication::translate("DatePreset", "This month");
    case DatePreset::LastMonth:
        return QCoreApplication::translate("DatePreset", "Last month");
    case DatePreset::ThisYear:
        return QCoreApplication::translate("DatePreset", "This year");
    case DatePreset::LastYear:
        return QCoreApplication::translate("DatePreset", "Last year");
    case DatePreset::All:
        return QCoreApplication::translate("DatePreset", "All");
    case DatePreset::Custom:
        return QCoreApplication::translate("DatePreset", "Custom...");
    }
    // Reached only for a value outside the six enumerators, and then gives an empty label.
    return {};
}

std::optional<DateWindow> DatePresets::range(DatePreset preset, const QDateTime& now)
{
    const QDate today = now.date();
    switch (preset) {
    case DatePreset::ThisMonth:
        return DateWindow::month(today);
    case DatePreset::LastMonth:
        // From any January day this is the previous December, the year crossing done inside
        // monthShifted.
        return DateWindow::monthShifted(today, -1);
    case DatePreset::ThisYear:
        return DateWindow::year(today.year());
    case DatePreset::LastYear:
        return DateWindow::year(today.year() - 1);
    case DatePreset::All:
    case DatePreset::Custom:
        return std::nullopt;
    }
    return std::nullopt;
}

DateWindow DatePresets::customRange(QDate first, QDate last)
{
    // Unlike DateWindow::months, the ends stay on the picked days rather than widening to whole
    // months.
    return {QDateTime(first, QTime(0, 0)), QDateTime(last, QTime(23, 59, 59))};
}

QString DatePresets::rangeLabel(const ExpensesQuery& query)
{
    if (!query.from || !query.to)
        return {};
    // The start omits the year and only the end carries it, the two joined by an en dash.
    return query.from->toString(QStringLiteral("MMM d")) + QStringLiteral(" \u2013 ") +
           query.to->toString(QStringLiteral("MMM d, yyyy"));
}

}  // namespace virav
