#include "data/xlsx_reader/number_text.h"

#include "data/xlsx_reader/utf8_text.h"

#include <QString>

#include <algorithm>
#include <charconv>
#include <limits>
#include <string>

namespace virav {
namespace {

bool isAsciiDigit(QChar c)
{
    return c >= u'0' && c <= u'9';
}

QStringView withoutSpaceAround(QStringView text)
{
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && text[begin].isSpace())
        ++begin;
    while (end > begin && text[end - 1].isSpace())
        --end;
    return text.mid(begin, end - begin);
}

// Index of the first non-digit at or after from.
qsizetype skipDigits(QStringView text, qsizetype from)
{
    while (from < text.size() && isAsciiDigit(text[from]))
        ++from;
    return from;
}

// from_chars reports overflow and underflow alike; a value too small for a double is still a
// finite number (zero), so tell them apart by the decimal magnitude of the first significant digit.
bool isUnderflow(QStringView mantissa, qint64 exponent)
{
    const qsizetype point = mantissa.indexOf(u'.');
    const qsizetype intDigits = point < 0 ? mantissa.size() : point;
    for (qsizetype i = 0; i < mantissa.size(); ++i) {
        if (mantissa[i] == u'.' || mantissa[i] == u'0')
            continue;
        const qint64 position = i < intDigits ? intDigits - i : intDigits - i + 1;
        return exponent + position <= 0;
    }
    return true;  // all zeros: cannot overflow
}

}  // namespace

std::optional<qint64> NumberText::wholeNumber(QStringView text)
{
    text = withoutSpaceAround(text);
    bool negative = false;
    if (!text.isEmpty() && (text.front() == u'+' || text.front() == u'-')) {
        negative = text.front() == u'-';
        text = text.mid(1);
    }
    if (text.isEmpty())
        return std::nullopt;
    // Accumulate on the negative side, which holds one more value than the positive.
    qint64 value = 0;
    for (const QChar c : text) {
        if (!isAsciiDigit(c))
            return std::nullopt;
        const int digit = c.unicode() - u'0';
        if (value < (std::numeric_limits<qint64>::min() + digit) / 10)
            return std::nullopt;
        value = value * 10 - digit;
    }
    if (negative)
        return value;
    if (value == std::numeric_limits<qint64>::min())
        return std::nullopt;
    return -value;
}

std::optional<qint64> NumberText::wholeNumber(QByteArrayView utf8)
{
    // At most 18 digits cannot overflow; anything else takes the general path.
    if (utf8.isEmpty() || utf8.size() > 18)
        return wholeNumber(QStringView(exactFromUtf8(utf8)));
    qint64 value = 0;
    for (const char c : utf8) {
        if (c < '0' || c > '9')
            return wholeNumber(QStringView(exactFromUtf8(utf8)));
        value = value * 10 + (c - '0');
    }
    return value;
}

std::optional<double> NumberText::decimalNumber(QStringView text)
{
    text = withoutSpaceAround(text);
    qsizetype pos = 0;
    if (pos < text.size() && (text[pos] == u'+' || text[pos] == u'-'))
        ++pos;
    const qsizetype mantissaBegin = pos;
    pos = skipDigits(text, pos);
    qsizetype digits = pos - mantissaBegin;
    if (pos < text.size() && text[pos] == u'.') {
        const qsizetype afterPoint = pos + 1;
        pos = skipDigits(text, afterPoint);
        digits += pos - afterPoint;
    }
    if (digits == 0)
        return std::nullopt;
    const QStringView mantissa = text.mid(mantissaBegin, pos - mantissaBegin);
    qint64 exponent = 0;
    if (pos < text.size() && (text[pos] == u'e' || text[pos] == u'E')) {
        qsizetype expPos = pos + 1;
        const bool expNegative = expPos < text.size() && text[expPos] == u'-';
        if (expPos < text.size() && (text[expPos] == u'+' || text[expPos] == u'-'))
            ++expPos;
        pos = skipDigits(text, expPos);
        if (pos == expPos)
            return std::nullopt;
        // Saturated: past a few hundred a double is out of range either way.
        for (qsizetype i = expPos; i < pos; ++i)
            exponent = std::min<qint64>(exponent * 10 + (text[i].unicode() - u'0'), 1'000'000);
        if (expNegative)
            exponent = -exponent;
    }
    if (pos != text.size())
        return std::nullopt;

    // The text is now plain ASCII of a grammar that from_chars reads, but for a leading "+".
    std::string ascii = text.mid(text.front() == u'+' ? 1 : 0).toLatin1().toStdString();
    double value = 0;
    const auto [end, error] = std::from_chars(ascii.data(), ascii.data() + ascii.size(), value);
    if (error == std::errc::result_out_of_range && isUnderflow(mantissa, exponent))
        return text.front() == u'-' ? -0.0 : 0.0;
    if (error != std::errc() || end != ascii.data() + ascii.size())
        return std::nullopt;
    return value;
}

}  // namespace virav
