/*
 * Paints a rounded pill: a faint tint of its colour as background, with a line icon and a text in
 * the full colour. setPill swaps all three, renames the widget for assistive technology, and asks
 * for a new size and a repaint.
 */
#include "features/common/icon_pill.h"

#include "core/theme/app_theme.h"
#include "features/common/pill.h"

#include <QPainter>

#include <cmath>

namespace virav {
namespace {

constexpr int kIconPillPaddingX = 10;
constexpr int kIconPillPaddingY = 5;
constexpr int kIconPillGap = 6;
constexpr int kTintPercent = 10;

int iconSize(const QFontMetrics& metrics)
{
    // The icon is a square as tall as the font's line.
    return metrics.height();
}

}  // namespace

IconPill::IconPill(LineIcon icon, const QString& text, quint32 color, QWidget* parent)
    : QWidget(parent),
      icon_(icon),
      color_(color)
{
    setFont(themeFont(AppTheme::light().captionBold));
    // Fixed: the pill takes exactly its size hint.
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setPill(icon, text, color);
}

void IconPill::setPill(LineIcon icon, const QString& text, quint32 color)
{
    icon_ = icon;
    text_ = text;
    color_ = color;
    setAccessibleName(text);
    updateGeometry();
    update();
}

QSize IconPill::sizeHint() const
{
    ensurePolished();
    // Rounded up: a width rounded down would make the text elide in its own pill.
    const QFontMetricsF metrics(font());
    // Padding on both sides, icon, gap and text width rounded up. With a font height of 15 and
    // text of 40.3, the width is 20 + 15 + 6 + 41 = 82 and the height 15 + 10 = 25.
    return {2 * kIconPillPaddingX + iconSize(QFontMetrics(font())) + kIconPillGap +
                int(std::ceil(metrics.horizontalAdvance(text_))),
            int(std::ceil(metrics.height())) + 2 * kIconPillPaddingY};
}

void IconPill::paintEvent(QPaintEvent*)
{
    const QColor color = QColor::fromRgba(color_);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor::fromRgba(AppTheme::tint(color_, kTintPercent)));
    const QRectF box = rect();
    // A radius of half the height gives round ends.
    painter.drawRoundedRect(box, box.height() / 2, box.height() / 2);

    const QFontMetrics metrics(font());
    const int side = iconSize(metrics);
    paintLineIcon(painter, icon_, QRectF(kIconPillPaddingX, (height() - side) / 2.0, side, side), color);
    painter.setPen(color);
    // The text fills the space between the icon's gap and the right padding, and is elided only
    // where it is still wider than that.
    const QRect textBox = rect().adjusted(kIconPillPaddingX + side + kIconPillGap, 0, -kIconPillPaddingX, 0);
    painter.drawText(textBox, Qt::AlignVCenter | Qt::AlignLeft,
                     metrics.elidedText(text_, Qt::ElideRight, textBox.width()));
}

}  // namespace virav
