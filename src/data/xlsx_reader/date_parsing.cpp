/*
 * Turns cell text into a date at UTC midnight. parseDate trims the text and chooses by length.
 * Text of 6 to 10 characters is read only as a calendar date: three whole numbers split by "-",
 * "/" or ".". Any other length is read as a spreadsheet serial day number. A text that fits
 * neither gives no value rather than an error.
 */
#include "data/xlsx_reader/date_parsing.h"

#include "core/collections/text_trim.h"
#include "data/xlsx_reader/number_text.h"

#include <cmath>
#include <limits>

namespace virav {
namespace {

constexpr qsizetype kShortestCalendarText = 6;
constexpr qsizetype kLongestCalendarText = 10;
constexpr double kFirstSerialDay = 20000;
constexpr double kLastSerialDay = 80000;

bool isDateSeparator(QChar c)
{
    return c == u'-' || c == u'/' || c == u'.';
}

QDateTime midnightUtc(const QDate& date)
{
    return QDateTime(date, QTime(0, 0), Qt::UTC);
}

std::optional<QDateTime> calendarDate(QStringView text)
{
    // The text is non-empty here, since parseDate returns early on an empty trimmed text.
    if (!(text.front() >= u'0' && text.front() <= u'9'))
        return std::nullopt;
    qsizetype first = 1;
    while (first < text.size() && !isDateSeparator(text[first]))
        ++first;
    qsizetype second = first + 1;
    while (second < text.size() && !isDateSeparator(text[second]))
        ++second;
    // Both separators must be found, with at least one character after the second. In "2024-01"
    // the second search runs to the end, so it fails.
    if (second >= text.size() - 1)
        return std::nullopt;

    const auto a = NumberText::wholeNumber(text.first(first));
    const auto b = NumberText::wholeNumber(text.mid(first + 1, second - first - 1));
    const auto c = NumberText::wholeNumber(text.mid(second + 1));
    if (!a || !b || !c)
        return std::nullopt;

    qint64 year = *a;
    qint64 month = *b;
    qint64 day = *c;
    // When the first part is not four characters, the year comes last and a two-digit year becomes
    // 20xx. The month comes first only when the first part fits a month and the second does not:
    // 03/15/24 is 15 March 2024, but 05/06/2024 reads as 5 June.
    if (first != 4) {
        year = *c < 100 ? *c + 2000 : *c;
        const bool monthFirst = *a <= 12 && *b > 12;
        month = monthFirst ? *a : *b;
        day = monthFirst ? *b : *a;
    }
    if (month < 1 || month > 12 || day < 1 || day > 31)
        return std::nullopt;
    // QDate has no year 0 and reads negative years as BC, so those are left out as unrepresentable
    // along with years too large for it.
    if (year < 1 || year > std::numeric_limits<int>::max())
        return std::nullopt;
    // Adding days to the first of the month carries a day past the month's end into the next
    // month: 31 April gives 1 May.
    const QDate firstOfMonth(int(year), int(month), 1);
    if (!firstOfMonth.isValid())
        return std::nullopt;
    const QDateTime result = midnightUtc(firstOfMonth.addDays(day - 1));
    if (!result.isValid())
        return std::nullopt;
    return result;
}

}  // namespace

std::optional<QDateTime> DateParsing::parseDate(QStringView text)
{
    // A view: a large list parses several dates on each of its rows.
    const QStringView trimmed = trimmedView(text);
    if (trimmed.isEmpty())
        return std::nullopt;
    // Text in this length range is never tried as a serial. "45000.5" has 7 characters, fails as a
    // calendar date and gives no value.
    if (trimmed.size() >= kShortestCalendarText && trimmed.size() <= kLongestCalendarText)
        return calendarDate(trimmed);
    return excelSerialToDate(trimmed);
}

std::optional<QDateTime> DateParsing::excelSerialToDate(QStringView text)
{
    const std::optional<double> serial = NumberText::decimalNumber(text);
    // Only serials from 20000 to 80000 count. The fraction is dropped and the whole days are
    // counted from 30 December 1899, so 45000.75 gives midnight of day 45000.
    if (!serial || *serial < kFirstSerialDay || *serial > kLastSerialDay)
        return std::nullopt;
    const auto days = static_cast<qint64>(std::trunc(*serial));
    return midnightUtc(QDate(1899, 12, 30).addDays(days));
}

}  // namespace virav
