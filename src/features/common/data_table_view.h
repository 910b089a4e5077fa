#pragma once

#include <QTableView>

#include <functional>

namespace virav {

// The table of a list screen: whole rows are selected, a row opens with a double click (or a
// single one, where the screen asks for it) or with Enter, and a click on a sortable heading asks the screen's query controller to sort (the model
// itself never reorders: the query does, so paging and sorting stay together).
class DataTableView : public QTableView {
    Q_OBJECT

public:
    explicit DataTableView(QWidget* parent = nullptr);

    // Makes the headings clickable; sortFor(column) tells whether the column sorts. The indicator
    // shows the current sort (column, order) or none.
    void setSortable(std::function<bool(int column)> sortable);
    void showSortIndicator(int column, Qt::SortOrder order);
    void hideSortIndicator();
    // A single click opens the row; the second click of a double click then opens nothing more.
    void setOpensOnClick(bool opens) { opensOnClick_ = opens; }

signals:
    void rowOpened(int row);
    void sortRequested(int column, Qt::SortOrder order);

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void onHeadingClicked(int column);

    std::function<bool(int)> sortable_;
    int sortColumn_ = -1;
    Qt::SortOrder sortOrder_ = Qt::AscendingOrder;
    bool opensOnClick_ = false;
};

}  // namespace virav
