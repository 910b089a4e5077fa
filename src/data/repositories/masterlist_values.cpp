#include "data/repositories/masterlist_values.h"

#include "core/collections/text_trim.h"
#include "data/xlsx_reader/number_text.h"

#include <cmath>
#include <limits>

namespace virav {
namespace {

// Plain decimal texts ("1234.505", "-15", ".5") are rounded on their digits, so an amount that a
// double cannot hold exactly (0.285) still takes its half away from zero. None for other forms.
std::optional<qint64> exactCents(QStringView text)
{
    qsizetype i = 0;
    const bool negative = !text.isEmpty() && text[0] == QLatin1Char('-');
    if (!text.isEmpty() && (text[0] == QLatin1Char('-') || text[0] == QLatin1Char('+')))
        ++i;
    qint64 whole = 0;
    int fractionDigits = 0;
    qint64 fraction = 0;  // the first two decimals
    bool roundUp = false;
    bool seenPoint = false;
    bool seenDigit = false;
    for (; i < text.size(); ++i) {
        const QChar ch = text[i];
        if (ch == QLatin1Char('.') && !seenPoint) {
            seenPoint = true;
            continue;
        }
        if (ch < QLatin1Char('0') || ch > QLatin1Char('9'))
            return std::nullopt;
        seenDigit = true;
        const int digit = ch.unicode() - '0';
        if (!seenPoint) {
            if (whole > (std::numeric_limits<qint64>::max() / 100 - 9) / 10)
                return std::nullopt;
            whole = whole * 10 + digit;
        } else if (fractionDigits < 2) {
            fraction = fraction * 10 + digit;
            ++fractionDigits;
        } else if (fractionDigits == 2) {
            roundUp = digit >= 5;
            ++fractionDigits;
        }
    }
    if (!seenDigit)
        return std::nullopt;
    while (fractionDigits < 2) {
        fraction *= 10;
        ++fractionDigits;
    }
    const qint64 cents = whole * 100 + fraction + (roundUp ? 1 : 0);
    return negative ? -cents : cents;
}

}  // namespace

qint64 MasterlistValues::money(const std::optional<QString>& text)
{
    if (!text)
        return 0;
    // Most cells of a list are plain decimals: those are read as they are, without a cleaned copy.
    if (!text->contains(QLatin1Char(',')) && !text->contains(QChar(0x20B1)) &&
        trimmedView(*text).size() == text->size()) {
        if (const auto cents = exactCents(*text))
            return *cents;
    }
    QString cleaned = *text;
    cleaned.remove(QLatin1Char(',')).remove(QChar(0x20B1));
    const QString number = trimText(cleaned);
    if (const auto cents = exactCents(number))
        return *cents;
    const auto value = NumberText::decimalNumber(number);
    if (!value)
        return 0;
    const double cents = std::round(*value * 100.0);  // std::round takes halves away from zero
    constexpr double kLimit = 9.2e18;                 // inside the 64-bit range with room to spare
    if (!std::isfinite(cents) || std::fabs(cents) > kLimit)
        return 0;
    return static_cast<qint64>(cents);
}

qint64 MasterlistValues::wholeNumberOrZero(const std::optional<QString>& text)
{
    if (!text)
        return 0;
    return NumberText::wholeNumber(QStringView(*text)).value_or(0);
}

}  // namespace virav
