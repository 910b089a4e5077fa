#include "features/common/data_table_view.h"

#include "core/theme/app_theme.h"
#include "features/common/focus_ring.h"
#include "features/common/pill.h"
#include "features/common/table_cell_delegate.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QPainter>
#include <QStyleOptionHeader>

#include <algorithm>
#include <utility>

namespace virav {

DataTableView::DataTableView(QWidget* parent) : QTableView(parent)
{
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setWordWrap(false);
    setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    // Tab leaves the table for the next control; arrows move within it.
    setTabKeyNavigation(false);
    setTextElideMode(Qt::ElideRight);
    setItemDelegate(new TableCellDelegate(this));
    // The view strokes its grid a pixel at a time, a sixth of what a page of cells costs to paint;
    // paintGrid() fills the same solid lines instead. (Another line style is left to the view.)
    setGridStyle(Qt::NoPen);
    verticalHeader()->hide();
    horizontalHeader()->setHighlightSections(false);
    horizontalHeader()->setSectionsClickable(false);
    connect(this, &QAbstractItemView::clicked, this, [this](const QModelIndex& index) {
        if (opensOnClick_ && index.isValid())
            emit rowOpened(index.row());
    });
    connect(this, &QAbstractItemView::doubleClicked, this, [this](const QModelIndex& index) {
        if (!opensOnClick_ && index.isValid())
            emit rowOpened(index.row());
    });
    connect(horizontalHeader(), &QHeaderView::sectionClicked, this, &DataTableView::onHeadingClicked);
    connect(horizontalHeader(), &QHeaderView::sectionResized, this,
            [this](int column, int, int newSize) { keepUnderCap(column, newSize); });
}

void DataTableView::setColumnLooks(std::vector<ColumnLook> looks)
{
    looks_ = std::move(looks);
    widthsApplied_ = false;
    if (isVisible())
        applyColumnWidths();
}

int DataTableView::widthFor(int column) const
{
    if (column < 0 || column >= int(looks_.size()))
        return 0;
    const ColumnLook& look = looks_[size_t(column)];
    if (look.width.fixed > 0)
        return std::min(look.width.fixed, look.width.cap);
    const QHeaderView* heading = horizontalHeader();
    int width = headingWidth(column);
    // Room for the sort arrow, which shows only once the column sorts.
    if (look.sortable && !heading->isSortIndicatorShown())
        width += heading->sizeHint().height() + style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, heading);
    QStringList samples = look.width.samples;
    if (!look.width.sample.isEmpty())
        samples.prepend(look.width.sample);
    for (const QString& sample : samples)
        width = std::max(width, sampleWidth(look, sample) + (showGrid() ? 1 : 0));
    if (look.width.fitsRows && model()) {
        // Every row, also those scrolled out of view (a report's total comes last); a report has
        // only a few.
        QStyleOptionViewItem option;
        initViewItemOption(&option);
        for (int row = 0; row < model()->rowCount(); ++row) {
            const QModelIndex index = model()->index(row, column);
            width =
                std::max(width, itemDelegateForIndex(index)->sizeHint(option, index).width() + (showGrid() ? 1 : 0));
        }
    }
    if (look.width.fitsFigures && model())
        width = std::max(width, widestFigureWidth(column) + (showGrid() ? 1 : 0));
    return std::min(width, look.width.cap);
}

int DataTableView::leastWidthOf(int column) const
{
    const ColumnLook& look = looks_[size_t(column)];
    const int own = widthFor(column);
    if (look.width.yieldsTo.isEmpty())
        return own;
    return std::min(own, std::max(headingWidth(column), sampleWidth(look, look.width.yieldsTo)));
}

int DataTableView::widestFigureWidth(int column) const
{
    // A handful of the longest texts: with digits of one width (as in the theme's fonts) any one
    // of them is the widest, and a font whose digits differ still has its widest among them.
    constexpr size_t kMeasured = 8;
    qsizetype longest = 0;
    std::vector<QModelIndex> candidates;
    for (int row = 0; row < model()->rowCount(); ++row) {
        const QModelIndex index = model()->index(row, column);
        const QVariant counted = index.data(kTextLengthRole);
        const qsizetype length = counted.isValid() ? qsizetype(counted.toLongLong()) : index.data().toString().size();
        if (length > longest) {
            longest = length;
            candidates.clear();
        }
        if (length == longest && candidates.size() < kMeasured)
            candidates.push_back(index);
    }
    QStyleOptionViewItem option;
    initViewItemOption(&option);
    int widest = 0;
    for (const QModelIndex& index : candidates)
        widest = std::max(widest, itemDelegateForIndex(index)->sizeHint(option, index).width());
    return widest;
}

int DataTableView::sampleWidth(const ColumnLook& look, const QString& sample) const
{
    if (look.pill) {
        QFont font = this->font();
        font.setWeight(QFont::DemiBold);
        font.setPixelSize(AppTheme::light().captionBold.size);
        return pillSize(sample, font).width() + 12;
    }
    QStyleOptionViewItem option;
    initViewItemOption(&option);
    option.font.setWeight(look.weight);
    option.fontMetrics = QFontMetrics(option.font);
    option.text = sample;
    option.features |= QStyleOptionViewItem::HasDisplay;
    return style()->sizeFromContents(QStyle::CT_ItemViewItem, &option, QSize(), this).width();
}

int DataTableView::headingWidth(int column) const
{
    const QHeaderView* heading = horizontalHeader();
    if (!looks_[size_t(column)].width.wrapsHeading || !model())
        return heading->sectionSizeHint(column);
    // The heading's longest word as the style lays a section out: in the type and padding the style
    // sheet gives headings, which the header's own font (wider than the headings' caption type)
    // would overstate by a dozen pixels a word, enough to push a ten-column report past the window.
    QStyleOptionHeader option;
    option.initFrom(heading);
    option.state |= QStyle::State_Horizontal;
    option.orientation = Qt::Horizontal;
    option.section = column;
    int longestWord = 0;
    const QString text = model()->headerData(column, Qt::Horizontal).toString();
    for (const QString& word : text.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        option.text = word;
        longestWord = std::max(longestWord,
                               style()->sizeFromContents(QStyle::CT_HeaderSection, &option, QSize(), heading).width());
    }
    // The style keeps the sort arrow's room beside the label even where no arrow shows; a heading
    // laid out against it would lose its first letters.
    option.rect = QRect(0, 0, 1000, heading->sizeHint().height());
    const int arrowRoom = style()->subElementRect(QStyle::SE_HeaderArrow, &option, heading).width();
    return longestWord + std::max(arrowRoom, 0);
}

void DataTableView::setModel(QAbstractItemModel* model)
{
    for (QMetaObject::Connection& connection : rowsChanged_)
        disconnect(connection);
    currentAside_ = QPersistentModelIndex();
    QTableView::setModel(model);
    if (!model)
        return;
    rowsChanged_[0] = connect(model, &QAbstractItemModel::modelReset, this, &DataTableView::followRows);
    rowsChanged_[1] = connect(model, &QAbstractItemModel::rowsInserted, this, &DataTableView::followRows);
    rowsChanged_[2] = connect(model, &QAbstractItemModel::dataChanged, this, &DataTableView::followRows);
    rowsChanged_[3] = connect(model, &QAbstractItemModel::layoutChanged, this, &DataTableView::followRows);
    rowsChanged_[4] = connect(model, &QAbstractItemModel::rowsRemoved, this, &DataTableView::followRows);
}

void DataTableView::followRows()
{
    const bool fits = std::any_of(looks_.begin(), looks_.end(), [](const ColumnLook& look) {
        return look.width.fitsRows || look.width.fitsFigures || look.width.wrapsHeading;
    });
    if (fits && widthsApplied_)
        applyColumnWidths();
}

void DataTableView::fillWidth()
{
    QHeaderView* heading = horizontalHeader();
    const int columns = std::min(int(looks_.size()), heading->count());
    int others = 0;
    int filling = -1;
    for (int column = 0; column < columns; ++column) {
        if (looks_[size_t(column)].width.fills && filling < 0)
            filling = column;
        else
            others += heading->sectionSize(column);
    }
    if (filling < 0)
        return;
    const int room = viewport()->width() - others;
    fitting_ = true;
    heading->resizeSection(filling, std::max(leastWidthOf(filling), room));
    fitting_ = false;
}

void DataTableView::resizeEvent(QResizeEvent* event)
{
    QTableView::resizeEvent(event);
    if (widthsApplied_)
        fillWidth();
}

bool DataTableView::viewportEvent(QEvent* event)
{
    const bool handled = QTableView::viewportEvent(event);
    // A vertical scroll bar that comes or goes narrows or widens the viewport, not the view: the
    // filling column follows, or the table would scroll sideways by the bar's width.
    if (event->type() == QEvent::Resize && widthsApplied_)
        fillWidth();
    return handled;
}

void DataTableView::applyColumnWidths()
{
    if (looks_.empty())
        return;
    widthsApplied_ = true;
    QHeaderView* heading = horizontalHeader();
    heading->setSectionResizeMode(QHeaderView::Interactive);
    heading->setStretchLastSection(false);
    const int columns = std::min(int(looks_.size()), heading->count());
    bool twoLines = false;
    for (int column = 0; column < columns; ++column) {
        const int width = widthFor(column);
        heading->resizeSection(column, width);
        twoLines = twoLines || (looks_[size_t(column)].width.wrapsHeading && heading->sectionSizeHint(column) > width);
    }
    // A heading that breaks needs its second line; QHeaderView measures one.
    heading->setMinimumHeight(0);
    if (twoLines)
        heading->setMinimumHeight(heading->sizeHint().height() + heading->fontMetrics().lineSpacing());
    fillWidth();
}

void DataTableView::keepUnderCap(int column, int newSize)
{
    if (column < 0 || column >= int(looks_.size()))
        return;
    const int cap = looks_[size_t(column)].width.cap;
    if (!fitting_ && !looks_[size_t(column)].width.fills && newSize > cap)
        horizontalHeader()->resizeSection(column, cap);
}

void DataTableView::showEvent(QShowEvent* event)
{
    QTableView::showEvent(event);
    if (!widthsApplied_)
        applyColumnWidths();
}

void DataTableView::changeEvent(QEvent* event)
{
    QTableView::changeEvent(event);
    if (widthsApplied_ && (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange))
        applyColumnWidths();
}

bool DataTableView::showsViewFocus() const
{
    return hasFocus() && !currentIndex().isValid();
}

void DataTableView::paintEvent(QPaintEvent* event)
{
    QTableView::paintEvent(event);
    if (showGrid() && gridStyle() == Qt::NoPen)
        paintGrid(event->region());
    if (!showsViewFocus())
        return;
    QPainter painter(viewport());
    paintFocusRing(painter, QRectF(viewport()->rect()), 0);
}

// The lines QTableView draws under each row and after each column of the cells in region, up to the
// last row and column, in the style's grid colour.
void DataTableView::paintGrid(const QRegion& region)
{
    const QHeaderView& rows = *verticalHeader();
    const QHeaderView& columns = *horizontalHeader();
    if (rows.count() == 0 || columns.count() == 0)
        return;
    QStyleOptionViewItem option;
    initViewItemOption(&option);
    const QColor color = QColor::fromRgba(QRgb(style()->styleHint(QStyle::SH_Table_GridLineColor, &option, this)));
    const bool edgeLines = style()->styleHint(QStyle::SH_Table_AlwaysDrawLeftTopGridLines, &option, this);
    const bool rightToLeft = isRightToLeft();
    const int lastX = columns.length() - columns.offset() - (rightToLeft ? 0 : 1);
    const int lastY = rows.length() - rows.offset() - 1;
    QPainter painter(viewport());
    for (QRect dirty : region) {
        dirty.setBottom(std::min(dirty.bottom(), lastY));
        if (rightToLeft)
            dirty.setLeft(std::max(dirty.left(), viewport()->width() - lastX));
        else
            dirty.setRight(std::min(dirty.right(), lastX));
        if (!dirty.isValid())
            continue;
        int left = columns.visualIndexAt(dirty.left());
        int right = columns.visualIndexAt(dirty.right());
        if (rightToLeft)
            std::swap(left, right);
        left = left == -1 ? 0 : left;
        right = right == -1 ? columns.count() - 1 : right;
        const int top = rows.visualIndexAt(dirty.top());
        int bottom = rows.visualIndexAt(dirty.bottom());
        bottom = bottom == -1 ? rows.count() - 1 : bottom;
        if (top == -1 || top > bottom)
            continue;
        for (int visual = top; visual <= bottom; ++visual) {
            const int row = rows.logicalIndex(visual);
            if (!rows.isSectionHidden(row))
                painter.fillRect(dirty.left(), rowViewportPosition(row) + rowHeight(row) - 1, dirty.width(), 1, color);
        }
        for (int visual = left; visual <= right; ++visual) {
            const int column = columns.logicalIndex(visual);
            if (columns.isSectionHidden(column))
                continue;
            const int x = columnViewportPosition(column) + (rightToLeft ? 0 : columnWidth(column) - 1);
            painter.fillRect(x, dirty.top(), 1, dirty.height(), color);
        }
        // Where the style wants them, the edges a hidden heading would otherwise draw.
        if (edgeLines && columns.isHidden()) {
            const int row = rows.logicalIndex(top);
            if (!rows.isSectionHidden(row) && rowViewportPosition(row) == dirty.top())
                painter.fillRect(dirty.left(), dirty.top(), dirty.width(), 1, color);
        }
        if (edgeLines && rows.isHidden()) {
            const int column = columns.logicalIndex(left);
            if (!columns.isSectionHidden(column)) {
                const int x = columnViewportPosition(column) + (rightToLeft ? columnWidth(column) - 1 : 0);
                if (x == (rightToLeft ? dirty.right() : dirty.left()))
                    painter.fillRect(x, dirty.top(), 1, dirty.height(), color);
            }
        }
    }
}

void DataTableView::focusInEvent(QFocusEvent* event)
{
    takeBackCurrent(event->reason());
    QTableView::focusInEvent(event);
    viewport()->update();
}

void DataTableView::focusOutEvent(QFocusEvent* event)
{
    QTableView::focusOutEvent(event);
    setCurrentAside(event->reason());
    viewport()->update();
}

void DataTableView::setCurrentAside(Qt::FocusReason reason)
{
    // Only when the focus moves on within the window. A menu opened from the table hands the
    // focus back to it, and its action may read the row; another window (a dialog opened from the
    // row) leaves it the window's focus, on its row, for when the window is active again, and a
    // screen reader follows the active window.
    if (reason == Qt::PopupFocusReason || reason == Qt::ActiveWindowFocusReason || !selectionModel() ||
        !currentIndex().isValid())
        return;
    currentAside_ = currentIndex();
    selectionModel()->setCurrentIndex(QModelIndex(), QItemSelectionModel::NoUpdate);
}

void DataTableView::takeBackCurrent(Qt::FocusReason reason)
{
    const QPersistentModelIndex aside = std::exchange(currentAside_, QPersistentModelIndex());
    // A click puts the current cell where it lands; the one set aside would only scroll the view
    // under the pointer first.
    if (reason == Qt::MouseFocusReason || !aside.isValid() || !selectionModel() || currentIndex().isValid())
        return;
    // Where the keyboard left it, without scrolling: the row may have been scrolled away meanwhile.
    const bool scrolls = hasAutoScroll();
    setAutoScroll(false);
    selectionModel()->setCurrentIndex(aside, QItemSelectionModel::NoUpdate);
    setAutoScroll(scrolls);
}

void DataTableView::currentChanged(const QModelIndex& current, const QModelIndex& previous)
{
    QTableView::currentChanged(current, previous);
    // The outline comes or goes with the current row, all round the view, not only at the cells.
    if (current.isValid() != previous.isValid())
        viewport()->update();
}

void DataTableView::scrollContentsBy(int dx, int dy)
{
    QTableView::scrollContentsBy(dx, dy);
    // Scrolling moves the painted pixels, the outline with them; it must stay at the edges.
    if (showsViewFocus())
        viewport()->update();
}

void DataTableView::setSortable(std::function<bool(int column)> sortable)
{
    sortable_ = std::move(sortable);
    horizontalHeader()->setSectionsClickable(bool(sortable_));
}

void DataTableView::showSortIndicator(int column, Qt::SortOrder order)
{
    sortColumn_ = column;
    sortOrder_ = order;
    horizontalHeader()->setSortIndicatorShown(true);
    horizontalHeader()->setSortIndicator(column, order);
}

void DataTableView::hideSortIndicator()
{
    sortColumn_ = -1;
    horizontalHeader()->setSortIndicatorShown(false);
}

void DataTableView::onHeadingClicked(int column)
{
    if (!sortable_ || !sortable_(column))
        return;
    // A second click on the sorted column turns the order round.
    const Qt::SortOrder order =
        column == sortColumn_ && sortOrder_ == Qt::DescendingOrder ? Qt::AscendingOrder : Qt::DescendingOrder;
    emit sortRequested(column, order);
}

void DataTableView::keyPressEvent(QKeyEvent* event)
{
    // Ctrl+Tab (with Shift: backwards) also leaves the table, as it leaves a text box.
    const bool tab = event->key() == Qt::Key_Tab || event->key() == Qt::Key_Backtab;
    if (tab && (event->modifiers() & Qt::ControlModifier)) {
        const bool forward = event->key() == Qt::Key_Tab && !(event->modifiers() & Qt::ShiftModifier);
        QWidget::focusNextPrevChild(forward);
        return;
    }
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    if (enter && currentIndex().isValid() && (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
        emit rowOpened(currentIndex().row());
        return;
    }
    QTableView::keyPressEvent(event);
}

}  // namespace virav
