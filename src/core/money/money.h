#pragma once

#include <QString>
#include <QStringView>

#include <optional>

namespace virav {

// Amounts are 64-bit integers of centavos everywhere; this is the one place where they meet text.
// Every form here is fixed (comma groups, point decimals, the peso sign) whatever the regional
// settings of the PC, so amounts read the same on every machine and round-trip through parse.
class Money {
public:
    Money() = delete;

    // The largest amount, either way, that a record of this system holds: ₱999,999,999,999.99, far
    // above any balance an agency carries, and small enough that sums and balances of such amounts
    // stay exact.
    static constexpr qint64 kLargestCents = 99'999'999'999'999;

    // "₱1,234.56"; a negative amount puts the minus before the sign: "-₱50.00".
    static QString format(qint64 cents);
    // How many characters format(cents) has, counted without making the text.
    static qsizetype formattedLength(qint64 cents);
    // "1,234.56": the form for fields and files.
    static QString plain(qint64 cents);
    // A typed amount to the nearest centavo, halves away from zero. Commas, peso signs and blanks
    // at both ends are ignored; anything that is not a plain decimal number, or whose centavos do
    // not fit in 64 bits, gives none.
    static std::optional<qint64> parse(QStringView text);
};

}  // namespace virav
