/*
 * Draws rounded text labels, called pills, and uses that drawing in three places: a Pill widget, a
 * checkable or removable Chip button, and an item delegate. pillSize and pillRect decide the
 * measured size and where it sits in a box, and paintPill draws it there, so widget, delegate and
 * size hints agree on the same padding. The delegate renders each distinct pill once into a pixmap
 * keyed by text, colour, font, cell size and pixel ratio, then copies it into later cells. The
 * first Pill constructed registers an accessibility factory so that pills are read by their text.
 */
#include "features/common/pill.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QApplication>
#include <QButtonGroup>
#include <QHashFunctions>
#include <QPainter>
#include <QPainterPath>
#include <QSignalBlocker>
#include <QStyleOptionFocusRect>

namespace virav {
namespace {

// These paddings feed pillSize, the elide width in paintPill and the chip layout, so changing them
// moves all three.
constexpr int kPillPaddingX = 8;
constexpr int kPillPaddingY = 3;
// Enough for the pills of many columns; past it the drawn pills are dropped and drawn again.
constexpr size_t kDrawnPillsKept = 512;

// Replaces the alpha instead of scaling it: 14 gives alpha 0.14 whatever the colour's own alpha
// was.
QColor tinted(const QColor& color, int percent)
{
    QColor tint = color;
    tint.setAlphaF(percent / 100.0);
    return tint;
}

// A pill is read as the text it shows; a bare widget would be a nameless filler to a screen reader.
QAccessibleInterface* pillAccessible(const QString& className, QObject* object)
{
    // Only exact Pill objects match, since a subclass reports its own class name; nullptr leaves
    // the object to Qt's other factories.
    if (className != QLatin1String(Pill::staticMetaObject.className()))
        return nullptr;
    return new QAccessibleWidget(static_cast<QWidget*>(object), QAccessible::StaticText);
}

}  // namespace

QFont themeFont(AppTheme::TextStyle style)
{
    QFont font = QApplication::font();
    font.setPixelSize(style.size);
    font.setWeight(QFont::Weight(style.weight));
    return font;
}

QSize pillSize(const QString& text, const QFont& font)
{
    // Example: a text 40 px wide gives 40 + 16 + 2 = 58 px, and the height is the line height plus
    // 6.
    const QFontMetrics metrics(font);
    // A pixel or two of slack: advances are rounded, and a pill must never cut its own text.
    return {metrics.horizontalAdvance(text) + 2 * kPillPaddingX + 2, metrics.height() + 2 * kPillPaddingY};
}

namespace {

// Where a pill of text lies in box: at its left, centred in height, no larger than the box.
QRect pillRect(const QRect& box, const QSize& whole)
{
    // Example: a 58x22 pill in a 100x20 box becomes 58x20, with its top 10 px above the box's
    // centre line.
    const QSize size = whole.boundedTo(box.size());
    return {QPoint(box.left(), box.center().y() - size.height() / 2), size};
}

}  // namespace

void paintPill(QPainter& painter, const QRect& box, const QString& text, const QColor& color, const QColor& background,
               const QFont& font)
{
    const QSize whole = pillSize(text, font);
    const QRect pill = pillRect(box, whole);
    const QSize size = pill.size();
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(background);
    // A radius of half the height turns both ends into half circles.
    painter.drawRoundedRect(pill, pill.height() / 2.0, pill.height() / 2.0);
    painter.setPen(color);
    painter.setFont(font);
    // A pill as wide as its text has room for all of it; measuring again to elide would cost a
    // text layout per pill. (A text of length variants, split by U+009C, is chosen from by eliding.)
    const QString shown =
        size.width() == whole.width() && !text.contains(QChar(0x9c))
            ? text
            : QFontMetrics(font).elidedText(text, Qt::ElideRight, pill.width() - 2 * kPillPaddingX + 2);
    // Centred in the pill rect, so the padding comes out evenly on both sides.
    painter.drawText(pill, Qt::AlignCenter, shown);
    painter.restore();
}

// ---------------------------------------------------------------- Pill

Pill::Pill(const QString& text, quint32 color, AppTheme::TextStyle style, QWidget* parent, int tintPercent)
    : QWidget(parent),
      font_(themeFont(style)),
      tintPercent_(tintPercent)
{
    // The comma expression runs installFactory once per process, when the first Pill is built,
    // since a static local is initialised only once.
    static const bool readable = (QAccessible::installFactory(&pillAccessible), true);
    Q_UNUSED(readable);
    setPill(text, color);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void Pill::setPill(const QString& text, quint32 color)
{
    text_ = text;
    color_ = color;
    setAccessibleName(text);
    // sizeHint follows the text, so layouts must ask again after a change.
    updateGeometry();
    update();
}

void Pill::setBackground(quint32 argb)
{
    background_ = argb;
    update();
}

QSize Pill::sizeHint() const
{
    return pillSize(text_, font_);
}

void Pill::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const QColor color = QColor::fromRgba(color_);
    // An explicit background from setBackground wins; otherwise the text colour is tinted by
    // tintPercent_.
    paintPill(painter, rect(), text_, color, background_ ? QColor::fromRgba(*background_) : tinted(color, tintPercent_),
              font_);
}

// ---------------------------------------------------------------- Chip

Chip::Chip(const QString& text, quint32 onColor, QWidget* parent) : QAbstractButton(parent), onColor_(onColor)
{
    setText(text);
    setCheckable(true);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    setFont(themeFont(AppTheme::light().captionBold));
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void Chip::showChecked(bool checked)
{
    // Blocks every signal of this chip until the end of the scope, so toggled is not emitted.
    const QSignalBlocker quiet(this);
    setChecked(checked);
}

void Chip::joinChoice(QButtonGroup& group, int id)
{
    // Undoes a removable setting first, because setRemovable(false) is what makes the chip
    // checkable again.
    setRemovable(false);
    // Qt reads a checkable button as a radio button exactly when it is auto-exclusive; the group
    // keeps deciding which one is on, so the flag changes nothing else.
    setAutoExclusive(true);
    group.setExclusive(true);
    group.addButton(this, id);
}

void Chip::setRemovable(bool removable)
{
    removable_ = removable;
    // A removable chip is not checkable, so pressing it emits clicked and never toggles.
    setCheckable(!removable);
    updateGeometry();
    update();
}

void Chip::setColorDot(bool dot)
{
    colorDot_ = dot;
    update();
}

QSize Chip::sizeHint() const
{
    // Example: text 50 px wide with a 16 px line gives 50 + 16 + 24 = 90 by 16 + 12 = 28.
    const QFontMetrics metrics(font());
    // Room for the check mark a checked chip shows before its text.
    return {metrics.horizontalAdvance(text()) + metrics.height() + 3 * kPillPaddingX,
            metrics.height() + 4 * kPillPaddingY};
}

void Chip::paintEvent(QPaintEvent*)
{
    const AppTheme theme = AppTheme::light();
    const QColor on = QColor::fromRgba(onColor_);
    // A removable chip is drawn like a checked one, tinted with its colour.
    const bool lit = isChecked() || removable_;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Inset by one pixel so the 1 px outline is not clipped at the widget edge.
    const QRectF box = QRectF(rect()).adjusted(1, 1, -1, -1);
    const qreal radius = 8;
    painter.setPen(QPen(lit ? on : QColor::fromRgba(theme.divider), 1));
    painter.setBrush(lit ? tinted(on, 12) : QColor::fromRgba(theme.surface));
    painter.drawRoundedRect(box, radius, radius);
    if (hasFocus()) {
        painter.setPen(QPen(QColor::fromRgba(theme.secondary), 2));
        painter.setBrush(Qt::NoBrush);
        // The 2 px focus ring sits a further pixel inside the outline.
        painter.drawRoundedRect(box.adjusted(1, 1, -1, -1), radius, radius);
    }
    const QFontMetrics metrics(font());
    QRect textBox = rect().adjusted(kPillPaddingX, 0, -kPillPaddingX, 0);
    // Example: a 16 px line gives an 8 px mark, whose delete cross has arms of about 2.7 px.
    const int mark = metrics.height() / 2;
    if (removable_) {
        painter.setPen(on);
        painter.drawText(textBox, Qt::AlignVCenter | Qt::AlignLeft, text());
        const QPointF x(textBox.right() - mark / 2.0, rect().center().y() + 0.5);
        const qreal arm = mark / 3.0;
        painter.setPen(QPen(on, 2, Qt::SolidLine, Qt::RoundCap));
        painter.drawLine(x + QPointF(-arm, -arm), x + QPointF(arm, arm));
        painter.drawLine(x + QPointF(arm, -arm), x + QPointF(-arm, arm));
        return;
    }
    QPen markPen(isChecked() ? on : QColor::fromRgba(theme.hintInk), 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    painter.setPen(markPen);
    // Centre of the mark slot at the left of the text box, shared by the dot, the check and the
    // empty circle.
    const QPointF c(textBox.left() + mark / 2.0 + 1, rect().center().y() + 0.5);
    if (colorDot_) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(on);
        painter.drawEllipse(c, mark / 2.5, mark / 2.5);
    } else if (isChecked()) {
        painter.drawPolyline(QPolygonF(
            {c + QPointF(-mark / 2.0, 0), c + QPointF(-mark / 6.0, mark / 3.0), c + QPointF(mark / 2.0, -mark / 3.0)}));
    } else {
        painter.setBrush(Qt::NoBrush);
        painter.drawEllipse(c, mark / 2.5, mark / 2.5);
    }
    // The text starts past the mark slot (a line height plus half the padding), matching the extra
    // line height counted in sizeHint.
    textBox.setLeft(textBox.left() + metrics.height() + kPillPaddingX / 2);
    painter.setPen(QColor::fromRgba(isChecked() ? onColor_ : theme.ink));
    painter.drawText(textBox, Qt::AlignVCenter | Qt::AlignLeft, text());
}

// ---------------------------------------------------------------- PillDelegate

void PillDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    // Cells without a pill colour are painted entirely by the base delegate.
    const QVariant color = index.data(PillColorRole);
    if (!color.isValid()) {
        QStyledItemDelegate::paint(painter, option, index);
        return;
    }
    QStyleOptionViewItem background = option;
    initStyleOption(&background, index);
    // With the text cleared, the style draws only the background, selection and focus, and the
    // pill is painted over them.
    background.text.clear();
    QApplication::style()->drawControl(QStyle::CE_ItemViewItem, &background, painter, option.widget);
    paintPillOf(painter, option, index, color.value<quint32>());
}

PillDelegate::~PillDelegate() = default;

size_t PillDelegate::PillKeyHash::operator()(const PillKey& key) const noexcept
{
    // Hashes every field that operator== compares, with the box split into width and height.
    return qHashMulti(0, key.text, key.color, key.font, key.box.width(), key.box.height(), key.pixelRatio);
}

void PillDelegate::paintPillOf(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index,
                               quint32 color) const
{
    QFont font = option.font;
    // The same font as sizeHint derives, so the measured and the painted pill agree.
    font.setWeight(QFont::DemiBold);
    font.setPixelSize(AppTheme::light().captionBold.size);
    // The 6 and 2 px margins here are the 12 and 8 px that sizeHint adds.
    const QRect box = option.rect.adjusted(6, 2, -6, -2);
    // Without a paint device the pill is rendered at ratio 1.
    const qreal pixelRatio = painter->device() ? painter->device()->devicePixelRatio() : 1.0;
    const DrawnPill& pill = drawnPill({.text = index.data(Qt::DisplayRole).toString(),
                                       .color = color,
                                       .font = font,
                                       .box = box.size(),
                                       .pixelRatio = pixelRatio});
    if (!pill.image.isNull())
        painter->drawPixmap(box.topLeft() + pill.offset, pill.image);
}

const PillDelegate::DrawnPill& PillDelegate::drawnPill(const PillKey& key) const
{
    // The returned reference holds until a later miss clears the map, so callers must use it at
    // once.
    if (const auto found = pills_.find(key); found != pills_.end())
        return found->second;
    // Clears the whole cache at the cap rather than evicting single entries; the pills on screen
    // are then drawn again once.
    if (pills_.size() >= kDrawnPillsKept)
        pills_.clear();
    // The box is placed at the origin, so the offset is measured from the cell box's top left.
    const QRect box(QPoint(0, 0), key.box);
    const QRect pill = pillRect(box, pillSize(key.text, key.font));
    DrawnPill drawn{.image = {}, .offset = pill.topLeft()};
    if (!pill.isEmpty()) {
        // Sized in device pixels and then tagged with the ratio: a 58x20 pill at ratio 2 is a
        // 116x40 pixmap that paints as 58x20.
        drawn.image = QPixmap(pill.size() * key.pixelRatio);
        drawn.image.setDevicePixelRatio(key.pixelRatio);
        drawn.image.fill(Qt::transparent);
        QPainter painter(&drawn.image);
        const QColor pillColor = QColor::fromRgba(key.color);
        // Shifting the box by the pill's position puts the pill at the pixmap's origin; its
        // background is the text colour at 14 percent.
        paintPill(painter, box.translated(-pill.topLeft()), key.text, pillColor, tinted(pillColor, 14), key.font);
    }
    return pills_.emplace(key, std::move(drawn)).first->second;
}

QSize PillDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    const QVariant color = index.data(PillColorRole);
    if (!color.isValid())
        return QStyledItemDelegate::sizeHint(option, index);
    QFont font = option.font;
    font.setWeight(QFont::DemiBold);
    font.setPixelSize(AppTheme::light().captionBold.size);
    // The 12 and 8 px added here match the margins that paintPillOf takes off each cell.
    return pillSize(index.data(Qt::DisplayRole).toString(), font) + QSize(12, 8);
}

}  // namespace virav
