/*
 * Draws one sidebar row as a button and exposes it to accessibility as a page tab whose selected
 * state follows the shown flag. setShown() updates the flag and announces the change. It then
 * either sets the highlight at once or fades it through the QVariantAnimation, whose valueChanged
 * handler stores each step in highlight_ and repaints. paintEvent reads highlight_ for the
 * background but shown_ for the icon colour and label weight, so the background fades while the
 * colours switch at once. The first tile built installs the accessibility factory once per
 * process.
 */
#include "features/shell/nav_tile.h"

#include "core/theme/app_theme.h"
#include "features/common/focus_ring.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QPainter>
#include <QPainterPath>

namespace virav {
namespace {

constexpr int kRowMargin = 10;  // between the sidebar's edge and the row
constexpr int kIconSize = 20;
constexpr int kNavIconGap = 12;

// The rows choose which section the page shows, one at a time, as the tabs of a tab bar do: each
// is read as a tab, and the shown one as the selected tab. A plain button would say nothing of
// which section is open; the highlight alone tells only those who see it.
class NavTileAccessible : public QAccessibleWidget {
public:
    explicit NavTileAccessible(NavTile* tile) : QAccessibleWidget(tile, QAccessible::PageTab) {}

    QString text(QAccessible::Text kind) const override
    {
        // The name comes from the item's label rather than the button text, whose ampersands are
        // doubled.
        if (kind == QAccessible::Name)
            return tile().item().label;
        return QAccessibleWidget::text(kind);
    }

    QAccessible::State state() const override
    {
        QAccessible::State state = QAccessibleWidget::state();
        state.selectable = true;
        // Read live from isShown(), so it always matches the last setShown().
        state.selected = tile().isShown();
        return state;
    }

    QStringList actionNames() const override { return QStringList{pressAction()} + QAccessibleWidget::actionNames(); }

    void doAction(const QString& actionName) override
    {
        // Press goes through click(), the same path as a mouse click, so selecting the tab from an
        // assistive tool emits clicked.
        if (actionName == pressAction())
            tile().click();
        else
            QAccessibleWidget::doAction(actionName);
    }

private:
    NavTile& tile() const { return *static_cast<NavTile*>(widget()); }
};

QAccessibleInterface* navTileAccessible(const QString& className, QObject* object)
{
    // An exact class-name match, so a subclass of NavTile would not get this interface.
    if (className != QLatin1String(NavTile::staticMetaObject.className()))
        return nullptr;
    return new NavTileAccessible(static_cast<NavTile*>(object));
}

}  // namespace

NavTile::NavTile(NavItem item, bool indented, QWidget* parent)
    : QAbstractButton(parent),
      item_(std::move(item)),
      indented_(indented)
{
    // The comma expression installs the factory on the first construction only.
    static const bool readable = (QAccessible::installFactory(&navTileAccessible), true);
    Q_UNUSED(readable);
    setObjectName(QStringLiteral("navTile_") + item_.id);
    // The label is read as written: an ampersand ("Users & Roles") is no shortcut mark.
    setText(QString(item_.label).replace(QLatin1Char('&'), QStringLiteral("&&")));
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::TabFocus);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    fade_.setDuration(200);
    // Each animation step lands in highlight_; paintEvent is its only reader.
    connect(&fade_, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        highlight_ = value.toReal();
        update();
    });
}

void NavTile::setShown(bool shown, bool animated)
{
    // A repeated call with the same value returns early: no accessibility event, and a fade
    // already running is not restarted.
    if (shown == shown_)
        return;
    shown_ = shown;
    // Only the selected flag is marked as changed, so assistive tools re-read just that.
    QAccessible::State changed;
    changed.selected = true;
    QAccessibleStateChangeEvent event(this, changed);
    QAccessible::updateAccessibility(&event);
    // Stopping first lets a reversal start from the current highlight_: a tile fading in that
    // reaches 0.6 and is then hidden fades from 0.6 to 0 instead of jumping.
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

    const AppTheme& theme = AppTheme::light();
    const QColor onDark = QColor::fromRgba(theme.onDark);
    const QColor dimmed = QColor::fromRgba(theme.onDarkSoft);
    // Hover gives half strength only to a row that is not shown. The max keeps the stronger of
    // hover and fade, so a row fading out under the mouse never drops below 0.5.
    const qreal hover = underMouse() && !shown_ ? 0.5 : 0.0;
    const qreal strength = std::max(highlight_, hover);
    if (strength > 0) {
        QColor highlight = onDark;
        // Full strength is 12% of 255, which int() truncates to alpha 30; hover at 0.5 gives 15.
        highlight.setAlpha(int(0.12 * 255 * strength));
        painter.setPen(Qt::NoPen);
        painter.setBrush(highlight);
        painter.drawRoundedRect(row, theme.buttonRadius, theme.buttonRadius);
    }

    // Vertically centred, the icon starts contentIndent() from the row's left edge: 14 for a plain
    // row, 22 for a row of a group.
    const QRectF iconBox(row.left() + contentIndent(), row.center().y() - kIconSize / 2.0, kIconSize, kIconSize);
    paintLineIcon(painter, item_.icon, iconBox, shown_ ? QColor::fromRgba(theme.secondary) : dimmed);

    QFont labelFont = font();
    labelFont.setPixelSize(theme.body.size);
    labelFont.setWeight(shown_ ? QFont::DemiBold : QFont::Normal);
    painter.setFont(labelFont);
    painter.setPen(shown_ ? onDark : dimmed);
    // The label starts 12 past the icon and stops 8 short of the row's right edge; the elision
    // below cuts it to that width.
    const QRectF labelBox(iconBox.right() + kNavIconGap, row.top(), row.right() - iconBox.right() - kNavIconGap - 8,
                          row.height());
    painter.drawText(labelBox, Qt::AlignVCenter | Qt::AlignLeft,
                     QFontMetrics(labelFont).elidedText(item_.label, Qt::ElideRight, int(labelBox.width())));
    if (hasFocus())
        paintFocusRing(painter, row, theme.buttonRadius);
}

}  // namespace virav
