#pragma once

#include <QByteArrayView>
#include <QStringView>

#include <optional>

namespace virav {

// The two number forms that cells, dates and amounts are read in. Both allow white space around
// the number and nothing else: no thousands separators, no currency signs, no hexadecimal.
class NumberText {
public:
    NumberText() = delete;

    // An optional sign and ASCII decimal digits; none when malformed or beyond 64 bits. A
    // byte-order mark is neither white space nor a digit: a text holding one gives none.
    static std::optional<qint64> wholeNumber(QStringView text);
    // The same for UTF-8 text; plain ASCII digits, the usual case, are read without decoding.
    static std::optional<qint64> wholeNumber(QByteArrayView utf8);
    // An optional sign, digits with an optional decimal point (".5" and "5." included) and an
    // optional exponent. Only finite values count: "NaN", "Infinity" and values beyond the range of
    // a double give none; values too small for a double read as zero.
    static std::optional<double> decimalNumber(QStringView text);
};

}  // namespace virav
