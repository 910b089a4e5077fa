/*
 * Turns optional timestamps into fixed English text in local time, and turns a missing value into
 * kMissingValue. shortDate and monthDay share localDate and differ only in format.
 * shortDateSamples writes every month in shortDate's format so a column can be sized for its
 * widest date.
 */
#include "features/common/date_texts.h"

#include <QLocale>

namespace virav {
namespace {

// A single format serves shortDate and the samples, so the samples measure exactly what is shown.
const QString kShortDateFormat = QStringLiteral("MMM d, yyyy");

// Fixed English month names, whatever the system's language: the texts are the system's own.
QString localDate(const std::optional<QDateTime>& when, const QString& format)
{
    if (!when)
        return kMissingValue;
    // Converted to local time before the day is taken, so a UTC timestamp late in the day can show
    // as the next or previous day.
    return QLocale(QLocale::English).toString(when->toLocalTime().date(), format);
}

}  // namespace

QString shortDate(const std::optional<QDateTime>& when)
{
    return localDate(when, kShortDateFormat);
}

QString shortDateTime(const std::optional<QDateTime>& when)
{
    if (!when)
        return kMissingValue;
    // AP writes "AM" or "PM" in English, for example "Mar 1, 2026 · 3:05 PM".
    return QLocale(QLocale::English).toString(when->toLocalTime(), QStringLiteral("MMM d, yyyy \u00B7 h:mm AP"));
}

QString monthDay(const std::optional<QDateTime>& when)
{
    return localDate(when, QStringLiteral("MMM d"));
}

QStringList shortDateSamples()
{
    QStringList samples;
    for (int month = 1; month <= 12; ++month)
        samples << QLocale(QLocale::English).toString(QDate(2028, month, 28), kShortDateFormat);
    return samples;
}

}  // namespace virav
