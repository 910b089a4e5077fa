#include "features/common/data_table_view.h"

#include <QHeaderView>
#include <QKeyEvent>

namespace virav {

DataTableView::DataTableView(QWidget* parent) : QTableView(parent)
{
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setWordWrap(false);
    setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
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
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    if (enter && currentIndex().isValid() && (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
        emit rowOpened(currentIndex().row());
        return;
    }
    QTableView::keyPressEvent(event);
}

}  // namespace virav
