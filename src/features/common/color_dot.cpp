/*
 * Paints a borderless, antialiased circle in an ARGB colour, held at its diameter by fixed size
 * hints.
 */
#include "features/common/color_dot.h"

#include <QPainter>

namespace virav {

ColorDot::ColorDot(quint32 color, int diameter, QWidget* parent) : QWidget(parent), color_(color), diameter_(diameter)
{
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void ColorDot::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor::fromRgba(color_));
    // A 10×14 widget gets a 10-pixel circle centred 2 pixels down.
    const int side = std::min(width(), height());
    painter.drawEllipse(QRectF((width() - side) / 2.0, (height() - side) / 2.0, side, side));
}

}  // namespace virav
