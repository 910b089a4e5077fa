#include "features/common/flow_layout.h"

#include <QWidget>

#include <algorithm>

namespace virav {

FlowLayout::FlowLayout(QWidget* parent, int horizontalSpacing, int verticalSpacing)
    : QLayout(parent),
      horizontalSpacing_(horizontalSpacing),
      verticalSpacing_(verticalSpacing)
{
    setContentsMargins(0, 0, 0, 0);
}

FlowLayout::~FlowLayout()
{
    for (QLayoutItem* item : items_)
        delete item;  // the layout owns its items (the widgets belong to the parent widget)
}

void FlowLayout::addItem(QLayoutItem* item)
{
    items_.push_back(item);
}

QLayoutItem* FlowLayout::itemAt(int index) const
{
    return index >= 0 && index < count() ? items_[size_t(index)] : nullptr;
}

QLayoutItem* FlowLayout::takeAt(int index)
{
    if (index < 0 || index >= count())
        return nullptr;
    QLayoutItem* item = items_[size_t(index)];
    items_.erase(items_.begin() + index);
    return item;
}

int FlowLayout::heightForWidth(int width) const
{
    return arrange(QRect(0, 0, width, 0), false);
}

QSize FlowLayout::minimumSize() const
{
    QSize size;
    for (const QLayoutItem* item : items_)
        size = size.expandedTo(item->minimumSize());
    const QMargins margins = contentsMargins();
    return size + QSize(margins.left() + margins.right(), margins.top() + margins.bottom());
}

QSize FlowLayout::sizeHint() const
{
    // One row of everything: the width it would like; the height follows heightForWidth.
    int width = 0;
    int height = 0;
    for (const QLayoutItem* item : items_) {
        if (item->isEmpty())
            continue;
        width += (width > 0 ? horizontalSpacing_ : 0) + item->sizeHint().width();
        height = std::max(height, item->sizeHint().height());
    }
    const QMargins margins = contentsMargins();
    return {width + margins.left() + margins.right(), height + margins.top() + margins.bottom()};
}

void FlowLayout::setGeometry(const QRect& rect)
{
    QLayout::setGeometry(rect);
    arrange(rect, true);
}

void FlowLayout::clear()
{
    while (QLayoutItem* item = takeAt(0)) {
        delete item->widget();
        delete item;
    }
}

int FlowLayout::arrange(const QRect& rect, bool apply) const
{
    const QRect area = rect.marginsRemoved(contentsMargins());
    int y = area.y();
    // One row at a time, so that the items of a row can be centred on its height.
    std::vector<std::pair<QLayoutItem*, QSize>> row;
    int rowWidth = 0;
    int rowHeight = 0;
    const auto placeRow = [&] {
        int x = area.x();
        for (const auto& [item, size] : row) {
            if (apply)
                item->setGeometry(QRect(QPoint(x, y + (rowHeight - size.height()) / 2), size));
            x += size.width() + horizontalSpacing_;
        }
    };
    for (QLayoutItem* item : items_) {
        if (item->isEmpty())
            continue;
        // An item wider than the row (a long name) takes the row and cuts its text, never sticking out.
        const QSize size(std::min(item->sizeHint().width(), std::max(area.width(), item->minimumSize().width())),
                         item->sizeHint().height());
        if (!row.empty() && rowWidth + horizontalSpacing_ + size.width() > area.width()) {
            placeRow();
            y += rowHeight + verticalSpacing_;
            row.clear();
            rowWidth = 0;
            rowHeight = 0;
        }
        rowWidth += (row.empty() ? 0 : horizontalSpacing_) + size.width();
        rowHeight = std::max(rowHeight, size.height());
        row.emplace_back(item, size);
    }
    placeRow();
    return y + rowHeight - rect.y() + contentsMargins().bottom();
}

}  // namespace virav
