#include "features/common/tile_list.h"

#include "features/common/pill.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QResizeEvent>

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

int wrappedHeight(const TileLine& line, int width)
{
    const QFontMetrics metrics(themeFont(line.style));
    return metrics.boundingRect(QRect(0, 0, std::max(width, 1), 100000), Qt::TextWordWrap, line.text).height();
}

QFont trailingFont(const Tile& tile)
{
    return themeFont(tile.trailingStyle.value_or(AppTheme::light().small));
}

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

int chevronRoom(const Tile& tile)
{
    return tile.chevron ? kChevronSize + kTitleGap : 0;
}

}  // namespace

QString Tile::accessibleText() const
{
    QStringList parts{title};
    if (!tag.isEmpty())
        parts << tag;
    if (!trailing.isEmpty())
        parts << trailing;
    for (const TileLine& line : lines)
        parts << line.text;
    return parts.join(QLatin1Char('\n'));
}

QVariant TileListModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= rowCount())
        return {};
    if (role == Qt::DisplayRole || role == Qt::AccessibleTextRole)
        return rowAt(index.row()).accessibleText();
    return {};
}

TileDelegate::TileDelegate(QListView* view) : QStyledItemDelegate(view), view_(view)
{}

int TileDelegate::textLeft(const Tile& tile)
{
    return kPaddingX + (tile.icon ? tile.iconSize + kTileIconGap : 0);
}

int TileDelegate::tileHeight(const Tile& tile, int width)
{
    const int textWidth = width - textLeft(tile) - kPaddingX - chevronRoom(tile);
    int height = kPaddingY + std::max(titleHeight(tile), tile.icon ? tile.iconSize : 0);
    for (const TileLine& line : tile.lines)
        height += kTileLineGap + wrappedHeight(line, textWidth);
    if (tile.footerHeight > 0)
        height += kFooterGap + tile.footerHeight;
    return height + kPaddingY + 1 + (tile.accent ? kAccentGap : 0);
}

QSize TileDelegate::sizeHint(const QStyleOptionViewItem&, const QModelIndex& index) const
{
    const Tile& tile = static_cast<const TileListModel&>(*index.model()).rowAt(index.row());
    const int width = view_->viewport()->width();
    return {width, tileHeight(tile, width)};
}

void TileDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    const AppTheme theme = AppTheme::light();
    const Tile& tile = static_cast<const TileListModel&>(*index.model()).rowAt(index.row());
    const QRect box = tile.accent ? option.rect.adjusted(0, 0, 0, -kAccentGap) : option.rect;
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);

    if (tile.accent) {
        const QColor accent = QColor::fromRgba(*tile.accent);
        painter->setPen(Qt::NoPen);
        painter->setBrush(QColor::fromRgba(AppTheme::tint(*tile.accent, kAccentTintPercent)));
        painter->drawRoundedRect(QRectF(box), 6, 6);
        painter->setBrush(accent);
        painter->drawRect(QRectF(box.left(), box.top(), kAccentBarWidth, box.height()));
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
    }

    // The title line: title, badge and tag from the left, the trailing text at the right end.
    const int left = box.left() + textLeft(tile);
    const int right = box.right() - kPaddingX - chevronRoom(tile);
    const QRect titleBox(left, box.top() + kPaddingY, right - left, titleHeight(tile));
    const QFont smallFont = themeFont(theme.small);
    int trailingWidth = 0;
    if (!tile.trailing.isEmpty()) {
        trailingWidth = QFontMetrics(trailingFont(tile)).horizontalAdvance(tile.trailing);
        painter->setFont(trailingFont(tile));
        painter->setPen(QColor::fromRgba(tile.trailingColor));
        painter->drawText(titleBox, Qt::AlignRight | Qt::AlignVCenter, tile.trailing);
        trailingWidth += kTitleGap;
    }
    const QFont titleFont = themeFont(tile.titleStyle);
    const int extras = (tile.badge ? kBadgeSize + kTitleGap / 2 : 0) +
                       (tile.tag.isEmpty() ? 0 : pillSize(tile.tag, smallFont).width() + kTitleGap);
    const int titleRoom = std::max(0, titleBox.width() - trailingWidth - extras - kTitleGap);
    const QString title = QFontMetrics(titleFont).elidedText(tile.title, Qt::ElideRight, titleRoom);
    painter->setFont(titleFont);
    painter->setPen(QColor::fromRgba(tile.titleColor));
    painter->drawText(titleBox, Qt::AlignLeft | Qt::AlignVCenter, title);
    int x = left + QFontMetrics(titleFont).horizontalAdvance(title) + kTitleGap;
    if (tile.badge) {
        paintLineIcon(*painter, *tile.badge,
                      QRectF(x - kTitleGap / 2, titleBox.center().y() - kBadgeSize / 2.0, kBadgeSize, kBadgeSize),
                      QColor::fromRgba(tile.badgeColor));
        x += kBadgeSize + kTitleGap / 2;
    }
    if (!tile.tag.isEmpty()) {
        const QColor tagColor = QColor::fromRgba(tile.tagColor);
        const QSize tagSize = pillSize(tile.tag, smallFont);
        paintPill(*painter, QRect(QPoint(x, titleBox.top()), QSize(tagSize.width(), titleBox.height())), tile.tag,
                  tagColor, QColor::fromRgba(AppTheme::tint(tile.tagColor, 14)), smallFont);
    }

    int y = box.top() + kPaddingY + std::max(titleHeight(tile), tile.icon ? tile.iconSize : 0);
    const int width = right - left;
    for (const TileLine& line : tile.lines) {
        y += kTileLineGap;
        const int height = wrappedHeight(line, width);
        painter->setFont(themeFont(line.style));
        painter->setPen(QColor::fromRgba(line.color));
        painter->drawText(QRect(left, y, width, height), Qt::TextWordWrap | Qt::AlignLeft | Qt::AlignTop, line.text);
        y += height;
    }

    if (!tile.accent && index.row() + 1 < index.model()->rowCount()) {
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
    setModel(model_);
    setItemDelegate(new TileDelegate(this));
    setFrameShape(QFrame::NoFrame);
    setSelectionMode(QAbstractItemView::NoSelection);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setResizeMode(QListView::Adjust);
    setUniformItemSizes(false);
    setSpacing(0);
}

void TileListView::setTiles(std::vector<Tile> tiles)
{
    model_->setRows(std::move(tiles));
    if (fitsContents_)
        updateGeometry();
}

void TileListView::setFitsContents(bool fits)
{
    fitsContents_ = fits;
    setVerticalScrollBarPolicy(fits ? Qt::ScrollBarAlwaysOff : Qt::ScrollBarAsNeeded);
    QSizePolicy policy(QSizePolicy::Expanding, fits ? QSizePolicy::Fixed : QSizePolicy::Expanding);
    policy.setHeightForWidth(fits);
    setSizePolicy(policy);
    updateGeometry();
}

int TileListView::contentsHeight(int width) const
{
    const int inner = width - 2 * frameWidth();
    int height = 2 * frameWidth();
    for (const Tile& tile : model_->rows())
        height += TileDelegate::tileHeight(tile, inner);
    return height;
}

int TileListView::heightForWidth(int width) const
{
    return fitsContents_ ? contentsHeight(width) : QListView::heightForWidth(width);
}

QSize TileListView::sizeHint() const
{
    if (!fitsContents_)
        return QListView::sizeHint();
    return {QListView::sizeHint().width(), contentsHeight(width())};
}

QSize TileListView::minimumSizeHint() const
{
    return fitsContents_ ? QSize(0, contentsHeight(width())) : QListView::minimumSizeHint();
}

void TileListView::resizeEvent(QResizeEvent* event)
{
    QListView::resizeEvent(event);
    // Tiles wrap their lines to the width, so a new width means new heights.
    if (fitsContents_ && event->oldSize().width() != event->size().width())
        updateGeometry();
}

void TileListView::setFooter(int row, QWidget* controls)
{
    const Tile& tile = model_->rowAt(row);
    // A see-through cover of the tile whose controls sit in the footer, under the text column.
    auto* cover = new QWidget;
    auto* layout = new QVBoxLayout(cover);
    layout->setContentsMargins(TileDelegate::textLeft(tile), 0, TileDelegate::kPaddingX, TileDelegate::kPaddingY + 1);
    layout->addStretch();
    layout->addWidget(controls, 0, Qt::AlignLeft);
    cover->setAccessibleName(tile.title);
    setIndexWidget(model_->index(row, 0), cover);
}

}  // namespace virav
