#include "features/shell/nav_tile.h"

#include "features/common/focus_ring.h"

#include <QPainter>
#include <QPainterPath>

namespace virav {
namespace {

constexpr int kRowMargin = 10;  // between the sidebar's edge and the row
constexpr int kIconSize = 20;
constexpr int kNavIconGap = 12;
const QColor kGold = QColor::fromRgba(0xFFE0BC6A);

QColor dimmedWhite()
{
    return QColor(255, 255, 255, 184);
}

}  // namespace

NavTile::NavTile(NavItem item, bool indented, QWidget* parent)
    : QAbstractButton(parent),
      item_(std::move(item)),
      indented_(indented)
{
    setObjectName(QStringLiteral("navTile_") + item_.id);
    setText(item_.label);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::TabFocus);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    fade_.setDuration(200);
    connect(&fade_, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        highlight_ = value.toReal();
        update();
    });
}

void NavTile::setShown(bool shown, bool animated)
{
    if (shown == shown_)
        return;
    shown_ = shown;
    fade_.stop();
    if (!animated) {
        highlight_ = shown ? 1.0 : 0.0;
        update();
        return;
    }
    fade_.setStartValue(highlight_);
    fade_.setEndValue(shown ? 1.0 : 0.0);
    fade_.start();
}

QSize NavTile::sizeHint() const
{
    return {256, 42};
}

void NavTile::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF row = QRectF(rect()).adjusted(kRowMargin, 2, -kRowMargin, -2);

    const qreal hover = underMouse() && !shown_ ? 0.5 : 0.0;
    const qreal strength = std::max(highlight_, hover);
    if (strength > 0) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor(255, 255, 255, int(0.12 * 255 * strength)));
        painter.drawRoundedRect(row, 8, 8);
    }

    const QRectF iconBox(row.left() + contentIndent(), row.center().y() - kIconSize / 2.0, kIconSize, kIconSize);
    paintLineIcon(painter, item_.icon, iconBox, shown_ ? kGold : dimmedWhite());

    QFont labelFont = font();
    labelFont.setPixelSize(14);
    labelFont.setWeight(shown_ ? QFont::DemiBold : QFont::Normal);
    painter.setFont(labelFont);
    painter.setPen(shown_ ? QColor(Qt::white) : dimmedWhite());
    const QRectF labelBox(iconBox.right() + kNavIconGap, row.top(), row.right() - iconBox.right() - kNavIconGap - 8,
                          row.height());
    painter.drawText(labelBox, Qt::AlignVCenter | Qt::AlignLeft,
                     QFontMetrics(labelFont).elidedText(item_.label, Qt::ElideRight, int(labelBox.width())));
    if (hasFocus())
        paintFocusRing(painter, row, 8);
}

}  // namespace virav
