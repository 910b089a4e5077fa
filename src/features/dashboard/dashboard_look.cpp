/*
 * Maps DPD buckets and account statuses to chart colours from the theme, and builds two shared
 * dashboard widgets: a titled card frame and an icon label drawn on a tinted rounded square. The
 * colour functions compare exact strings and give one fallback colour to anything unmatched.
 * titledCard returns both the frame and an inner layout, so callers add content below the heading
 * without touching it.
 */
#include "features/dashboard/dashboard_look.h"

#include "features/common/styled_label.h"
#include "features/common/theme_roles.h"

#include <QFrame>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

namespace virav {
namespace {

constexpr int kIconTintPercent = 12;
constexpr qreal kIconBoxRadius = 10;

}  // namespace

quint32 chartBucketColor(QStringView bucket, const AppTheme& theme)
{
    if (bucket == u"current")
        return theme.success;
    if (bucket == u"30")
        return theme.secondary;
    if (bucket == u"60")
        return theme.warning;
    if (bucket == u"90")
        return theme.deepOrange;
    // Both of the oldest named buckets share one colour; any other string, including an unknown or
    // empty bucket, falls through to danger.
    if (bucket == u"120" || bucket == u"150")
        return theme.brickRed;
    return theme.danger;
}

quint32 chartStatusColor(QStringView status, const AppTheme& theme)
{
    if (status == u"new")
        return theme.blue;
    if (status == u"in_progress")
        return theme.secondary;
    if (status == u"ptp")
        return theme.warning;
    if (status == u"paid")
        return theme.success;
    if (status == u"lost")
        return theme.danger;
    if (status == u"endorsed")
        return theme.primary;
    // Any status not listed above gets the hint colour, including a known one spelled in a
    // different case, since the comparisons are exact.
    return theme.hintInk;
}

TitledCard titledCard(const QString& title, const QString& objectName, QWidget* parent)
{
    auto* card = new QFrame(parent);
    card->setObjectName(objectName);
    card->setProperty(AppTheme::kCardProperty, true);
    auto* layout = new QVBoxLayout(card);
    setLayoutMargins(*layout, Space::Large);
    setLayoutSpacing(*layout, Space::Medium);
    QLabel* heading = styledLabel(title, TextRole::SectionHeading, card);
    // The heading's name is derived from the card's: "trendCard" gives "trendCardTitle".
    heading->setObjectName(objectName + QStringLiteral("Title"));
    layout->addWidget(heading);
    auto* content = new QVBoxLayout;
    setLayoutMargins(*content, Space::None);
    setLayoutSpacing(*content, Space::Small);
    // Stretch 1 gives the content layout all spare height, so the heading keeps its natural size
    // at the top.
    layout->addLayout(content, 1);
    return {card, content};
}

QLabel* tintedIcon(LineIcon icon, quint32 color, int side, QWidget* parent)
{
    // The pixmap is sized in device pixels so it stays sharp on high-density screens; without a
    // parent the ratio is 1.
    const qreal ratio = parent ? parent->devicePixelRatioF() : 1.0;
    QPixmap pixmap(QSize(side, side) * ratio);
    pixmap.setDevicePixelRatio(ratio);
    pixmap.fill(Qt::transparent);
    {
        QPainter painter(&pixmap);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor::fromRgba(AppTheme::tint(color, kIconTintPercent)));
        painter.drawRoundedRect(QRectF(0, 0, side, side), kIconBoxRadius, kIconBoxRadius);
        // The icon fills the middle half of the box: with side 40 the inset is 10 and the icon
        // rect is 20 by 20.
        const qreal inset = side / 4.0;
        paintLineIcon(painter, icon, QRectF(inset, inset, side - 2 * inset, side - 2 * inset), QColor::fromRgba(color));
    }
    auto* label = new QLabel(parent);
    label->setPixmap(pixmap);
    label->setFixedSize(side, side);
    return label;
}

}  // namespace virav
