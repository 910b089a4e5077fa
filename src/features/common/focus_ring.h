#pragma once

#include <QRectF>

class QPainter;

namespace virav {

// The theme's keyboard-focus outline around `area`, for widgets that paint themselves; drawn
// inside the area so it needs no room of its own.
void paintFocusRing(QPainter& painter, const QRectF& area, qreal radius);

}  // namespace virav
