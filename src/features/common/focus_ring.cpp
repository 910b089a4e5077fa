/*
 * Paints the focus ring as an antialiased rounded outline in the light theme's focus colour,
 * restoring the painter's state afterwards.
 */
#include "features/common/focus_ring.h"

#include "core/theme/app_theme.h"

#include <QPainter>
#include <QPen>

namespace virav {

void paintFocusRing(QPainter& painter, const QRectF& area, qreal radius)
{
    const qreal width = AppTheme::kFocusRingWidth;
    // A stroke straddles its path, so an inset of half the pen width keeps it inside `area`: a
    // width of 2 would inset each side by 1.
    const QRectF ring = area.adjusted(width / 2, width / 2, -width / 2, -width / 2);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(QColor::fromRgba(AppTheme::light().focusRing()), width));
    painter.drawRoundedRect(ring, radius, radius);
    painter.restore();
}

}  // namespace virav
