/*
 * Paints a turning 270-degree arc: a 16 ms timer steps the angle by 8 degrees and repaints, but
 * only while the widget is shown.
 */
#include "features/common/busy_spinner.h"

#include <QPainter>

namespace virav {

BusySpinner::BusySpinner(const QColor& color, int diameter, QWidget* parent)
    : QWidget(parent),
      color_(color),
      diameter_(diameter)
{
    setFixedSize(diameter, diameter);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    timer_.setInterval(16);
    connect(&timer_, &QTimer::timeout, this, [this] {
        angle_ = (angle_ + 8) % 360;
        update();
    });
}

void BusySpinner::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The pen grows with the diameter but is never under 2: a diameter of 18 gives 2, and one of
    // 27 gives 3.
    const qreal stroke = std::max(2.0, diameter_ / 9.0);
    QPen pen(color_, stroke, Qt::SolidLine, Qt::RoundCap);
    painter.setPen(pen);
    const QRectF ring = QRectF(rect()).adjusted(stroke / 2, stroke / 2, -stroke / 2, -stroke / 2);
    // QPainter arc angles are in sixteenths of a degree; negating the start turns the arc
    // clockwise as angle_ grows.
    painter.drawArc(ring, -angle_ * 16, 270 * 16);
}

// The timer runs only while someone can see the spinner.
void BusySpinner::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    timer_.start();
}

void BusySpinner::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    timer_.stop();
}

}  // namespace virav
