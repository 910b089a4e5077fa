/*
 * Shows a list of Tiles in a QListView: a title line with badge, tags and trailing text, wrapped
 * lines, icons or an avatar, an optional card or accent, and optional footers. TileDelegate
 * measures each tile in tileHeight and draws it in paint, and both rely on the same helpers so a
 * row is exactly as tall as what it draws. TileListView moves one shared row-actions widget over
 * the hovered, current or first row, tracked in actionRow_ and hoveredRow_. Footer controls become
 * index widgets chained into the Tab order. A factory installed once presents tiles to assistive
 * technology as list items, with the overlay controls as a trailing group.
 */
#include "features/common/tile_list.h"

#include "features/common/focus_parking.h"
#include "features/common/focus_reading.h"
#include "features/common/pill.h"
#include "features/common/styled_label.h"

#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QAccessibleWidget>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QResizeEvent>
#include <QTextLayout>

#include <algorithm>
#include <utility>

namespace virav {
namespace {

constexpr int kTileIconGap = 12;
constexpr int kTileLineGap = 3;
constexpr int kTitleGap = 8;
constexpr int kBadgeSize = 16;
constexpr int kFooterGap = 6;
constexpr int kAccentGap = 6;
constexpr int kAccentBarWidth = 3;
constexpr int kAccentTintPercent = 6;
constexpr int kChevronSize = 16;
constexpr int kCardGap = 10;
constexpr int kAvatarTintPercent = 8;
// The batch size handed to Batched layout mode. It is not used when setFitsContents switches to
// SinglePass.
constexpr int kTilesPerBatch = 30;
// The row of the tile whose footer holds a control.
constexpr char kFooterRowProperty[] = "viravTileFooterRow";

// The line's text wrapped to the width and cut after its last allowed line.
QStringList limitedLines(const TileLine& line, int width)
{
    // Every line is laid out in the line style's font, the same font wrappedHeight measures with.
    const QFont font = themeFont(line.style);
    QString text = line.text;
    // QTextLayout breaks only at QChar::LineSeparator, so hard newlines become forced breaks
    // inside one paragraph.
    text.replace(QLatin1Char('\n'), QChar::LineSeparator);
    QTextLayout layout(text, font);
    QTextOption option;
    // A word wider than the width is split rather than left running past the tile edge.
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    QStringList lines;
    layout.beginLayout();
    for (QTextLine textLine = layout.createLine(); textLine.isValid(); textLine = layout.createLine()) {
        // Clamped to 1 so a zero or negative width still lays out a line on each pass and the loop
        // ends.
        textLine.setLineWidth(std::max(width, 1));
        // Reached when this is the last allowed line. For example, with maxLines 2 the first line
        // is kept as wrapped and the second receives all remaining text, elided. With maxLines 0
        // this never holds, but paint calls this only when maxLines is above 0.
        if (lines.size() + 1 == line.maxLines) {
            // The rest of the text goes on the last line, cut where it no longer fits.
            QString rest = text.mid(textLine.textStart());
            // Forced breaks become spaces and simplified() collapses runs of whitespace, so the
            // last line elides as one run.
            rest.replace(QChar::LineSeparator, QLatin1Char(' '));
            const QString cut = QFontMetrics(font).elidedText(rest.simplified(), Qt::ElideRight, std::max(width, 1));
            lines << cut;
            break;
        }
        // The forced break character stays at the end of its line's text, so it is stripped before
        // drawing.
        lines << text.mid(textLine.textStart(), textLine.textLength()).remove(QChar::LineSeparator);
    }
    layout.endLayout();
    return lines;
}

// How many lines limitedLines makes, without cutting the last: a tile's height is measured far
// more often than it is drawn (a list measures every tile it lays out).
int limitedLineCount(const TileLine& line, int width)
{
    QString text = line.text;
    text.replace(QLatin1Char('\n'), QChar::LineSeparator);
    QTextLayout layout(text, themeFont(line.style));
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    int count = 0;
    layout.beginLayout();
    for (QTextLine textLine = layout.createLine(); textLine.isValid(); textLine = layout.createLine()) {
        textLine.setLineWidth(std::max(width, 1));
        // Stops at maxLines, so the count matches the lines limitedLines returns. For example,
        // text that wraps to three lines with maxLines 2 counts 2.
        if (++count == line.maxLines)
            break;
    }
    layout.endLayout();
    return count;
}

int wrappedHeight(const TileLine& line, int width)
{
    const QFontMetrics metrics(themeFont(line.style));
    if (line.maxLines > 0)
        return limitedLineCount(line, width) * metrics.lineSpacing();
    // Unlimited lines are measured word-wrapped inside a very tall box so the height is never
    // clipped. paint draws them with the same TextWordWrap flag.
    return metrics.boundingRect(QRect(0, 0, std::max(width, 1), 100000), Qt::TextWordWrap, line.text).height();
}

QFont trailingFont(const Tile& tile)
{
    // Trailing text without its own style uses the theme's small style.
    return themeFont(tile.trailingStyle.value_or(AppTheme::light().small));
}

// The title line is as tall as the tallest of the title, the first tag's pill and the trailing
// text. The pills from moreTags are not measured.
int titleHeight(const Tile& tile)
{
    const AppTheme theme = AppTheme::light();
    int height = QFontMetrics(themeFont(tile.titleStyle)).height();
    if (!tile.tag.isEmpty())
        height = std::max(height, pillSize(tile.tag, themeFont(theme.small)).height());
    if (!tile.trailing.isEmpty())
        height = std::max(height, QFontMetrics(trailingFont(tile)).height());
    return height;
}

// The column at the right end: the trailing text over the trailing lines.
QSize tileTrailingColumn(const Tile& tile)
{
    const AppTheme theme = AppTheme::light();
    int width = 0;
    int height = 0;
    if (!tile.trailing.isEmpty()) {
        const QFontMetrics metrics(trailingFont(tile));
        width = metrics.horizontalAdvance(tile.trailing);
        height = titleHeight(tile);
    }
    for (const TileLine& line : tile.trailingLines) {
        const QFontMetrics metrics(themeFont(line.style));
        width = std::max(width, metrics.horizontalAdvance(line.text));
        height += (height > 0 ? kTileLineGap : 0) + metrics.height();
    }
    return {width, height};
}

// What the title and the lines under it leave to the trailing column.
int tileTrailingRoom(const Tile& tile)
{
    const int width = tileTrailingColumn(tile).width();
    // An empty column takes no room at all, not even the gap.
    return width > 0 ? width + kTitleGap : 0;
}

int chevronRoom(const Tile& tile)
{
    return tile.chevron ? kChevronSize + kTitleGap : 0;
}

// What the row actions, or else the chevron, keep free of text at the right end of a tile.
int textRightInset(const Tile& tile)
{
    // The strip's own width and inset from the right edge, plus half a padding of air.
    if (tile.actionsWidth > 0)
        return TileDelegate::actionsInset(tile) + tile.actionsWidth + TileDelegate::kPaddingX / 2;
    return TileDelegate::kPaddingX + chevronRoom(tile);
}

void paintTileTag(QPainter& painter, int x, const QRect& titleBox, const QString& text, quint32 color)
{
    const QFont font = themeFont(AppTheme::light().small);
    const QSize size = pillSize(text, font);
    // The pill is as tall as the title line, and its fill is the tag colour tinted at 14 percent.
    paintPill(painter, QRect(QPoint(x, titleBox.top()), QSize(size.width(), titleBox.height())), text,
              QColor::fromRgba(color), QColor::fromRgba(AppTheme::tint(color, 14)), font);
}

int linesHeight(const Tile& tile, int width)
{
    int height = 0;
    for (const TileLine& line : tile.lines)
        height += kTileLineGap + wrappedHeight(line, width);
    return height;
}

int tagsWidth(const Tile& tile)
{
    const QFont font = themeFont(AppTheme::light().small);
    // Every pill, the first tag and each of moreTags, is followed by kTitleGap.
    int width = tile.tag.isEmpty() ? 0 : pillSize(tile.tag, font).width() + kTitleGap;
    for (const TileTag& tag : tile.moreTags)
        width += pillSize(tag.text, font).width() + kTitleGap;
    return width;
}

// On a narrow tile the trailing text goes on a line of its own under the others, rather than
// leaving the title less than half its line when the title is longer than that.
bool trailingStacks(const Tile& tile, int lineWidth)
{
    // Only bare trailing text can stack. Trailing lines keep their column beside the text instead.
    if (tile.trailing.isEmpty() || !tile.trailingLines.empty())
        return false;
    const int extras = (tile.badge ? kBadgeSize + kTitleGap / 2 : 0) + tagsWidth(tile);
    // For example, with lineWidth 160, a trailing room of 80 and no extras, titleRoom is 160 − 80
    // − 0 − 8 = 72. The text stacks when the title is wider than 72, since then 72 < min(title,
    // 80).
    const int titleRoom = lineWidth - tileTrailingRoom(tile) - extras - kTitleGap;
    const int title = QFontMetrics(themeFont(tile.titleStyle)).horizontalAdvance(tile.title);
    return titleRoom < std::min(title, lineWidth / 2);
}

int stackedTrailingHeight(const Tile& tile)
{
    return kTileLineGap + QFontMetrics(trailingFont(tile)).height();
}

// A tile as assistive technology reads it: a list item with the tile's texts, opened by pressing.
class TileItemAccessible : public QAccessibleInterface, public QAccessibleActionInterface {
public:
    // Holds a row, not a tile, so after setTiles it speaks for whatever tile now sits at that row.
    // The QPointer turns invalid when the view is destroyed.
    TileItemAccessible(TileListView* view, int row) : view_(view), row_(row) {}

    // Rows past the current count, left over after the list shrinks, report invalid and become
    // blank and invisible.
    bool isValid() const override { return view_ && row_ < view_->tiles().rowCount(); }
    // The item is not a QObject, which is why TileListAccessible::indexOfChild recognises items by
    // dynamic_cast.
    QObject* object() const override { return nullptr; }
    QWindow* window() const override { return view_ ? view_->window()->windowHandle() : nullptr; }
    QAccessibleInterface* parent() const override { return QAccessible::queryAccessibleInterface(view_.data()); }
    QAccessibleInterface* child(int) const override { return nullptr; }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    int row() const { return row_; }
    const TileListView* view() const { return view_.data(); }

    QString text(QAccessible::Text kind) const override
    {
        if (!isValid())
            return {};
        if (kind == QAccessible::Name)
            return view_->tiles().rowAt(row_).accessibleText();
        if (kind == QAccessible::Description)
            return view_->tiles().rowAt(row_).toolTip;
        return {};
    }
    void setText(QAccessible::Text, const QString&) override {}

    QRect rect() const override
    {
        if (!isValid())
            return {};
        const QRect box = view_->visualRect(view_->tiles().index(row_, 0));
        // visualRect is in viewport coordinates, and assistive technology expects screen
        // coordinates.
        return {view_->viewport()->mapToGlobal(box.topLeft()), box.size()};
    }
    QAccessible::Role role() const override { return QAccessible::ListItem; }
    QAccessible::State state() const override
    {
        QAccessible::State state;
        if (!isValid()) {
            state.invisible = true;
            return state;
        }
        const QModelIndex index = view_->tiles().index(row_, 0);
        state.focusable = true;
        state.focused = view_->hasFocus() && view_->currentIndex() == index;
        // Offscreen when the row's rectangle lies wholly outside the visible viewport.
        state.offscreen = !view_->viewport()->rect().intersects(view_->visualRect(index));
        return state;
    }

    void* interface_cast(QAccessible::InterfaceType type) override
    {
        // Only the action interface is offered, so a tool can press an item.
        return type == QAccessible::ActionInterface ? static_cast<QAccessibleActionInterface*>(this) : nullptr;
    }
    QStringList actionNames() const override { return {pressAction()}; }
    QStringList keyBindingsForAction(const QString&) const override { return {}; }
    void doAction(const QString& name) override
    {
        if (name != pressAction() || !isValid())
            return;
        // Pressing makes the row current and then opens it, as a click does through rowOpened.
        view_->setCurrentIndex(view_->tiles().index(row_, 0));
        emit view_->rowOpened(row_);
    }

private:
    QPointer<TileListView> view_;
    int row_;
};

// The controls placed over the tiles (footers, the row actions' strip), top to bottom: children of
// the list's viewport.
std::vector<QWidget*> tileOverlays(const QWidget& viewport)
{
    // Hidden widgets and separate windows are skipped. The stable sort by y keeps child order
    // among widgets on the same height.
    std::vector<QWidget*> shown;
    for (QObject* child : viewport.children()) {
        auto* widget = qobject_cast<QWidget*>(child);
        if (widget && !widget->isWindow() && !widget->isHidden())
            shown.push_back(widget);
    }
    std::stable_sort(shown.begin(), shown.end(), [](const QWidget* a, const QWidget* b) { return a->y() < b->y(); });
    return shown;
}

// The list's viewport for assistive technology: the group of the controls over the tiles, the
// list's last child. Qt's own list lists cells only, which left these controls out of the tree.
class TileControlsAccessible : public QAccessibleWidget {
public:
    explicit TileControlsAccessible(QWidget* viewport) : QAccessibleWidget(viewport, QAccessible::Grouping) {}

    // The list has the focus, not the group of its controls.
    QAccessible::State state() const override { return withOwnFocusOnly(QAccessibleWidget::state(), *widget()); }

    QAccessibleInterface* parent() const override
    {
        // The group's parent is the list that owns the viewport.
        return QAccessible::queryAccessibleInterface(widget()->parentWidget());
    }
    // Recomputed on every call, so indexes shift whenever an overlay is shown, hidden or moved.
    int childCount() const override { return int(tileOverlays(*widget()).size()); }
    QAccessibleInterface* child(int index) const override
    {
        const std::vector<QWidget*> shown = tileOverlays(*widget());
        return index >= 0 && size_t(index) < shown.size() ? QAccessible::queryAccessibleInterface(shown[size_t(index)])
                                                          : nullptr;
    }
    int indexOfChild(const QAccessibleInterface* child) const override
    {
        const std::vector<QWidget*> shown = tileOverlays(*widget());
        // Matches by the child's widget, so an interface of some other object gives -1.
        const auto found = std::find(shown.begin(), shown.end(), child ? child->object() : nullptr);
        return found == shown.end() ? -1 : int(found - shown.begin());
    }
};

// The list for assistive technology: one list item per tile, then the group of the controls over
// them while there are any.
class TileListAccessible : public QAccessibleWidget {
public:
    explicit TileListAccessible(TileListView* view) : QAccessibleWidget(view, QAccessible::List) {}
    // Deletes every item interface this list registered. Unused slots hold id 0 and are skipped.
    ~TileListAccessible() override
    {
        for (const QAccessible::Id id : items_) {
            if (id)
                QAccessible::deleteAccessibleInterface(id);
        }
    }
    TileListAccessible(const TileListAccessible&) = delete;
    TileListAccessible& operator=(const TileListAccessible&) = delete;

    // The overlay group counts as one extra child, placed after the last row, only while some
    // overlay is shown.
    int childCount() const override { return rows() + (hasControls() ? 1 : 0); }

    QAccessibleInterface* child(int index) const override
    {
        if (index >= 0 && index < rows())
            return item(index);
        // Index rows() is the viewport's own interface, which the factory supplies as
        // TileControlsAccessible.
        if (index == rows() && hasControls())
            return QAccessible::queryAccessibleInterface(view()->viewport());
        return nullptr;
    }

    int indexOfChild(const QAccessibleInterface* child) const override
    {
        if (!child)
            return -1;
        if (const auto* tile = dynamic_cast<const TileItemAccessible*>(child))
            return tile->view() == view() && tile->row() < rows() ? tile->row() : -1;
        return child->object() == view()->viewport() && hasControls() ? rows() : -1;
    }

    QAccessibleInterface* childAt(int x, int y) const override
    {
        const QPoint at = view()->viewport()->mapFromGlobal(QPoint(x, y));
        // Overlays lie on top of the tiles, so a point over one of them answers with the group
        // rather than the tile beneath.
        for (QWidget* overlay : tileOverlays(*view()->viewport())) {
            if (overlay->geometry().contains(at))
                return QAccessible::queryAccessibleInterface(view()->viewport());
        }
        const QModelIndex index = view()->indexAt(at);
        return index.isValid() ? item(index.row()) : nullptr;
    }

    QAccessibleInterface* focusChild() const override
    {
        // While the list has focus, the current row's item is the focused child.
        if (view()->hasFocus() && view()->currentIndex().isValid())
            return item(view()->currentIndex().row());
        return QAccessibleWidget::focusChild();
    }

private:
    TileListView* view() const { return static_cast<TileListView*>(widget()); }
    int rows() const { return view()->tiles().rowCount(); }
    bool hasControls() const { return !tileOverlays(*view()->viewport()).empty(); }

    QAccessibleInterface* item(int row) const
    {
        // The id cache grows with zeros up to the row asked for, and items are registered lazily
        // on first use. Ids are never dropped when rows go; those items simply report invalid.
        if (size_t(row) >= items_.size())
            items_.resize(size_t(row) + 1, 0);
        QAccessible::Id& id = items_[size_t(row)];
        if (!id)
            id = QAccessible::registerAccessibleInterface(new TileItemAccessible(view(), row));
        return QAccessible::accessibleInterface(id);
    }

    mutable std::vector<QAccessible::Id> items_;
};

QAccessibleInterface* tileListAccessible(const QString& className, QObject* object)
{
    // The list is recognised by its exact class name.
    if (className == QLatin1String(TileListView::staticMetaObject.className()))
        return new TileListAccessible(static_cast<TileListView*>(object));
    // The viewport is a plain QWidget. It is matched only when its parent is a TileListView and it
    // is that list's viewport, so other plain widgets fall through to nullptr and Qt's defaults.
    if (className == QLatin1String("QWidget")) {
        auto* view = qobject_cast<TileListView*>(object->parent());
        if (view && view->viewport() == object)
            return new TileControlsAccessible(view->viewport());
    }
    return nullptr;
}

}  // namespace

QString Tile::accessibleText() const
{
    // Read in the order title, tags, trailing text, trailing lines, then lines, one per line of
    // text.
    QStringList parts{title};
    if (!tag.isEmpty())
        parts << tag;
    for (const TileTag& more : moreTags)
        parts << more.text;
    if (!trailing.isEmpty())
        parts << trailing;
    for (const TileLine& line : trailingLines)
        parts << line.text;
    for (const TileLine& line : lines)
        parts << line.text;
    return parts.join(QLatin1Char('\n'));
}

QVariant TileListModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= rowCount())
        return {};
    // Display and accessible text share the tile's full text. A tooltip is offered only when the
    // tile has one.
    if (role == Qt::DisplayRole || role == Qt::AccessibleTextRole)
        return rowAt(index.row()).accessibleText();
    if (role == Qt::ToolTipRole && !rowAt(index.row()).toolTip.isEmpty())
        return plainToolTip(rowAt(index.row()).toolTip);
    return {};
}

TileDelegate::TileDelegate(QListView* view) : QStyledItemDelegate(view), view_(view)
{}

int TileDelegate::textLeft(const Tile& tile)
{
    // An icon or an avatar shifts the text right by its size plus a gap. Without either, text
    // starts at the padding.
    return kPaddingX + (tile.icon || !tile.avatar.isEmpty() ? tile.iconSize + kTileIconGap : 0);
}

int TileDelegate::gapBelow(const Tile& tile)
{
    // An accent tile's gap wins over a card's. The gap is part of the row's height but is never
    // painted.
    if (tile.accent)
        return kAccentGap;
    return tile.card ? kCardGap : 0;
}

int TileDelegate::actionsInset(const Tile& tile)
{
    // The strip sits half a padding from the right edge, moved further left past the chevron when
    // there is one.
    return kPaddingX / 2 + (tile.chevron ? kChevronSize + kPaddingX : 0);
}

int TileDelegate::tileHeight(const Tile& tile, int width)
{
    // The trailing column is taken from the text width only when it has lines. Bare trailing text
    // shares the title line or stacks.
    const int lineRoom = tile.trailingLines.empty() ? 0 : tileTrailingRoom(tile);
    const int textWidth = width - textLeft(tile) - textRightInset(tile) - lineRoom;
    int height = kPaddingY + std::max(titleHeight(tile), tile.icon ? tile.iconSize : 0) + linesHeight(tile, textWidth);
    // Passed the same width paint passes at its trailingStacks call. The two widths differ only by
    // lineRoom, which is 0 whenever stacking is possible.
    if (trailingStacks(tile, textWidth))
        height += stackedTrailingHeight(tile);
    // An avatar tile is at least as tall as the disc, which paint centres vertically.
    if (!tile.avatar.isEmpty())
        height = std::max(height, kPaddingY + tile.iconSize);
    height = std::max(height, kPaddingY + tileTrailingColumn(tile).height());
    if (tile.footerHeight > 0)
        height += kFooterGap + tile.footerHeight;
    // Padding below, one more pixel matching the footer cover's bottom margin of kPaddingY + 1,
    // then the unpainted gap.
    return height + kPaddingY + 1 + gapBelow(tile);
}

QSize TileDelegate::sizeHint(const QStyleOptionViewItem&, const QModelIndex& index) const
{
    const Tile& tile = static_cast<const TileListModel&>(*index.model()).rowAt(index.row());
    // Rows fill the viewport width, and their heights depend on it, which is why resizeEvent lays
    // the rows out again.
    const int width = view_->viewport()->width();
    return {width, tileHeight(tile, width)};
}

void TileDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    const AppTheme theme = AppTheme::light();
    const Tile& tile = static_cast<const TileListModel&>(*index.model()).rowAt(index.row());
    // Everything is drawn in the tile's box without its gap below.
    const QRect box = option.rect.adjusted(0, 0, 0, -gapBelow(tile));
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);

    // An accent draws a tinted rounded fill with a solid bar kAccentBarWidth wide down the left
    // edge.
    if (tile.accent) {
        const QColor accent = QColor::fromRgba(*tile.accent);
        painter->setPen(Qt::NoPen);
        painter->setBrush(QColor::fromRgba(AppTheme::tint(*tile.accent, kAccentTintPercent)));
        painter->drawRoundedRect(QRectF(box), 6, 6);
        painter->setBrush(accent);
        painter->drawRect(QRectF(box.left(), box.top(), kAccentBarWidth, box.height()));
    }
    if (tile.card) {
        painter->setPen(QPen(QColor::fromRgba(theme.divider), 1));
        painter->setBrush(QColor::fromRgba(theme.surface));
        // The half-pixel inset puts the 1-pixel outline on whole pixels.
        painter->drawRoundedRect(QRectF(box).adjusted(0.5, 0.5, -0.5, -0.5), theme.cardRadius, theme.cardRadius);
    }
    if (tile.chevron) {
        paintLineIcon(*painter, LineIcon::ChevronRight,
                      QRectF(box.right() - kPaddingX - kChevronSize, box.center().y() - kChevronSize / 2.0,
                             kChevronSize, kChevronSize),
                      QColor::fromRgba(theme.hintInk));
    }

    if (tile.icon) {
        paintLineIcon(*painter, *tile.icon,
                      QRectF(box.left() + kPaddingX, box.top() + kPaddingY, tile.iconSize, tile.iconSize),
                      QColor::fromRgba(tile.iconColor));
    } else if (!tile.avatar.isEmpty()) {
        // An icon sits at the top of the tile, but an avatar disc is centred on the tile's height.
        const QRectF disc(box.left() + kPaddingX, box.center().y() - tile.iconSize / 2.0, tile.iconSize, tile.iconSize);
        painter->setPen(Qt::NoPen);
        painter->setBrush(QColor::fromRgba(AppTheme::tint(tile.iconColor, kAvatarTintPercent)));
        painter->drawEllipse(disc);
        painter->setFont(themeFont(theme.heading));
        painter->setPen(QColor::fromRgba(tile.iconColor));
        painter->drawText(disc, Qt::AlignCenter, tile.avatar);
    }
    const auto* list = qobject_cast<const TileListView*>(view_);
    // The row under the live strip does not draw the action pictures, so the strip's real controls
    // are not doubled. The cast fails for a view that is not a TileListView, which then draws
    // pictures on every row.
    if (!tile.actionIcons.empty() && tile.actionsWidth > 0 && !(list && list->actionRow() == index.row())) {
        // Icons are centred in equal cells. For example, an actionsWidth of 72 with 3 icons gives
        // cells of 24, so an icon of size 16 starts 4 into its cell.
        const int cell = tile.actionsWidth / int(tile.actionIcons.size());
        // The same left edge placeRowActions gives the strip, so the pictures sit where the
        // controls appear.
        int cellLeft = box.right() + 1 - actionsInset(tile) - tile.actionsWidth;
        for (const TileActionIcon& action : tile.actionIcons) {
            paintLineIcon(*painter, action.icon,
                          QRectF(cellLeft + (cell - action.size) / 2.0, box.center().y() - action.size / 2.0,
                                 action.size, action.size),
                          QColor::fromRgba(action.color));
            cellLeft += cell;
        }
    }

    // The title line: title, badge and tag from the left, the trailing text at the right end.
    const int left = box.left() + textLeft(tile);
    const int right = box.right() - textRightInset(tile);
    // Lines leave room for the trailing column only when it has lines of its own.
    const int lineWidth = right - left - (tile.trailingLines.empty() ? 0 : tileTrailingRoom(tile));
    // Beside an avatar the title and its lines stand in the middle of the disc's height.
    const int textBlock = titleHeight(tile) + linesHeight(tile, lineWidth);
    const int textTop =
        box.top() + kPaddingY + (tile.avatar.isEmpty() ? 0 : std::max(0, (tile.iconSize - textBlock) / 2));
    const QRect titleBox(left, textTop, right - left, titleHeight(tile));
    const QFont smallFont = themeFont(theme.small);
    // Measured as tileHeight measures it, so the tile is as tall as what it draws.
    const bool stacked = trailingStacks(tile, box.width() - textLeft(tile) - textRightInset(tile));
    const int trailingWidth = stacked ? 0 : tileTrailingRoom(tile);
    int trailingY = titleBox.top();
    if (!tile.trailing.isEmpty() && !stacked) {
        painter->setFont(trailingFont(tile));
        painter->setPen(QColor::fromRgba(tile.trailingColor));
        painter->drawText(titleBox, Qt::AlignRight | Qt::AlignVCenter, tile.trailing);
        // Trailing lines start under the trailing text when it is drawn. Otherwise they start
        // level with the title.
        trailingY = titleBox.bottom() + 1 + kTileLineGap;
    }
    for (const TileLine& line : tile.trailingLines) {
        const QFont font = themeFont(line.style);
        const int height = QFontMetrics(font).height();
        painter->setFont(font);
        painter->setPen(QColor::fromRgba(line.color));
        // Right-aligned across the whole text width, so each trailing line ends at the tile's
        // right inset.
        painter->drawText(QRect(left, trailingY, right - left, height), Qt::AlignRight | Qt::AlignTop, line.text);
        trailingY += height + kTileLineGap;
    }
    const QFont titleFont = themeFont(tile.titleStyle);
    const int extras = (tile.badge ? kBadgeSize + kTitleGap / 2 : 0) + tagsWidth(tile);
    // The title gets what the trailing column, badge and tags leave, clamped at 0, and is elided
    // to fit.
    const int titleRoom = std::max(0, titleBox.width() - trailingWidth - extras - kTitleGap);
    const QString title = QFontMetrics(titleFont).elidedText(tile.title, Qt::ElideRight, titleRoom);
    painter->setFont(titleFont);
    painter->setPen(QColor::fromRgba(tile.titleColor));
    painter->drawText(titleBox, Qt::AlignLeft | Qt::AlignVCenter, title);
    // Badge and tags follow the elided title as drawn, not the room it was given.
    int x = left + QFontMetrics(titleFont).horizontalAdvance(title) + kTitleGap;
    if (tile.badge) {
        // Drawn half a gap left of x, so the badge sits closer to the title than the tags do.
        paintLineIcon(*painter, *tile.badge,
                      QRectF(x - kTitleGap / 2, titleBox.center().y() - kBadgeSize / 2.0, kBadgeSize, kBadgeSize),
                      QColor::fromRgba(tile.badgeColor));
        x += kBadgeSize + kTitleGap / 2;
    }
    if (!tile.tag.isEmpty()) {
        paintTileTag(*painter, x, titleBox, tile.tag, tile.tagColor);
        x += pillSize(tile.tag, smallFont).width() + kTitleGap;
    }
    for (const TileTag& tag : tile.moreTags) {
        paintTileTag(*painter, x, titleBox, tag.text, tag.color);
        x += pillSize(tag.text, smallFont).width() + kTitleGap;
    }

    // Lines start below the taller of the title line and the icon, as tileHeight counts them.
    int y = textTop + std::max(titleHeight(tile), tile.icon ? tile.iconSize : 0);
    const int width = lineWidth;
    for (const TileLine& line : tile.lines) {
        y += kTileLineGap;
        // The height is taken from wrappedHeight so each line advances exactly as it was measured.
        const int height = wrappedHeight(line, width);
        painter->setFont(themeFont(line.style));
        painter->setPen(QColor::fromRgba(line.color));
        // Limited lines are drawn one per lineSpacing, matching limitedLineCount × lineSpacing in
        // the height.
        if (line.maxLines > 0) {
            const int spacing = QFontMetrics(painter->font()).lineSpacing();
            int lineTop = y;
            for (const QString& text : limitedLines(line, width)) {
                painter->drawText(QRect(left, lineTop, width, spacing), Qt::AlignLeft | Qt::AlignTop, text);
                lineTop += spacing;
            }
        } else {
            painter->drawText(QRect(left, y, width, height), Qt::TextWordWrap | Qt::AlignLeft | Qt::AlignTop,
                              line.text);
        }
        y += height;
    }
    if (stacked) {
        // Stacked trailing text goes on its own line under the last line, left-aligned, in the
        // room stackedTrailingHeight added.
        const QFont font = trailingFont(tile);
        painter->setFont(font);
        painter->setPen(QColor::fromRgba(tile.trailingColor));
        painter->drawText(QRect(left, y + kTileLineGap, width, QFontMetrics(font).height()),
                          Qt::AlignLeft | Qt::AlignVCenter, tile.trailing);
    }

    // Only plain tiles get a divider, and never after the last row.
    if (!tile.accent && !tile.card && index.row() + 1 < index.model()->rowCount()) {
        painter->setPen(QPen(QColor::fromRgba(theme.divider), 1));
        painter->drawLine(box.left(), box.bottom(), box.right(), box.bottom());
    }
    if (option.state & QStyle::State_HasFocus) {
        painter->setPen(QPen(QColor::fromRgba(theme.secondary), 2));
        painter->setBrush(Qt::NoBrush);
        painter->drawRoundedRect(QRectF(box).adjusted(1, 1, -1, -1), 6, 6);
    }
    painter->restore();
}

TileListView::TileListView(QWidget* parent) : QListView(parent), model_(new TileListModel(this))
{
    // The static makes the factory install once per process, when the first list is built.
    static const bool readable = (QAccessible::installFactory(&tileListAccessible), true);
    Q_UNUSED(readable);
    // Tile::key serves as the identity of a row in the model.
    model_->setColumns({.key = [](const Tile& tile) { return tile.key; }});
    setModel(model_);
    setItemDelegate(new TileDelegate(this));
    setFrameShape(QFrame::NoFrame);
    // Nothing is ever selected, but the current index still drives the focus ring, the strip and
    // the keys.
    setSelectionMode(QAbstractItemView::NoSelection);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setResizeMode(QListView::Adjust);
    setUniformItemSizes(false);
    // Each tile's height is measured from its wrapped text: a list of thousands lays out its first
    // tiles, shows them, and measures the rest a batch at a time between events. A batch is about a
    // tall window's worth of tiles, each measured while the window waits (Qt's hundred held it for
    // tens of milliseconds).
    setLayoutMode(QListView::Batched);
    setBatchSize(kTilesPerBatch);
    setSpacing(0);
    // A click on a tile opens it through the same rowOpened signal the keys and accessibility use.
    connect(this, &QAbstractItemView::clicked, this, [this](const QModelIndex& index) {
        if (index.isValid())
            emit rowOpened(index.row());
    });
}

void TileListView::keyPressEvent(QKeyEvent* event)
{
    // The keypad modifier is ignored so the keypad's Enter counts as plain.
    const bool plain = (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
    const QModelIndex current = currentIndex();
    if (plain && current.isValid()) {
        // Space opens the row and is consumed. Return and Enter open the row and then still reach
        // QListView's own handling.
        if (event->key() == Qt::Key_Space) {
            emit rowOpened(current.row());
            return;
        }
        if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)
            emit rowOpened(current.row());
    }
    QListView::keyPressEvent(event);
}

void TileListView::setTiles(std::vector<Tile> tiles)
{
    // The flag is cleared in the same step, so footers are removed once and setFooter sets it
    // again for the new list.
    if (std::exchange(hasFooters_, false)) {
        // Footers belong to one list; rows that the new list keeps would otherwise keep them.
        for (int row = 0; row < model_->rowCount(); ++row)
            setIndexWidget(model_->index(row, 0), nullptr);
    }
    model_->setRows(std::move(tiles));
    // Kept rows may have changed their lines, and with them their heights.
    scheduleDelayedItemsLayout();
    // A list that fits its contents changes its own height with the new rows.
    if (fitsContents_)
        updateGeometry();
    // Forgetting the hovered row makes the next mouse move place the strip again, even over the
    // same row.
    hoveredRow_ = -1;
    placeRowActions(currentIndex().isValid() ? currentIndex().row() : -1);
}

void TileListView::setRowActions(QWidget* actions)
{
    // The strip replaces any earlier one, which is deleted.
    delete rowActions_;
    rowActions_ = actions;
    // As a child of the viewport it lies over the tiles and counts among tileOverlays.
    rowActions_->setParent(viewport());
    // A control of the strip that is pressed or focused makes its row current, so the strip and the
    // focus stay with that row when the list reloads after the control's work.
    rowActions_->installEventFilter(this);
    // Only controls present now get the filter. Controls added to the strip later do not.
    for (QWidget* control : rowActions_->findChildren<QWidget*>())
        control->installEventFilter(this);
    // Tracking on both widgets delivers mouseMoveEvent with no button held, so the strip can
    // follow hovering.
    viewport()->setMouseTracking(true);
    setMouseTracking(true);
    placeRowActions(currentIndex().isValid() ? currentIndex().row() : -1);
}

void TileListView::placeRowActions(int row)
{
    if (!rowActions_)
        return;
    // With no row given the strip goes to the first row. A row past the end, or an empty list,
    // hides it.
    if (row < 0 && model_->rowCount() > 0)
        row = 0;
    if (row >= model_->rowCount())
        row = -1;
    if (row < 0) {
        rowActions_->hide();
    } else {
        const Tile& shown = model_->rowAt(row);
        // The tile box is in viewport coordinates, the strip's parent, without the gap below. The
        // strip is right-aligned at actionsInset and centred vertically.
        const QRect tile = visualRect(model_->index(row, 0)).adjusted(0, 0, 0, -TileDelegate::gapBelow(shown));
        const QSize size = rowActions_->sizeHint();
        rowActions_->setGeometry(QRect(QPoint(tile.right() - TileDelegate::actionsInset(shown) - size.width() + 1,
                                              tile.center().y() - size.height() / 2),
                                       size));
        rowActions_->show();
    }
    // Repaints and signals only when the row actually changes. A move of the same row just
    // repositions the strip.
    if (std::exchange(actionRow_, row) != row) {
        // The tiles it left and reached draw their action pictures again.
        viewport()->update();
        emit actionRowChanged(row);
    }
}

bool TileListView::eventFilter(QObject* watched, QEvent* event)
{
    auto* control = qobject_cast<QWidget*>(watched);
    // Only footer controls carry the row property, which setFooter sets.
    if (event->type() == QEvent::FocusIn && control && control->property(kFooterRowProperty).isValid()) {
        // Tab reaches the controls of tiles scrolled out of sight too: their tile comes into view,
        // so a key pressed next acts on what the user sees.
        scrollTo(model_->index(control->property(kFooterRowProperty).toInt(), 0));
        // Returns before the row-taking step below, so focusing a footer control does not make the
        // action row current.
        return QListView::eventFilter(watched, event);
    }
    const bool takesRow = event->type() == QEvent::MouseButtonPress || event->type() == QEvent::FocusIn;
    // A press on, or focus entering, a filtered widget makes actionRow_ current when it is not
    // current already.
    if (takesRow && actionRow_ >= 0 && actionRow_ != currentIndex().row())
        setCurrentIndex(model_->index(actionRow_, 0));
    return QListView::eventFilter(watched, event);
}

void TileListView::mouseMoveEvent(QMouseEvent* event)
{
    QListView::mouseMoveEvent(event);
    // Points outside every row leave the strip where it is. Each tile's gap is part of its row, so
    // it counts as that row.
    const QModelIndex under = indexAt(event->position().toPoint());
    if (under.isValid() && under.row() != hoveredRow_) {
        hoveredRow_ = under.row();
        placeRowActions(hoveredRow_);
    }
}

void TileListView::leaveEvent(QEvent* event)
{
    QListView::leaveEvent(event);
    // The pointer left for the strip itself: it stays where it is.
    if (rowActions_ && rowActions_->underMouse())
        return;
    hoveredRow_ = -1;
    // The strip returns to the current row, or to the first row when none is current.
    placeRowActions(currentIndex().isValid() ? currentIndex().row() : -1);
}

void TileListView::scrollContentsBy(int dx, int dy)
{
    QListView::scrollContentsBy(dx, dy);
    // Scrolling moves the tiles under the strip, so it is placed again on its row.
    placeRowActions(actionRow_);
}

void TileListView::currentChanged(const QModelIndex& current, const QModelIndex& previous)
{
    QListView::currentChanged(current, previous);
    // A current index that becomes invalid leaves the strip where it is.
    if (current.isValid())
        placeRowActions(current.row());
}

void TileListView::updateGeometries()
{
    QListView::updateGeometries();
    // Called after the rows are laid out, when the strip's row may have moved or changed height.
    placeRowActions(actionRow_);
}

void TileListView::setFitsContents(bool fits)
{
    fitsContents_ = fits;
    // A list that grows with its tiles measures them all anyway.
    setLayoutMode(fits ? QListView::SinglePass : QListView::Batched);
    setVerticalScrollBarPolicy(fits ? Qt::ScrollBarAlwaysOff : Qt::ScrollBarAsNeeded);
    // Fixed height with height-for-width lets the parent layout ask heightForWidth for the full
    // contents height.
    QSizePolicy policy(QSizePolicy::Expanding, fits ? QSizePolicy::Fixed : QSizePolicy::Expanding);
    policy.setHeightForWidth(fits);
    setSizePolicy(policy);
    updateGeometry();
}

int TileListView::contentsHeight(int width) const
{
    // Adds every tile's height at the width inside the frame, with no scroll bar because it is
    // switched off while fitting.
    const int inner = width - 2 * frameWidth();
    int height = 2 * frameWidth();
    for (const Tile& tile : model_->rows())
        height += TileDelegate::tileHeight(tile, inner);
    return height;
}

int TileListView::heightForWidth(int width) const
{
    // A list that does not fit its contents keeps QListView's own answer.
    return fitsContents_ ? contentsHeight(width) : QListView::heightForWidth(width);
}

QSize TileListView::sizeHint() const
{
    if (!fitsContents_)
        return QListView::sizeHint();
    // The height is measured at the list's current width.
    return {QListView::sizeHint().width(), contentsHeight(width())};
}

QSize TileListView::minimumSizeHint() const
{
    // The minimum is the full contents height, so a layout never squeezes a fitting list.
    return fitsContents_ ? QSize(0, contentsHeight(width())) : QListView::minimumSizeHint();
}

void TileListView::resizeEvent(QResizeEvent* event)
{
    QListView::resizeEvent(event);
    // Tiles wrap their lines, and stack their trailing text (a date) under them, by the width: a new
    // width means new heights. Qt's list lays its rows out again only when its height changes, so
    // a scroll bar that came with the rows (the viewport narrowed) left each tile as tall as the
    // wider list had measured it, and a stacked date was drawn under the next tile. (Taller tiles
    // keep the scroll bar that narrowed them, and shorter ones need none: this never see-saws.)
    if (event->oldSize().width() == event->size().width())
        return;
    // Every row is measured again at the new width.
    scheduleDelayedItemsLayout();
    if (fitsContents_)
        updateGeometry();
}

void TileListView::setFooter(int row, QWidget* controls)
{
    // row must be a row of the current tiles.
    const Tile& tile = model_->rowAt(row);
    // A see-through cover of the tile whose controls sit in the footer, under the text column.
    auto* cover = new QWidget;
    auto* layout = new QVBoxLayout(cover);
    // The controls line up under the text column. The stretch above pushes them to the bottom,
    // into the footer height that tileHeight added, and the bottom margin matches tileHeight's
    // kPaddingY + 1.
    layout->setContentsMargins(TileDelegate::textLeft(tile), 0, TileDelegate::kPaddingX, TileDelegate::kPaddingY + 1);
    layout->addStretch();
    layout->addWidget(controls, 0, Qt::AlignLeft);
    // The cover is named after its tile for assistive technology.
    cover->setAccessibleName(tile.title);
    if (!tile.key.isEmpty())
        setFocusRowKey(*cover, tile.key);
    hasFooters_ = true;
    // As an index widget, the cover is removed by the next setTiles.
    setIndexWidget(model_->index(row, 0), cover);
    // Made after everything else, the controls would come last in the Tab order: they follow the
    // list instead, row after row.
    QWidget* previous = this;
    // Searches back to the nearest earlier row whose footer has a Tab-focusable widget, and takes
    // its last one. For example, with footers on rows 1 and 4, row 4's controls follow row 1's
    // last control. With none, the chain starts at the list.
    for (int earlier = row - 1; earlier >= 0 && previous == this; --earlier) {
        if (const QWidget* footer = indexWidget(model_->index(earlier, 0))) {
            for (QWidget* child : footer->findChildren<QWidget*>()) {
                if (child->focusPolicy() & Qt::TabFocus)
                    previous = child;
            }
        }
    }
    // The controls widget itself and all its descendants, in the order findChildren returns them.
    QList<QWidget*> focusable{controls};
    focusable += controls->findChildren<QWidget*>();
    for (QWidget* child : focusable) {
        if (child->focusPolicy() & Qt::TabFocus) {
            QWidget::setTabOrder(previous, child);
            previous = child;
            // The row lets eventFilter scroll this tile into view when one of these controls gets
            // focus.
            child->setProperty(kFooterRowProperty, row);
            child->installEventFilter(this);
        }
    }
}

}  // namespace virav
