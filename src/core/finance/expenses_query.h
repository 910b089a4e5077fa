#pragma once

#include "core/finance/date_window.h"

#include <QDateTime>
#include <QString>

#include <optional>

namespace virav {

// What copyWith changes: each given value replaces the old one; clearDates and clearCategory win
// over given dates or a given category.
struct ExpensesQueryChange {
    std::optional<QDateTime> from;
    std::optional<QDateTime> to;
    std::optional<QString> categoryUuid;
    std::optional<QString> search;
    bool clearDates = false;
    bool clearCategory = false;
};

// The expense filter: a range with both ends included, an optional category and a search text
// (matched in title and description).
struct ExpensesQuery {
    std::optional<QDateTime> from;
    std::optional<QDateTime> to;
    std::optional<QString> categoryUuid;
    QString search;

    // The current month, no category, no search: the filter the expenses screen starts with.
    static ExpensesQuery currentMonth(const QDateTime& now);

    ExpensesQuery copyWith(const ExpensesQueryChange& change) const;
    // Both absent clears both dates; otherwise each given end replaces the old one.
    ExpensesQuery withRange(const std::optional<QDateTime>& start, const std::optional<QDateTime>& end) const;
    ExpensesQuery withSearch(const QString& text) const;
    // None clears the category.
    ExpensesQuery withCategory(const std::optional<QString>& uuid) const;

    bool operator==(const ExpensesQuery&) const = default;
};

// The period choices of the expenses screen, in the order it offers them.
enum class DatePreset { ThisMonth, LastMonth, ThisYear, LastYear, All, Custom };

class DatePresets {
public:
    DatePresets() = delete;

    static QString label(DatePreset preset);
    // The range a preset sets at `now`; none for All (both dates cleared) and for Custom (the
    // user picks it).
    static std::optional<DateWindow> range(DatePreset preset, const QDateTime& now);
    // A picked custom range: the start day at 00:00:00 to the end day at 23:59:59.
    static DateWindow customRange(QDate first, QDate last);
    // "Mar 1 – Mar 31, 2026" when the query has both dates, else empty.
    static QString rangeLabel(const ExpensesQuery& query);
};

}  // namespace virav
