#include "core/money/money.h"

#include <QRegularExpression>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <system_error>

namespace virav {
namespace {

const QChar kPesoSign(0x20B1);

// Integer arithmetic rather than a floating-point formatter: exact for every 64-bit amount,
// including the most negative one.
QString groupedMagnitude(qint64 cents)
{
    const std::uint64_t magnitude =
        cents < 0 ? 0 - static_cast<std::uint64_t>(cents) : static_cast<std::uint64_t>(cents);
    const QString pesos = QString::number(magnitude / 100);
    QString grouped;
    grouped.reserve(pesos.size() + pesos.size() / 3 + 3);
    for (qsizetype i = 0; i < pesos.size(); ++i) {
        if (i > 0 && (pesos.size() - i) % 3 == 0)
            grouped += QLatin1Char(',');
        grouped += pesos.at(i);
    }
    return grouped + QLatin1Char('.') + QStringLiteral("%1").arg(magnitude % 100, 2, 10, QLatin1Char('0'));
}

QString sign(qint64 cents)
{
    return cents < 0 ? QStringLiteral("-") : QString();
}

// The power of ten of the first significant digit of mantissa × 10^exponent; none for zero.
std::optional<long long> decimalOrder(QStringView mantissa, long long exponent)
{
    const qsizetype point = mantissa.indexOf(QLatin1Char('.'));
    const qsizetype integerDigits = point < 0 ? mantissa.size() : point;
    for (qsizetype i = 0; i < mantissa.size(); ++i) {
        if (mantissa[i] < QLatin1Char('1') || mantissa[i] > QLatin1Char('9'))
            continue;
        const long long position = i < integerDigits ? integerDigits - i - 1 : integerDigits - i;
        return position + exponent;
    }
    return std::nullopt;
}

// What std::from_chars reports as out of range is either too large (no amount) or so small that
// it rounds to zero centavos.
std::optional<double> outOfRangeValue(QStringView number)
{
    QStringView digits = number;
    if (!digits.isEmpty() && (digits.front() == QLatin1Char('-') || digits.front() == QLatin1Char('+')))
        digits = digits.mid(1);
    const qsizetype e = digits.indexOf(QLatin1Char('e'), 0, Qt::CaseInsensitive);
    const QStringView mantissa = e < 0 ? digits : digits.left(e);
    // Any exponent this far out puts the value out of range or below a centavo whatever the
    // mantissa, and a bound keeps the order's arithmetic from overflowing.
    constexpr long long kExponentBound = 1'000'000'000;
    long long exponent = 0;
    if (e >= 0) {
        bool ok = false;
        const QStringView written = digits.mid(e + 1);
        exponent = written.toLongLong(&ok);
        if (!ok)  // beyond even a 64-bit exponent
            exponent = written.startsWith(QLatin1Char('-')) ? -kExponentBound : kExponentBound;
        exponent = std::clamp(exponent, -kExponentBound, kExponentBound);
    }
    const auto order = decimalOrder(mantissa, exponent);
    if (!order || *order < 0)
        return 0.0;
    return std::nullopt;
}

}  // namespace

QString Money::format(qint64 cents)
{
    return sign(cents) + kPesoSign + groupedMagnitude(cents);
}

qsizetype Money::formattedLength(qint64 cents)
{
    const std::uint64_t magnitude =
        cents < 0 ? 0 - static_cast<std::uint64_t>(cents) : static_cast<std::uint64_t>(cents);
    qsizetype digits = 1;
    for (std::uint64_t pesos = magnitude / 100; pesos >= 10; pesos /= 10)
        ++digits;
    // The minus, the peso sign, the digits with a comma between groups of three, and ".cc".
    return (cents < 0 ? 1 : 0) + 1 + digits + (digits - 1) / 3 + 3;
}

QString Money::plain(qint64 cents)
{
    return sign(cents) + groupedMagnitude(cents);
}

std::optional<qint64> Money::parse(QStringView text)
{
    QString cleaned = text.toString();
    cleaned.remove(QLatin1Char(','));
    cleaned.remove(kPesoSign);
    cleaned = cleaned.trimmed();
    if (cleaned.isEmpty())
        return std::nullopt;

    // Only a plain decimal number: no "NaN", no "Infinity", no hexadecimal, no inner blanks.
    static const QRegularExpression kNumber(QStringLiteral("^[+-]?([0-9]+\\.?[0-9]*|\\.[0-9]+)([eE][+-]?[0-9]+)?$"));
    if (!kNumber.match(cleaned).hasMatch())
        return std::nullopt;

    // from_chars reads the C form whatever the process locale, but takes no leading plus.
    const QByteArray latin = cleaned.toLatin1();
    const char* begin = latin.constData() + (latin.startsWith('+') ? 1 : 0);
    const char* end = latin.constData() + latin.size();
    double value = 0;
    const auto [rest, error] = std::from_chars(begin, end, value);
    if (error == std::errc::result_out_of_range) {
        const auto small = outOfRangeValue(cleaned);
        if (!small)
            return std::nullopt;
        value = *small;
    } else if (error != std::errc() || rest != end) {
        return std::nullopt;
    }

    const double centavos = std::round(value * 100.0);  // halves away from zero
    // 2^63 is exactly representable; everything below it in magnitude fits in a qint64.
    constexpr double kLimit = 9223372036854775808.0;
    if (!std::isfinite(centavos) || centavos >= kLimit || centavos < -kLimit)
        return std::nullopt;
    return static_cast<qint64>(centavos);
}

}  // namespace virav
