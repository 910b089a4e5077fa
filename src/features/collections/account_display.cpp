/*
 * Turns account values into display texts and colours for the collections screens. Dates are shown
 * in local time with English month names, and a missing date gives kMissingValue. Bucket and
 * status codes map to theme colours by exact string match, with a fallback colour for any code not
 * listed.
 */
#include "features/collections/account_display.h"

#include <QLocale>

namespace virav {
namespace {

// Fixed English month names, whatever the system's language: the texts are the system's own.
QString localDate(const std::optional<QDateTime>& when, const QString& format)
{
    if (!when)
        return kMissingValue;
    // The time is converted to local time before its date is taken, so the day shown is the local
    // calendar day, which can differ from the UTC day.
    return QLocale(QLocale::English).toString(when->toLocalTime().date(), format);
}

}  // namespace

QString shortDate(const std::optional<QDateTime>& when)
{
    return localDate(when, QStringLiteral("MMM d, yyyy"));
}

QString shortDateTime(const std::optional<QDateTime>& when)
{
    if (!when)
        return kMissingValue;
    // "h" is the hour without a leading zero, read as a 12-hour clock alongside "AP", which adds
    // AM or PM.
    return QLocale(QLocale::English).toString(when->toLocalTime(), QStringLiteral("MMM d, yyyy \u00B7 h:mm AP"));
}

QString monthDay(const std::optional<QDateTime>& when)
{
    return localDate(when, QStringLiteral("MMM d"));
}

quint32 dpdColor(QStringView bucket, const AppTheme& theme)
{
    if (bucket == u"current")
        return theme.success;
    if (bucket == u"30")
        return theme.secondary;
    if (bucket == u"60")
        return theme.warning;
    if (bucket == u"90")
        return theme.deepOrange;
    if (bucket == u"120" || bucket == u"150")
        return theme.darkRed;
    // Any other bucket, an empty one included, gets the danger colour.
    return theme.danger;
}

quint32 statusColor(QStringView status, const AppTheme& theme)
{
    if (status == u"paid")
        return theme.success;
    if (status == u"ptp")
        return theme.secondary;
    if (status == u"in_progress")
        return theme.primary;
    if (status == u"endorsed")
        return theme.deepPurple;
    if (status == u"lost")
        return theme.danger;
    return theme.hintInk;
}

FollowUpLook followUpLook(const std::optional<QDateTime>& followUp, const QDate& today, const AppTheme& theme)
{
    if (!followUp)
        return {kMissingValue, theme.hintInk, false};
    const QDate day = followUp->toLocalTime().date();
    const QString text = monthDay(followUp);
    // Days are compared as local calendar dates, so a follow-up from earlier today that has
    // already passed counts as today, not as overdue.
    if (day < today)
        return {text, theme.danger, true};
    if (day == today)
        return {text, theme.secondary, true};
    return {text, theme.ink, false};
}

}  // namespace virav
