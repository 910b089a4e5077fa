#pragma once

#include "core/theme/app_theme.h"
#include "features/common/line_icons.h"
#include "features/common/row_table_model.h"

#include <QListView>
#include <QStyledItemDelegate>

#include <optional>
#include <vector>

namespace virav {

// One line of text under a tile's title, wrapped to the tile's width.
struct TileLine {
    QString text;
    quint32 color;
    AppTheme::TextStyle style;
    // At most this many lines, the last cut with "…"; 0: as many as the text needs.
    int maxLines = 0;
};

// A chip after a tile's title: the text in its colour on a light tint of it.
struct TileTag {
    QString text;
    quint32 color = 0;
};

// A picture of one of the list's row actions, drawn on every tile the strip does not stand on.
struct TileActionIcon {
    LineIcon icon;
    quint32 color = 0;
    int size = 20;
};

// One entry of a history list: an icon, a title line (title, an optional badge icon and tag, a
// trailing text at the right end) and lines under it, with a divider between entries.
struct Tile {
    // What tells the entries apart (a record's uuid): a reload that brings an entry back keeps it
    // current. Empty: a reload starts the list afresh.
    QString key;
    std::optional<LineIcon> icon;
    quint32 iconColor = 0;
    int iconSize = 20;
    // A disc of iconSize tinted with iconColor, holding this short text (an initial) in that
    // colour, in place of the icon.
    QString avatar;
    QString title;
    quint32 titleColor = 0;
    AppTheme::TextStyle titleStyle{};
    std::optional<LineIcon> badge;
    quint32 badgeColor = 0;
    QString tag;
    quint32 tagColor = 0;
    // Further chips after the tag, in order.
    std::vector<TileTag> moreTags;
    QString trailing;
    quint32 trailingColor = 0;
    std::vector<TileLine> lines;
    // Short lines stacked at the right end under the trailing text (a status, its date), each
    // right-aligned; the title and the lines keep clear of their column.
    std::vector<TileLine> trailingLines;
    // Room kept under the lines for controls placed over the tile (TileListView::setFooter).
    int footerHeight = 0;
    // Room kept at the right end for the list's row actions (TileListView::setRowActions).
    int actionsWidth = 0;
    // What the row actions look like on this tile (a switch on or off), each drawn in an equal
    // share of actionsWidth on every tile but the one the strip stands on: each entry shows its
    // own state, and a strip of as many controls as wide takes their place where it stands.
    std::vector<TileActionIcon> actionIcons;
    // Shown when the pointer rests on the tile: the whole of a text cut short.
    QString toolTip;
    // The trailing text's type, small unless given.
    std::optional<AppTheme::TextStyle> trailingStyle;
    // A tile of a colour-coded kind: tinted with the colour, a bar in it on the left edge, and a
    // small gap under it in place of the divider.
    std::optional<quint32> accent;
    // A grey chevron at the right end: the tile opens something.
    bool chevron = false;
    // Drawn as a card of its own (white, outlined, rounded) with a gap under it instead of the
    // divider, for a list of separate records on a page.
    bool card = false;

    // Every visible text, one per line: what assistive technology reads.
    QString accessibleText() const;
};

class TileListModel : public RowTableModel<Tile> {
    Q_OBJECT

public:
    using RowTableModel<Tile>::RowTableModel;

    int columnCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : 1; }
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
};

// Draws the tiles of a TileListModel; the height of a tile follows the width of the view.
class TileDelegate : public QStyledItemDelegate {
    Q_OBJECT

public:
    static constexpr int kPaddingX = 12;
    static constexpr int kPaddingY = 10;

    explicit TileDelegate(QListView* view);

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

    // Where a tile's text column starts, from the tile's left edge.
    static int textLeft(const Tile& tile);
    // The space under a tile that belongs to no tile (a card's or an accent's gap).
    static int gapBelow(const Tile& tile);
    // Where the row actions end, from the right edge of the tile.
    static int actionsInset(const Tile& tile);
    // The height of a tile drawn this wide.
    static int tileHeight(const Tile& tile, int width);

private:
    QListView* view_;
};

// A read-only list of tiles, scrolled by pixel. A new list of keyed tiles keeps the current tile
// (and the row actions on it) where the same key comes back; otherwise it resets the list. Lists
// are never a widget per entry; a few entries may carry controls of their own in their footer.
class TileListView : public QListView {
    Q_OBJECT

public:
    explicit TileListView(QWidget* parent = nullptr);

    void setTiles(std::vector<Tile> tiles);
    const TileListModel& tiles() const { return *model_; }

    // Places controls in the footer of a row (its tile keeps footerHeight free for them); they go
    // with the next setTiles.
    void setFooter(int row, QWidget* controls);

    // One strip of controls for the whole list (edit, delete…), not one per tile: it stands at the
    // right end of the tile under the pointer, else of the current tile, and hides while the list
    // is empty. Its controls act on actionRow(). The list takes ownership.
    void setRowActions(QWidget* actions);
    // The row the strip stands on; -1 when none.
    int actionRow() const { return actionRow_; }

    // Grows to show every tile instead of scrolling, for a list inside a scrolling page.
    void setFitsContents(bool fits);
    bool hasHeightForWidth() const override { return fitsContents_; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

signals:
    void actionRowChanged(int row);
    // A click on a tile, or Enter or Space while the list has the focus: the tile is opened.
    void rowOpened(int row);

protected:
    void resizeEvent(QResizeEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;
    void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;
    void updateGeometries() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    int contentsHeight(int width) const;
    void placeRowActions(int row);

    TileListModel* model_;
    bool fitsContents_ = false;
    QWidget* rowActions_ = nullptr;
    int hoveredRow_ = -1;
    int actionRow_ = -1;
    bool hasFooters_ = false;
};

}  // namespace virav
