#pragma once

#include <QDateTime>
#include <QStringView>

#include <optional>

namespace virav {

// Dates as masterlists and dialer files hold them: typed as text in one of the usual day, month
// and year orders, or stored as spreadsheet serial day numbers. Every result is a calendar date
// as midnight UTC; anything unreadable gives none, never an error.
class DateParsing {
public:
    DateParsing() = delete;

    // The lenient reader of the import, the column remapping and the dialer results. The text is
    // trimmed first; an empty text gives none. A text of 6 to 10 characters is read only as a
    // calendar date: digits with two separators out of "-", "/" and ".", year first when the first
    // part has four characters ("2024-1-5"), else day first ("5.1.24": a year below 100 is
    // 2000 + year) unless the first number is at most 12 and the second over 12 ("01/13/2024" is
    // 13 January). A day past the end of its month runs on into the next month; a year before 1
    // gives none. Any other length is read by excelSerialToDate.
    static std::optional<QDateTime> parseDate(QStringView text);

    // A decimal number from 20000 to 80000 (3 October 1954 to 11 January 2119), cut toward zero to
    // whole days after 30 December 1899: 45292 is 1 January 2024.
    static std::optional<QDateTime> excelSerialToDate(QStringView text);
};

}  // namespace virav
