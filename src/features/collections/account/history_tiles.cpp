/*
 * Builds display Tile values for an account's history: activities, field visits in full and
 * compact forms, skiptrace logs and message entries, each coloured and styled from the light
 * theme. Shared helpers join non-empty parts with a middle dot, test optional text for content and
 * write the "by" line. isPromise and isOpenPromise decide which activities get promise lines, the
 * kept or broken verdict and a footer. Every function here is free and keeps no state between
 * calls.
 */
#include "features/collections/account/history_tiles.h"

#include "core/collections/activity_type.h"
#include "core/collections/disposition.h"
#include "core/collections/field_disposition.h"
#include "core/collections/visit_status.h"
#include "core/money/money.h"
#include "features/collections/account/account_display.h"

namespace virav {
namespace {

// Middle dot with a space on each side, used between joined parts.
const QString kSeparator = QStringLiteral(" \u00B7 ");

// Both a missing value and an empty string count as not given.
bool given(const std::optional<QString>& text)
{
    return text && !text->isEmpty();
}

// Empty parts are dropped before joining: {"A", "", "C"} gives "A · C", and all-empty parts give
// an empty string.
QString joined(const QStringList& parts)
{
    QStringList present;
    for (const QString& part : parts) {
        if (!part.isEmpty())
            present << part;
    }
    return present.join(kSeparator);
}

// Body text size with the weight of the small bold style.
AppTheme::TextStyle bold(const AppTheme& theme)
{
    return {theme.body.size, theme.smallBold.weight};
}

// An activity without an agent name reads "by system".
QString byLine(const std::optional<QString>& agentName)
{
    return QStringLiteral("by ") + agentName.value_or(QStringLiteral("system"));
}

}  // namespace

bool isPromise(const CollectionActivity& activity)
{
    // An activity is a promise when it is typed PTP or carries a promised amount under any type.
    return activity.type == ActivityType::kPtp || activity.ptpAmountCents.has_value();
}

bool isOpenPromise(const CollectionActivity& activity)
{
    // A promise stays open until ptpKept holds a value, either kept or broken.
    return isPromise(activity) && !activity.ptpKept.has_value();
}

LineIcon activityIcon(const QString& type)
{
    if (type == ActivityType::kCall)
        return LineIcon::Phone;
    if (type == ActivityType::kSms)
        return LineIcon::Sms;
    if (type == ActivityType::kField)
        return LineIcon::LocationPin;
    if (type == ActivityType::kEmail)
        return LineIcon::Email;
    if (type == ActivityType::kPtp)
        return LineIcon::Handshake;
    if (type == ActivityType::kPayment)
        return LineIcon::Payments;
    if (type == ActivityType::kAssign)
        return LineIcon::PersonAdd;
    if (type == ActivityType::kStatus)
        return LineIcon::Flag;
    // Any type not matched above gets the note icon.
    return LineIcon::Note;
}

Tile activityTile(const CollectionActivity& activity, int footerHeight)
{
    const AppTheme theme = AppTheme::light();
    Tile tile;
    tile.icon = activityIcon(activity.type);
    tile.iconColor = theme.primary;
    tile.title = ActivityType::label(activity.type);
    tile.titleColor = theme.ink;
    tile.titleStyle = bold(theme);
    if (activity.disposition) {
        tile.tag = Disposition::label(*activity.disposition);
        tile.tagColor = theme.primary;
    }
    tile.trailing = shortDateTime(activity.occurredAt);
    tile.trailingColor = theme.hintInk;
    const bool promise = isPromise(activity);
    // A PTP activity without an amount gets no "Promised" line; with amount and date it reads
    // "Promised <amount> by <date>".
    if (promise && activity.ptpAmountCents) {
        QString promised = QStringLiteral("Promised ") + Money::format(*activity.ptpAmountCents);
        if (activity.ptpDate)
            promised += QStringLiteral(" by ") + shortDate(activity.ptpDate);
        tile.lines.push_back({promised, theme.secondary, theme.captionBold});
    }
    if (given(activity.remarks))
        tile.lines.push_back({*activity.remarks, theme.ink, theme.label});
    if (activity.followUpDate) {
        tile.lines.push_back(
            {QStringLiteral("Next follow-up: ") + shortDate(activity.followUpDate), theme.warning, theme.caption});
    }
    // The agent line is always added, after any promise, remarks and follow-up lines.
    tile.lines.push_back({byLine(activity.agentName), theme.hintInk, theme.small});
    // The verdict line appears only for promises whose outcome has been recorded.
    if (promise && activity.ptpKept) {
        if (*activity.ptpKept)
            tile.lines.push_back({QStringLiteral("\u2713 PTP kept"), theme.success, theme.smallBold});
        else
            tile.lines.push_back({QStringLiteral("\u2717 PTP broken"), theme.danger, theme.smallBold});
    }
    // The footer height is set only for open promises; other tiles keep the Tile default.
    if (isOpenPromise(activity))
        tile.footerHeight = footerHeight;
    return tile;
}

Tile visitTile(const FieldVisit& visit)
{
    const AppTheme theme = AppTheme::light();
    const bool completed = visit.status == VisitStatus::kCompleted;
    Tile tile;
    tile.icon = completed ? LineIcon::CheckCircle : LineIcon::TimeCard;
    tile.iconColor = completed ? theme.success : theme.warning;
    // Without a disposition the raw status string becomes the title.
    tile.title = visit.disposition ? FieldDisposition::label(*visit.disposition) : visit.status;
    tile.titleColor = theme.ink;
    tile.titleStyle = bold(theme);
    if (visit.signedPtp) {
        tile.badge = LineIcon::SignedDocument;
        tile.badgeColor = theme.secondary;
    }
    // The visit date is preferred over the scheduled date; with neither the tile has no trailing
    // text.
    const std::optional<QDateTime> when = visit.visitedAt ? visit.visitedAt : visit.scheduledDate;
    if (when)
        tile.trailing = shortDate(when);
    tile.trailingColor = theme.hintInk;
    if (given(visit.area))
        tile.lines.push_back({*visit.area, theme.captionInk, theme.label});
    if (given(visit.result))
        tile.lines.push_back({*visit.result, theme.ink, theme.label});
    return tile;
}

Tile compactVisitTile(const FieldVisit& visit)
{
    const AppTheme theme = AppTheme::light();
    const bool completed = visit.status == VisitStatus::kCompleted;
    Tile tile;
    tile.icon = completed ? LineIcon::CheckCircle : LineIcon::Calendar;
    tile.iconColor = completed ? theme.success : theme.warning;
    // Any visit without a disposition is titled "Scheduled", whatever its status.
    tile.title = visit.disposition ? FieldDisposition::label(*visit.disposition) : QStringLiteral("Scheduled");
    tile.titleColor = theme.ink;
    tile.titleStyle = theme.body;
    // Area, scheduled date and result, each left out when missing, e.g. "A · <date>" when there is
    // no result.
    const QString subtitle =
        joined({visit.area.value_or(QString()), visit.scheduledDate ? shortDate(visit.scheduledDate) : QString(),
                visit.result.value_or(QString())});
    if (!subtitle.isEmpty())
        tile.lines.push_back({subtitle, theme.hintInk, theme.caption});
    return tile;
}

Tile skiptraceTile(const SkiptraceLog& log)
{
    const AppTheme theme = AppTheme::light();
    Tile tile;
    tile.icon = LineIcon::TravelExplore;
    tile.iconColor = theme.primary;
    // The title is the found contact and address joined; with neither it is empty.
    tile.title = joined({log.foundContact.value_or(QString()), log.foundAddress.value_or(QString())});
    tile.titleColor = theme.ink;
    tile.titleStyle = theme.body;
    // The "via" part appears only for a non-empty source, while the created date is always passed
    // to shortDate.
    const QString via = given(log.source) ? QStringLiteral("via ") + *log.source : QString();
    tile.lines.push_back({joined({via, shortDate(log.createdAt)}), theme.hintInk, theme.caption});
    return tile;
}

Tile messageTile(const CollectionActivity& activity)
{
    const AppTheme theme = AppTheme::light();
    Tile tile;
    tile.icon = LineIcon::Check;
    tile.iconColor = theme.success;
    tile.iconSize = 16;
    tile.title = shortDateTime(activity.occurredAt);
    tile.titleColor = theme.hintInk;
    tile.titleStyle = theme.small;
    tile.trailing = byLine(activity.agentName);
    tile.trailingColor = theme.hintInk;
    // Any present remarks add a line, including an empty string, unlike the given() checks above.
    if (activity.remarks)
        tile.lines.push_back({*activity.remarks, theme.ink, theme.label});
    return tile;
}

}  // namespace virav
