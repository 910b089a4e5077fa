/*
 * Turns an account's DPD bucket, status and next follow-up into the colour, text and weight the
 * collections screens draw them with. Buckets and statuses match fixed keys exactly, and anything
 * unmatched falls to one catch-all colour.
 */
#include "features/collections/account/account_display.h"

namespace virav {

quint32 dpdColor(QStringView bucket, const AppTheme& theme)
{
    // The match is exact and case-sensitive, so "Current" or " 30" falls through to the danger
    // colour at the end.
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
    // Only the local calendar day counts: a follow-up earlier today, its hour already past, is
    // still today (gold), not overdue.
    const QDate day = followUp->toLocalTime().date();
    const QString text = monthDay(followUp);
    if (day < today)
        return {text, theme.danger, true};
    if (day == today)
        return {text, theme.secondary, true};
    return {text, theme.ink, false};
}

}  // namespace virav
