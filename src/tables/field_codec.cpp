/*
 * Converts between typed field values and the SQLite value variant. Reads follow the column's kind
 * but take nearby forms: text from numbers, an integer from a real by truncation or from plain
 * decimal text, a real from an integer or parsable text; anything else throws ValueReadError
 * naming the value and the column. An invalid date-time write throws ValueWriteError, and
 * fieldText gives the fixed text forms of records.
 */
#include "tables/field_codec.h"

#include "tables/database_error.h"

#include <cmath>
#include <limits>

namespace virav {
namespace {

QString describe(const SqlValue& value)
{
    // Text is quoted in the message so a text "12" and the integer 12 read differently.
    if (const auto* text = std::get_if<QString>(&value))
        return QLatin1Char('"') + *text + QLatin1Char('"');
    if (const auto* integer = std::get_if<qint64>(&value))
        return QString::number(*integer);
    if (const auto* real = std::get_if<double>(&value))
        return fieldText(*real);
    return QStringLiteral("NULL");
}

[[noreturn]] void failRead(const SqlValue& value, const ColumnDef& column, const char* kind)
{
    throw ValueReadError(QStringLiteral("Cannot read %1 as %2 for column %3.")
                             .arg(describe(value), QLatin1String(kind), column.sqlName));
}

// A decimal integer: an optional sign and digits, nothing else.
std::optional<qint64> parseInteger(const QString& text)
{
    int start = (text.startsWith(QLatin1Char('-')) || text.startsWith(QLatin1Char('+'))) ? 1 : 0;
    // A lone sign gives start 1 and size 1 and is refused; spaces, a point or an exponent fail the
    // digit loop. toLongLong still checks range, so twenty digits pass the loop yet give nullopt.
    if (text.size() <= start)
        return std::nullopt;
    for (int i = start; i < text.size(); ++i) {
        if (text[i] < QLatin1Char('0') || text[i] > QLatin1Char('9'))
            return std::nullopt;
    }
    bool ok = false;
    const qint64 parsed = text.toLongLong(&ok, 10);
    return ok ? std::optional<qint64>(parsed) : std::nullopt;
}

[[noreturn]] void failWrite(const QString& where)
{
    throw ValueWriteError(QStringLiteral("Cannot store an invalid date%1.").arg(where));
}

}  // namespace

SqlValue toSqlValue(const QDateTime& value)
{
    if (!value.isValid())
        failWrite(QString());
    return qint64(value.toSecsSinceEpoch());
}

SqlValue toSqlValue(const QDateTime& value, const ColumnDef& column)
{
    if (!value.isValid())
        failWrite(QStringLiteral(" in column %1").arg(column.sqlName));
    return qint64(value.toSecsSinceEpoch());
}

QString readText(const SqlValue& value, const ColumnDef& column)
{
    if (const auto* text = std::get_if<QString>(&value))
        return *text;
    if (const auto* integer = std::get_if<qint64>(&value))
        return QString::number(*integer);
    if (const auto* real = std::get_if<double>(&value))
        return fieldText(*real);
    failRead(value, column, "a text");
}

qint64 readInteger(const SqlValue& value, const ColumnDef& column)
{
    if (const auto* integer = std::get_if<qint64>(&value))
        return *integer;
    if (const auto* real = std::get_if<double>(&value)) {
        // Truncate toward zero; a double outside the 64-bit range has no integer to give.
        constexpr double limit = 9223372036854775808.0;  // 2^63
        // So 3.9 reads as 3 and -3.9 as -3; NaN, infinities and magnitudes of 2^63 or more fail.
        if (std::isfinite(*real) && *real > -limit - 1.0 && *real < limit)
            return static_cast<qint64>(std::trunc(*real));
        failRead(value, column, "an integer");
    }
    if (const auto* text = std::get_if<QString>(&value)) {
        if (const auto parsed = parseInteger(*text))
            return *parsed;
    }
    failRead(value, column, "an integer");
}

bool readBoolean(const SqlValue& value, const ColumnDef& column)
{
    // Any non-zero integer is true, so 2 or the text "-1" read as true; a text "true" fails, being
    // no integer.
    return readInteger(value, column) != 0;
}

QDateTime readDateTime(const SqlValue& value, const ColumnDef& column)
{
    // The stored whole seconds become a local-time date-time.
    return QDateTime::fromSecsSinceEpoch(readInteger(value, column));
}

double readReal(const SqlValue& value, const ColumnDef& column)
{
    if (const auto* real = std::get_if<double>(&value))
        return *real;
    if (const auto* integer = std::get_if<qint64>(&value))
        return static_cast<double>(*integer);
    if (const auto* text = std::get_if<QString>(&value)) {
        bool ok = false;
        const double parsed = text->toDouble(&ok);
        if (ok)
            return parsed;
    }
    failRead(value, column, "a real number");
}

QString fieldText(double value)
{
    if (std::isnan(value))
        return QStringLiteral("NaN");
    if (std::isinf(value))
        return value > 0 ? QStringLiteral("Infinity") : QStringLiteral("-Infinity");
    const double magnitude = std::fabs(value);
    // Magnitudes below 1e-6 or from 1e21 up switch to exponent form; zero stays in fixed form.
    if (magnitude != 0.0 && (magnitude < 1e-6 || magnitude >= 1e21))
        return QString::number(value, 'e', QLocale::FloatingPointShortest);
    QString text = QString::number(value, 'f', QLocale::FloatingPointShortest);
    // Whole values keep a ".0" so they read as reals: 2.0 gives "2.0", zero gives "0.0".
    if (!text.contains(QLatin1Char('.')))
        text += QStringLiteral(".0");
    return text;
}

QString fieldText(const QDateTime& value)
{
    // UTC values stay UTC and end in Z; any other spec is shown in local time with no zone mark.
    if (value.timeSpec() == Qt::UTC)
        return value.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz")) + QLatin1Char('Z');
    return value.toLocalTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz"));
}

}  // namespace virav
