/*
 * Draws the application's outlined pictograms with QPainter on a 24-unit grid and packages them as
 * QIcons. paintLineIcon fits the grid into a caller's box by moving the origin to a centred square
 * and scaling by side/24, sets one round-capped 1.8-unit pen with no brush, and hands off to draw.
 * draw's switch builds each icon from small helpers (rects, lines, polylines, circles, dots, arcs,
 * arrow heads, a padlock) in grid coordinates. lineIcon renders that into transparent pixmaps at
 * device pixel ratios 1 and 2, reused through QPixmapCache, and joins both into one QIcon. Helpers
 * that change pen, brush or transform save and restore the painter, so every later stroke keeps
 * the shared pen.
 */
#include "features/common/line_icons.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QPixmapCache>

#include <algorithm>

namespace virav {
namespace {

// Radius is in grid units and applies to both axes. With paintLineIcon's empty brush, only the
// outline is stroked.
void roundedRect(QPainter& p, qreal x, qreal y, qreal w, qreal h, qreal r = 2)
{
    p.drawRoundedRect(QRectF(x, y, w, h), r, r);
}

void line(QPainter& p, qreal x1, qreal y1, qreal x2, qreal y2)
{
    p.drawLine(QPointF(x1, y1), QPointF(x2, y2));
}

// Draws an open chain in the order given. Shapes meant to look closed repeat their first point at
// the end, as Email's outline does with {3, 10}.
void polyline(QPainter& p, std::initializer_list<QPointF> points)
{
    p.drawPolyline(points.begin(), int(points.size()));
}

void circle(QPainter& p, qreal cx, qreal cy, qreal r)
{
    p.drawEllipse(QPointF(cx, cy), r, r);
}

// A filled disc in the pen's colour with no outline, so r is its whole radius. The save/restore
// matters: without it every stroke drawn after a dot would use Qt::NoPen and vanish.
void dot(QPainter& p, qreal cx, qreal cy, qreal r)
{
    p.save();
    p.setBrush(p.pen().color());
    p.setPen(Qt::NoPen);
    circle(p, cx, cy, r);
    p.restore();
}

// Upper half of the ellipse in rect, left to right: shoulders, canopies.
void upperArc(QPainter& p, const QRectF& rect)
{
    // drawArc angles are in sixteenths of a degree, with 0 at three o'clock and positive sweeps
    // counter-clockwise. 0 to 180*16 therefore runs over the top from right to left.
    p.drawArc(rect, 0, 180 * 16);
}

// The shaft runs from the tip back toward `from`, and the two 4-unit barbs leave the tip at 40°
// either side of it, so the head opens back along the line. For tip (7.5, 4) and from (7.5, 20)
// the barbs slant down-left and down-right, giving an upward arrow.
void arrowHead(QPainter& p, QPointF tip, QPointF from)
{
    const QLineF shaft(tip, from);
    QLineF left = QLineF::fromPolar(4.0, shaft.angle() + 40).translated(tip);
    QLineF right = QLineF::fromPolar(4.0, shaft.angle() - 40).translated(tip);
    polyline(p, {left.p2(), tip, right.p2()});
}

// A padlock: its body, keyhole and shackle, the shackle raised by `lift` with its right leg ending
// at `rightEnd` (10.5 closes it into the body).
void padlock(QPainter& p, qreal lift, qreal rightEnd)
{
    // The body spans y 10.5 to 21, so the shackle's legs start on its top edge.
    roundedRect(p, 5, 10.5, 14, 10.5);
    QPainterPath shackle;
    shackle.moveTo(8, 10.5);
    shackle.lineTo(8, 7 - lift);
    // The arc's rect is 8 wide, so it joins the left leg at x 8 to the right leg at x 16. It
    // starts at 180° and sweeps -180°, clockwise over the top. With lift 1 the rect spans y 2 to
    // 10 and the shackle's crown sits at y 2.
    shackle.arcTo(QRectF(8, 3 - lift, 8, 8), 180, -180);
    // With rightEnd 10.5 the right leg meets the body. With 7.5 it stops 3 units above it, which
    // reads as open.
    shackle.lineTo(16, rightEnd);
    p.drawPath(shackle);
    // y 15.75 is halfway down the body, (10.5 + 21) / 2.
    dot(p, 12, 15.75, 1.3);
}

// Coordinates are grid units in 0..24; the caller has already set the scale. Each case returns, so
// no icon falls through into another. Paired icons (Eye and EyeOff, Phone and AddCall, Undo and
// Redo, the Align and Indent sets) draw shared strokes once, then branch on icon for what differs.
void draw(QPainter& p, LineIcon icon)
{
    switch (icon) {
    case LineIcon::Dashboard:
        roundedRect(p, 3, 3, 8, 10, 1.5);
        roundedRect(p, 13, 3, 8, 6, 1.5);
        roundedRect(p, 13, 11, 8, 10, 1.5);
        roundedRect(p, 3, 15, 8, 6, 1.5);
        return;
    case LineIcon::Calendar:
        roundedRect(p, 3, 5, 18, 16);
        line(p, 3, 10, 21, 10);
        line(p, 8, 3, 8, 7);
        line(p, 16, 3, 16, 7);
        dot(p, 8, 14.5, 1.1);
        dot(p, 12, 14.5, 1.1);
        dot(p, 16, 14.5, 1.1);
        dot(p, 8, 18, 1.1);
        return;
    case LineIcon::Briefcase:
        roundedRect(p, 3, 7, 18, 13);
        polyline(p, {{9, 7}, {9, 4.5}, {15, 4.5}, {15, 7}});
        line(p, 3, 12.5, 21, 12.5);
        return;
    case LineIcon::Contacts:
        roundedRect(p, 3, 4, 18, 16);
        circle(p, 9, 10, 2.3);
        upperArc(p, QRectF(5, 14.5, 8, 6));
        line(p, 14.5, 9, 18, 9);
        line(p, 14.5, 13, 18, 13);
        return;
    case LineIcon::Article:
        roundedRect(p, 5, 3, 14, 18);
        line(p, 8.5, 8, 15.5, 8);
        line(p, 8.5, 12, 15.5, 12);
        line(p, 8.5, 16, 13, 16);
        return;
    case LineIcon::LocationPin: {
        QPainterPath pin;
        // The outline starts at the pin's tip, curves up to the left side at (5.5, 9.5), and arcs
        // clockwise over the top of a 13-unit circle to (18.5, 9.5). It then curves back down to
        // the tip. The inner ring shares that circle's centre (12, 9.5).
        pin.moveTo(12, 21);
        pin.cubicTo(9, 17.5, 5.5, 13.5, 5.5, 9.5);
        pin.arcTo(QRectF(5.5, 3, 13, 13), 180, -180);
        pin.cubicTo(18.5, 13.5, 15, 17.5, 12, 21);
        p.drawPath(pin);
        circle(p, 12, 9.5, 2.3);
        return;
    }
    case LineIcon::Sms: {
        QPainterPath bubble;
        bubble.addRoundedRect(QRectF(3, 4, 18, 13), 2.5, 2.5);
        p.drawPath(bubble);
        // The tail is an open polyline starting on the bubble's bottom edge, so the bubble's
        // outline still shows across its base.
        polyline(p, {{7, 17}, {7, 20.5}, {11, 17}});
        line(p, 7, 8.5, 17, 8.5);
        line(p, 7, 12.5, 14, 12.5);
        return;
    }
    case LineIcon::Email:
        polyline(p, {{3, 10}, {12, 4}, {21, 10}, {21, 20}, {3, 20}, {3, 10}});
        polyline(p, {{3, 10}, {12, 15.5}, {21, 10}});
        return;
    case LineIcon::Receipt:
        polyline(p,
                 {{6, 21}, {6, 3}, {18, 3}, {18, 21}, {16, 19.5}, {14, 21}, {12, 19.5}, {10, 21}, {8, 19.5}, {6, 21}});
        line(p, 9, 8, 15, 8);
        line(p, 9, 11.5, 15, 11.5);
        line(p, 9, 15, 13, 15);
        return;
    case LineIcon::Insights:
        polyline(p, {{3, 17}, {9, 11}, {13, 15}, {21, 7}});
        circle(p, 9, 11, 1.3);
        circle(p, 13, 15, 1.3);
        line(p, 3, 21, 21, 21);
        return;
    case LineIcon::Payments:
        roundedRect(p, 2, 6, 20, 12);
        circle(p, 12, 12, 3);
        dot(p, 5.5, 9.5, 0.9);
        dot(p, 18.5, 14.5, 0.9);
        return;
    case LineIcon::CashFlow:
        line(p, 7.5, 20, 7.5, 4);
        arrowHead(p, {7.5, 4}, {7.5, 20});
        line(p, 16.5, 4, 16.5, 20);
        arrowHead(p, {16.5, 20}, {16.5, 4});
        return;
    case LineIcon::Media:
        roundedRect(p, 3, 4, 18, 16);
        polyline(p, {{3, 17}, {9, 11}, {13, 15}, {16, 12}, {21, 17}});
        circle(p, 16, 8.5, 1.6);
        return;
    case LineIcon::TimeCard:
        circle(p, 12, 12, 9);
        // Hands from the centre: one up to twelve o'clock, one down-right.
        polyline(p, {{12, 7}, {12, 12}, {15.5, 14.5}});
        return;
    case LineIcon::Leave:
        upperArc(p, QRectF(3, 4, 18, 14));
        line(p, 3, 11, 21, 11);
        line(p, 12, 11, 12, 20.5);
        line(p, 8, 20.5, 16, 20.5);
        return;
    case LineIcon::Users:
        circle(p, 9, 8, 3);
        upperArc(p, QRectF(3, 14, 12, 10));
        circle(p, 17, 9, 2.4);
        // The second person's shoulders cover only 0° to 120° so they stop before reaching the
        // first person.
        p.drawArc(QRectF(14, 14.5, 8, 8), 0, 120 * 16);
        return;
    case LineIcon::Roles: {
        QPainterPath shield;
        shield.moveTo(12, 3);
        shield.lineTo(19.5, 6);
        shield.lineTo(19.5, 11);
        shield.cubicTo(19.5, 15.5, 16.5, 19, 12, 21);
        shield.cubicTo(7.5, 19, 4.5, 15.5, 4.5, 11);
        shield.lineTo(4.5, 6);
        shield.closeSubpath();
        p.drawPath(shield);
        polyline(p, {{8.5, 12}, {11, 14.5}, {15.5, 9.5}});
        return;
    }
    case LineIcon::Sync: {
        const QRectF ring(5, 5, 14, 14);
        // Two 140° arcs on a radius-7 ring leave gaps at 160°–200° and 340°–20°. The first arc
        // ends at 160° and the second at 340°.
        p.drawArc(ring, 20 * 16, 140 * 16);
        p.drawArc(ring, 200 * 16, 140 * 16);
        // fromPolar(7, 160) from the centre lands on the ring at the first arc's end, about (5.4,
        // 9.6) with y pointing down. The arrow heads are drawn there and at the diametrically
        // opposite 340°, offset so each points along its arc.
        const QPointF top = QLineF::fromPolar(7, 160).translated(12, 12).p2();
        const QPointF bottom = QLineF::fromPolar(7, 340).translated(12, 12).p2();
        polyline(p, {top + QPointF(-2.5, -2.5), top, top + QPointF(3, -1)});
        polyline(p, {bottom + QPointF(2.5, 2.5), bottom, bottom + QPointF(-3, 1)});
        return;
    }
    case LineIcon::Menu:
        line(p, 3, 6, 21, 6);
        line(p, 3, 12, 21, 12);
        line(p, 3, 18, 21, 18);
        return;
    case LineIcon::MenuOpen:
        line(p, 3, 6, 15, 6);
        line(p, 3, 12, 12, 12);
        line(p, 3, 18, 15, 18);
        polyline(p, {{21, 8}, {17, 12}, {21, 16}});
        return;
    case LineIcon::Lock:
        // No lift, and the right leg closes into the body.
        padlock(p, 0, 10.5);
        return;
    case LineIcon::LockOpen:
        padlock(p, 1, 7.5);  // the shackle lifted out of the body on its right-hand side
        return;
    case LineIcon::Logout:
        polyline(p, {{10, 3.5}, {5, 3.5}, {5, 20.5}, {10, 20.5}});
        line(p, 10, 12, 20, 12);
        polyline(p, {{16, 8}, {20, 12}, {16, 16}});
        return;
    case LineIcon::Person:
        circle(p, 12, 8, 4);
        upperArc(p, QRectF(4, 14.5, 16, 13));
        return;
    case LineIcon::Eye:
    case LineIcon::EyeOff: {
        QPainterPath eye;
        eye.moveTo(2, 12);
        eye.quadTo(12, 2, 22, 12);
        eye.quadTo(12, 22, 2, 12);
        p.drawPath(eye);
        circle(p, 12, 12, 3);
        // The slash is drawn over the whole eye rather than breaking it.
        if (icon == LineIcon::EyeOff)
            line(p, 4, 4, 20, 20);
        return;
    }
    case LineIcon::Error:
        circle(p, 12, 12, 9);
        line(p, 12, 7, 12, 13);
        dot(p, 12, 16.5, 1.2);
        return;
    case LineIcon::ExpandMore:
        polyline(p, {{6, 9}, {12, 15}, {18, 9}});
        return;
    case LineIcon::ExpandLess:
        polyline(p, {{6, 15}, {12, 9}, {18, 15}});
        return;
    case LineIcon::CardOff:
        roundedRect(p, 3, 6, 18, 13, 2);
        line(p, 3, 10, 21, 10);
        line(p, 3, 3, 21, 21);
        return;
    case LineIcon::ChevronLeft:
        polyline(p, {{15, 6}, {9, 12}, {15, 18}});
        return;
    case LineIcon::ChevronRight:
        polyline(p, {{9, 6}, {15, 12}, {9, 18}});
        return;
    case LineIcon::ArrowBack:
        line(p, 5, 12, 19, 12);
        polyline(p, {{11, 6}, {5, 12}, {11, 18}});
        return;
    case LineIcon::Wallet:
        roundedRect(p, 3, 6, 18, 14);
        polyline(p, {{5, 6}, {16, 3}, {17, 6}});
        roundedRect(p, 14, 11, 7, 5, 1.5);
        dot(p, 16.5, 13.5, 0.9);
        return;
    case LineIcon::Timer:
        circle(p, 12, 13.5, 7.5);
        line(p, 12, 13.5, 12, 9.5);
        line(p, 9.5, 2.5, 14.5, 2.5);
        line(p, 18, 7, 19.5, 5.5);
        return;
    case LineIcon::Handshake:
        polyline(p, {{2, 9}, {5, 7}, {8.5, 8}, {11.5, 6.5}, {15, 6.5}, {19, 8}, {22, 9}});
        polyline(p, {{2, 9}, {2, 14}, {5, 14}, {10, 19}, {11.5, 17.5}});
        polyline(p, {{22, 9}, {22, 14}, {19.5, 14}, {14, 19.5}, {12.5, 18}});
        polyline(p, {{11.5, 6.5}, {8.5, 10.5}, {10.5, 11.5}, {13, 9}, {19.5, 14}});
        line(p, 12, 15.5, 14.5, 13);
        return;
    case LineIcon::ForwardToInbox:
        polyline(p, {{13, 19}, {3, 19}, {3, 5}, {21, 5}, {21, 12}});
        polyline(p, {{3, 6}, {12, 12}, {21, 6}});
        line(p, 15, 17, 21.5, 17);
        polyline(p, {{19, 14.5}, {21.5, 17}, {19, 19.5}});
        return;
    case LineIcon::Phone:
    case LineIcon::AddCall: {
        QPainterPath handset;
        handset.moveTo(6.5, 3.5);
        handset.lineTo(9.5, 3.5);
        handset.lineTo(11, 8);
        handset.lineTo(8.7, 9.6);
        handset.cubicTo(9.9, 12.1, 11.9, 14.1, 14.4, 15.3);
        handset.lineTo(16, 13);
        handset.lineTo(20.5, 14.5);
        handset.lineTo(20.5, 17.5);
        handset.cubicTo(20.5, 19.2, 19.2, 20.5, 17.5, 20.5);
        handset.cubicTo(10, 20, 4, 14, 3.5, 6.5);
        handset.cubicTo(3.5, 4.8, 4.8, 3.5, 6.5, 3.5);
        p.drawPath(handset);
        if (icon == LineIcon::AddCall) {
            line(p, 17.5, 3, 17.5, 10);
            line(p, 14, 6.5, 21, 6.5);
        }
        return;
    }
    case LineIcon::PersonAdd:
        circle(p, 10, 8, 3.8);
        upperArc(p, QRectF(2.5, 14.5, 15, 13));
        line(p, 19, 7, 19, 13);
        line(p, 16, 10, 22, 10);
        return;
    case LineIcon::Flag:
        line(p, 5, 21, 5, 3.5);
        polyline(p, {{5, 4}, {19, 4}, {15.5, 8.5}, {19, 13}, {5, 13}});
        return;
    case LineIcon::Note:
        polyline(p, {{14, 21}, {4, 21}, {4, 3}, {20, 3}, {20, 15}, {14, 21}, {14, 15}, {20, 15}});
        line(p, 8, 8, 16, 8);
        line(p, 8, 11.5, 13, 11.5);
        return;
    case LineIcon::Block:
        circle(p, 12, 12, 9);
        line(p, 5.6, 5.6, 18.4, 18.4);
        return;
    case LineIcon::Check:
        polyline(p, {{4.5, 12.5}, {9.5, 17.5}, {19.5, 6.5}});
        return;
    case LineIcon::CheckCircle:
        circle(p, 12, 12, 9);
        polyline(p, {{7.5, 12.5}, {10.5, 15.5}, {16.5, 9}});
        return;
    case LineIcon::Close:
        line(p, 7, 7, 17, 17);
        line(p, 17, 7, 7, 17);
        return;
    case LineIcon::Settings:
        circle(p, 12, 12, 3);
        // Eight teeth every 45°, each running from radius 6 out to radius 9. For tooth 1 at 45°
        // that is about (16.2, 7.8) to (18.4, 5.6).
        for (int tooth = 0; tooth < 8; ++tooth) {
            const QLineF spoke = QLineF::fromPolar(9, tooth * 45.0).translated(12, 12);
            const QLineF inner = QLineF::fromPolar(6, tooth * 45.0).translated(12, 12);
            line(p, inner.x2(), inner.y2(), spoke.x2(), spoke.y2());
        }
        // The radius-6 ring is drawn over the teeth's inner ends, joining them into one wheel.
        circle(p, 12, 12, 6);
        return;
    case LineIcon::Copy:
        roundedRect(p, 8, 8, 12, 13);
        polyline(p, {{16, 8}, {16, 4}, {4, 4}, {4, 17}, {8, 17}});
        return;
    case LineIcon::Send:
        polyline(p, {{3, 4}, {21, 12}, {3, 20}, {5.5, 12}, {3, 4}});
        line(p, 5.5, 12, 13, 12);
        return;
    case LineIcon::Tune:
        line(p, 3, 6, 21, 6);
        line(p, 3, 12, 21, 12);
        line(p, 3, 18, 21, 18);
        circle(p, 8, 6, 2);
        circle(p, 16, 12, 2);
        circle(p, 10, 18, 2);
        return;
    case LineIcon::Edit:
        polyline(p, {{4, 20}, {4.5, 16}, {15.5, 5}, {19, 8.5}, {8, 19.5}, {4, 20}});
        line(p, 13, 7.5, 16.5, 11);
        return;
    case LineIcon::TravelExplore:
        circle(p, 10.5, 10.5, 7);
        line(p, 15.5, 15.5, 21, 21);
        // A full 360° arc in a narrow 6 × 14 rect draws an upright ellipse inside the globe, a
        // meridian.
        p.drawArc(QRectF(7.5, 3.5, 6, 14), 0, 360 * 16);
        line(p, 3.5, 10.5, 17.5, 10.5);
        return;
    case LineIcon::SignedDocument:
        polyline(p, {{14, 3}, {5, 3}, {5, 21}, {19, 21}, {19, 8}, {14, 3}, {14, 8}, {19, 8}});
        polyline(p, {{8, 16.5}, {10, 14.5}, {11.5, 16.5}, {13, 14.5}, {16, 16.5}});
        return;
    case LineIcon::History:
        // Starts at 210° and sweeps -300°, clockwise. This leaves a 60° gap on the left between
        // 150° and 210°, where the arrow head at (4.6, 13.2) sits.
        p.drawArc(QRectF(4, 3, 18, 18), 210 * 16, -300 * 16);
        polyline(p, {{2, 10}, {4.6, 13.2}, {7.5, 10.5}});
        polyline(p, {{13, 7.5}, {13, 12}, {16, 14}});
        return;
    case LineIcon::Add:
        line(p, 12, 5, 12, 19);
        line(p, 5, 12, 19, 12);
        return;
    case LineIcon::Delete:
        line(p, 4, 6.5, 20, 6.5);
        polyline(p, {{9, 6.5}, {9, 3.5}, {15, 3.5}, {15, 6.5}});
        polyline(p, {{6, 6.5}, {7, 20.5}, {17, 20.5}, {18, 6.5}});
        line(p, 10, 10, 10, 17);
        line(p, 14, 10, 14, 17);
        return;
    case LineIcon::Print:
        polyline(p, {{7, 8}, {7, 3}, {17, 3}, {17, 8}});
        polyline(p, {{7, 17}, {4, 17}, {4, 8}, {20, 8}, {20, 17}, {17, 17}});
        roundedRect(p, 7, 13.5, 10, 7.5, 0.5);
        return;
    case LineIcon::Download:
        line(p, 12, 3.5, 12, 15);
        polyline(p, {{7, 10.5}, {12, 15.5}, {17, 10.5}});
        polyline(p, {{4, 16}, {4, 20}, {20, 20}, {20, 16}});
        return;
    case LineIcon::Undo:
    case LineIcon::Redo: {
        // For Redo, translate(24, 0) then scale(-1, 1) maps x to 24 - x, mirroring Undo's strokes:
        // its start (5, 10) lands at (19, 10). The restore undoes the mirror before returning.
        p.save();
        if (icon == LineIcon::Redo) {
            p.translate(24, 0);
            p.scale(-1, 1);
        }
        QPainterPath turn;
        turn.moveTo(5, 10);
        turn.lineTo(14, 10);
        turn.cubicTo(22, 10, 22, 19, 14, 19);
        turn.lineTo(9, 19);
        p.drawPath(turn);
        polyline(p, {{9, 6}, {5, 10}, {9, 14}});
        p.restore();
        return;
    }
    case LineIcon::FormatClear:
        line(p, 5, 5, 19, 5);
        line(p, 12, 5, 9.5, 19);
        line(p, 14, 14, 20, 20);
        line(p, 20, 14, 14, 20);
        return;
    case LineIcon::AlignLeft:
    case LineIcon::AlignCenter:
    case LineIcon::AlignRight:
    case LineIcon::AlignJustify: {
        // shortLeft places the short second and fourth lines. They are 10 units long unless
        // justified, where they span the full 4 to 20. AlignCenter gives 7 to 17, centred on 12;
        // AlignRight gives 10 to 20, flush with the long lines' end.
        const qreal shortLeft = icon == LineIcon::AlignLeft     ? 4
                                : icon == LineIcon::AlignCenter ? 7
                                : icon == LineIcon::AlignRight  ? 10
                                                                : 4;
        const qreal shortRight = icon == LineIcon::AlignJustify ? 20 : shortLeft + 10;
        line(p, 4, 5, 20, 5);
        line(p, shortLeft, 10, shortRight, 10);
        line(p, 4, 15, 20, 15);
        line(p, shortLeft, 20, shortRight, 20);
        return;
    }
    case LineIcon::ListBulleted:
        // Each bullet and its text line share one y, so three rows come from one loop.
        for (const qreal y : {6.0, 12.0, 18.0}) {
            dot(p, 5, y, 1.4);
            line(p, 9, y, 20, y);
        }
        return;
    case LineIcon::ListNumbered:
        line(p, 4.5, 4, 4.5, 9);
        // A '2' shape: top bar, diagonal down-left, bottom bar.
        polyline(p, {{3.5, 14}, {5.5, 14}, {3.5, 19}, {6, 19}});
        for (const qreal y : {6.5, 12.0, 17.5})
            line(p, 10, y, 20, y);
        return;
    case LineIcon::IndentMore:
    case LineIcon::IndentLess:
        line(p, 4, 4, 20, 4);
        line(p, 11, 9.5, 20, 9.5);
        line(p, 11, 14.5, 20, 14.5);
        line(p, 4, 20, 20, 20);
        // The same four lines for both icons. Only the arrow's direction differs: right for
        // IndentMore, left for IndentLess.
        if (icon == LineIcon::IndentMore)
            polyline(p, {{4, 9}, {7.5, 12}, {4, 15}});
        else
            polyline(p, {{7.5, 9}, {4, 12}, {7.5, 15}});
        return;
    case LineIcon::DateRange:
        roundedRect(p, 3, 5, 18, 16);
        line(p, 3, 10, 21, 10);
        line(p, 8, 3, 8, 7);
        line(p, 16, 3, 16, 7);
        line(p, 7, 15.5, 17, 15.5);
        dot(p, 7, 15.5, 1.3);
        dot(p, 17, 15.5, 1.3);
        return;
    case LineIcon::EventBusy:
        roundedRect(p, 3, 5, 18, 16);
        line(p, 3, 10, 21, 10);
        line(p, 8, 3, 8, 7);
        line(p, 16, 3, 16, 7);
        line(p, 9.5, 12.5, 14.5, 17.5);
        line(p, 14.5, 12.5, 9.5, 17.5);
        return;
    case LineIcon::LocationOff: {
        QPainterPath pin;
        pin.moveTo(12, 21);
        pin.cubicTo(9, 17.5, 5.5, 13.5, 5.5, 9.5);
        pin.arcTo(QRectF(5.5, 3, 13, 13), 180, -180);
        pin.cubicTo(18.5, 13.5, 15, 17.5, 12, 21);
        p.drawPath(pin);
        circle(p, 12, 9.5, 2.3);
        // Identical to LocationPin's strokes, plus a diagonal slash across the whole 24-unit box.
        line(p, 3.5, 3.5, 20.5, 20.5);
        return;
    }
    case LineIcon::Attach: {
        QPainterPath clip;
        clip.moveTo(16.5, 6.5);
        clip.lineTo(16.5, 16);
        // A single path traces the paperclip's nested loops: down the right side, round a 9-unit
        // bottom bend, up the left, round a 6-unit top bend, down, then round a 3-unit inner bend.
        clip.arcTo(QRectF(7.5, 11.5, 9, 9), 0, -180);
        clip.lineTo(7.5, 5.5);
        clip.arcTo(QRectF(7.5, 2.5, 6, 6), 180, -180);
        clip.lineTo(13.5, 15);
        clip.arcTo(QRectF(10.5, 13.5, 3, 3), 0, -180);
        clip.lineTo(10.5, 7);
        p.drawPath(clip);
        return;
    }
    case LineIcon::Search:
        circle(p, 10.5, 10.5, 6.5);
        line(p, 15.3, 15.3, 20.5, 20.5);
        return;
    case LineIcon::TrendUp:
        polyline(p, {{3, 17}, {9, 11}, {13, 15}, {21, 7}});
        polyline(p, {{15, 7}, {21, 7}, {21, 13}});
        return;
    case LineIcon::TrendDown:
        polyline(p, {{3, 7}, {9, 13}, {13, 9}, {21, 17}});
        polyline(p, {{15, 17}, {21, 17}, {21, 11}});
        return;
    case LineIcon::PieChart:
        circle(p, 12, 12, 9);
        polyline(p, {{12, 3}, {12, 12}, {21, 12}});
        return;
    case LineIcon::Bell:
        polyline(p, {{5, 17}, {6.5, 15}, {6.5, 11}});
        p.drawArc(QRectF(6.5, 5, 11, 12), 0, 180 * 16);
        polyline(p, {{17.5, 11}, {17.5, 15}, {19, 17}, {5, 17}});
        line(p, 12, 3, 12, 5);
        p.drawArc(QRectF(10, 18, 4, 3), 180 * 16, 180 * 16);
        polyline(p, {{3, 7}, {4.5, 4.5}});
        polyline(p, {{21, 7}, {19.5, 4.5}});
        return;
    case LineIcon::Bank:
        polyline(p, {{3, 9}, {12, 3.5}, {21, 9}, {3, 9}});
        for (const qreal x : {6.0, 10.0, 14.0, 18.0})
            line(p, x, 11, x, 17.5);
        line(p, 3, 20.5, 21, 20.5);
        return;
    case LineIcon::Warning:
        polyline(p, {{12, 3.5}, {21.5, 20}, {2.5, 20}, {12, 3.5}});
        line(p, 12, 9.5, 12, 14);
        dot(p, 12, 17, 1.1);
        return;
    case LineIcon::TaskList:
        roundedRect(p, 4, 4, 16, 17);
        line(p, 9, 2.5, 15, 2.5);
        polyline(p, {{8, 12.5}, {10.8, 15.3}, {16, 10}});
        return;
    case LineIcon::UnreadMail:
        polyline(p, {{14, 5}, {3, 5}, {3, 19}, {21, 19}, {21, 11}});
        polyline(p, {{3, 6}, {11, 12}, {14.5, 9.5}});
        circle(p, 19, 5.5, 2.5);
        return;
    case LineIcon::RepeatEvent:
        roundedRect(p, 3, 5, 18, 16);
        line(p, 3, 10, 21, 10);
        line(p, 8, 3, 8, 7);
        line(p, 16, 3, 16, 7);
        // The arc runs counter-clockwise from 60° through 330° on a radius-3.5 circle centred at
        // (12, 15.5). Its 60° end is at about (13.8, 12.5), where the head at (14, 12.8) points
        // right.
        p.drawArc(QRectF(8.5, 12, 7, 7), 60 * 16, 270 * 16);
        arrowHead(p, {14, 12.8}, {11.5, 12});
        return;
    case LineIcon::Refresh:
        // 60° to 360° leaves a gap at the upper right between 0° and 60°. The corner-shaped arrow
        // head at (15.75, 6.5) sits by the arc's 60° end.
        p.drawArc(QRectF(4.5, 4.5, 15, 15), 60 * 16, 300 * 16);
        polyline(p, {{15.75, 3}, {15.75, 6.5}, {19.2, 6.5}});
        return;
    case LineIcon::ToggleOn:
        // Radius 5 is half the track's height of 10, so both ends are full semicircles. On uses a
        // filled knob at the right, Off an outlined one at the left.
        roundedRect(p, 2, 7, 20, 10, 5);
        dot(p, 17, 12, 3);
        return;
    case LineIcon::ToggleOff:
        roundedRect(p, 2, 7, 20, 10, 5);
        circle(p, 7, 12, 3);
        return;
    case LineIcon::Upload:
        line(p, 12, 16, 12, 4);
        polyline(p, {{7, 9}, {12, 4}, {17, 9}});
        polyline(p, {{4, 15}, {4, 20}, {20, 20}, {20, 15}});
        return;
    case LineIcon::Folder: {
        QPainterPath folder;
        folder.moveTo(3, 6);
        folder.lineTo(9, 6);
        folder.lineTo(11, 8);
        folder.lineTo(21, 8);
        folder.lineTo(21, 19);
        folder.lineTo(3, 19);
        folder.closeSubpath();
        p.drawPath(folder);
        return;
    }
    case LineIcon::Shield: {
        QPainterPath shield;
        shield.moveTo(12, 3);
        shield.lineTo(20, 6);
        shield.lineTo(20, 11);
        shield.quadTo(20, 18, 12, 21);
        shield.quadTo(4, 18, 4, 11);
        shield.lineTo(4, 6);
        shield.closeSubpath();
        p.drawPath(shield);
        return;
    }
    case LineIcon::Wand:
        line(p, 4, 20, 15, 9);
        line(p, 18, 3, 18, 7);
        line(p, 16, 5, 20, 5);
        line(p, 12, 4, 12, 6);
        line(p, 19, 11, 21, 11);
        return;
    case LineIcon::DragHandle:
        line(p, 5, 8, 19, 8);
        line(p, 5, 12, 19, 12);
        line(p, 5, 16, 19, 16);
        return;
    case LineIcon::Columns:
        roundedRect(p, 3, 5, 18, 14);
        line(p, 9, 5, 9, 19);
        line(p, 15, 5, 15, 19);
        return;
    }
}

}  // namespace

void paintLineIcon(QPainter& painter, LineIcon icon, const QRectF& box, const QColor& color)
{
    // The icon is kept square. For a 48 × 32 box, side is 32 and the origin moves to (8, 0) with
    // scale 32/24. Grid point (12, 12) then lands on the box's centre (24, 16).
    const qreal side = std::min(box.width(), box.height());
    // Everything set here (hints, transform, pen, brush) is undone by the restore, so the caller's
    // painter comes back unchanged.
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.translate(box.center() - QPointF(side / 2, side / 2));
    painter.scale(side / 24.0, side / 24.0);
    // The width is in grid units and scales with the icon: 1.8 becomes 2.4 pixels at side 32.
    // Round caps and joins keep short strokes and polyline corners soft.
    QPen pen(color, 1.8, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    draw(painter, icon);
    painter.restore();
}

QIcon lineIcon(LineIcon icon, const QColor& color, int size)
{
    QIcon result;
    // One pixmap for ordinary screens and one at twice the pixel density.
    for (const int ratio : {1, 2}) {
        // A screen asks for the same few icons again and again (every dialog's buttons): each is
        // drawn once and then taken from the application's pixmap cache.
        const QString key =
            QStringLiteral("virav-line-icon:%1:%2:%3:%4").arg(int(icon)).arg(color.rgba()).arg(size).arg(ratio);
        QPixmap pixmap;
        // If the cache has evicted an entry, find fails and the pixmap is simply drawn again.
        if (!QPixmapCache::find(key, &pixmap)) {
            // The pixmap has size × ratio physical pixels, and the device pixel ratio lets the
            // painter keep working in logical units. With size 24 and ratio 2 it is 48 × 48
            // pixels, yet the box stays 0..24.
            pixmap = QPixmap(QSize(size, size) * ratio);
            pixmap.setDevicePixelRatio(ratio);
            // Otherwise the pixels around the strokes would be whatever the new pixmap held, not
            // transparent.
            pixmap.fill(Qt::transparent);
            QPainter painter(&pixmap);
            paintLineIcon(painter, icon, QRectF(0, 0, size, size), color);
            // Painting is finished before the pixmap goes into the cache and the icon.
            painter.end();
            QPixmapCache::insert(key, pixmap);
        }
        // The QIcon holds both densities, so a view can use the one matching its screen.
        result.addPixmap(pixmap);
    }
    return result;
}

}  // namespace virav
