/*
 * Builds the list tile for a field visit: the status picks both the icon and one colour, which the
 * icon and the status line share. The tile's subtitle comes from subtitle(), which gathers the
 * visit's optional text parts, and of() adds that line only when the result is not empty.
 */
#include "features/reports/visit_tile.h"

#include "core/collections/field_disposition.h"
#include "core/collections/visit_status.h"
#include "features/common/date_texts.h"

#include <QCoreApplication>

namespace virav {

QString VisitTile::subtitle(const FieldVisit& visit)
{
    QStringList parts;
    // A part counts only when present and not empty, so a missing part leaves no stray separator:
    // area "North", no disposition and result "" give just "North".
    const auto add = [&parts](const std::optional<QString>& part) {
        if (part && !part->isEmpty())
            parts << *part;
    };
    add(visit.area);
    add(visit.disposition ? std::optional(FieldDisposition::label(*visit.disposition)) : std::nullopt);
    add(visit.result);
    return parts.join(QStringLiteral(" \u00B7 "));
}

Tile VisitTile::of(const VisitEntry& entry)
{
    const AppTheme& theme = AppTheme::light();
    const FieldVisit& visit = entry.visit;
    Tile tile;
    // The warning colour and the calendar icon are kept for every status other than completed or
    // cancelled.
    quint32 statusColour = theme.warning;
    tile.icon = LineIcon::Calendar;
    if (visit.status == VisitStatus::kCompleted) {
        tile.icon = LineIcon::CheckCircle;
        statusColour = theme.success;
    } else if (visit.status == VisitStatus::kCancelled) {
        tile.icon = LineIcon::EventBusy;
        statusColour = theme.hintInk;
    }
    tile.iconColor = statusColour;
    tile.iconSize = 24;
    tile.title = entry.customerName;
    tile.titleColor = theme.ink;
    tile.titleStyle = theme.bodyStrong;
    // The status line is always first on the right; the date and the signed promise follow only
    // when the visit has them.
    tile.trailingLines.push_back({VisitStatus::label(visit.status), statusColour, theme.captionBold});
    if (visit.scheduledDate)
        tile.trailingLines.push_back({shortDate(visit.scheduledDate), theme.hintInk, theme.small});
    if (visit.signedPtp)
        tile.trailingLines.push_back(
            {QCoreApplication::translate("FieldVisitsScreen", "Signed PTP"), theme.primary, theme.smallBold});
    const QString where = subtitle(visit);
    if (!where.isEmpty())
        tile.lines.push_back({where, theme.captionInk, theme.caption});
    return tile;
}

}  // namespace virav
