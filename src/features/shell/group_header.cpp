#include "features/shell/group_header.h"

#include "core/theme/app_theme.h"
#include "features/common/focus_ring.h"
#include "features/common/line_icons.h"

#include <QPainter>

namespace virav {

GroupHeader::GroupHeader(const QString& group, bool collapsed, QWidget* parent)
    : QAbstractButton(parent),
      group_(group),
      collapsed_(collapsed)
{
    setObjectName(QStringLiteral("groupHeader_") + group);
    setText(group.toUpper());
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::TabFocus);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

QSize GroupHeader::sizeHint() const
{
    return {256, 34};
}

void GroupHeader::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const AppTheme& theme = AppTheme::light();
    QColor dim = QColor::fromRgba(theme.onDark);
    dim.setAlpha(underMouse() ? 170 : 120);
    const QRectF row = QRectF(rect()).adjusted(10, 0, -10, 0);

    QFont caps = font();
    caps.setPixelSize(theme.small.size);
    caps.setWeight(QFont::DemiBold);
    caps.setLetterSpacing(QFont::AbsoluteSpacing, 1.2);
    painter.setFont(caps);
    painter.setPen(dim);
    painter.drawText(row.adjusted(14, 4, -30, 0), Qt::AlignVCenter | Qt::AlignLeft, text());

    const QRectF chevron(row.right() - 26, row.center().y() - 7, 16, 16);
    paintLineIcon(painter, collapsed_ ? LineIcon::ExpandMore : LineIcon::ExpandLess, chevron, dim);
    if (hasFocus())
        paintFocusRing(painter, row.adjusted(0, 2, 0, -2), theme.buttonRadius);
}

}  // namespace virav
