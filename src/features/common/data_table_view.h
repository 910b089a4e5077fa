#pragma once

#include "features/common/table_columns.h"

#include <QPersistentModelIndex>
#include <QTableView>

#include <array>
#include <functional>
#include <vector>

namespace virav {

// The table of a list screen: whole rows are selected, a row opens with a double click (or a
// single one, where the screen asks for it) or with Enter, and a click on a sortable heading asks
// the screen's query controller to sort (the model itself never reorders: the query does, so paging
// and sorting stay together). Arrows move within the table; Tab, Shift+Tab and Ctrl+Tab leave it.
// Column widths are set once from their declarations, never measured per page; a text longer than
// its cell elides and shows whole in its tooltip. With the focus but no current row (an empty page,
// or rows that arrived after the click that focused it) the theme's focus ring outlines the view,
// since no cell is there to show it. Its cells are drawn by TableCellDelegate (table_cell_delegate.h):
// plain ones directly, the others by the style.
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

    // What sizes a column: its width rule, and how its cells are drawn (for measuring the sample).
    struct ColumnLook {
        ColumnWidth width;
        QFont::Weight weight = QFont::Normal;
        bool pill = false;
        bool sortable = false;
    };
    // Sizes the columns from their looks when the view is first shown (at once when it already
    // is), and again only when its font or style changes, or, for columns that fit their rows or
    // their figures, when the rows change. A column is never wider than its cap, not even when dragged.
    void setColumnLooks(std::vector<ColumnLook> looks);
    // The width the look gives column (in the view's current font and style).
    int widthFor(int column) const;
    void setModel(QAbstractItemModel* model) override;

signals:
    void rowOpened(int row);
    void sortRequested(int column, Qt::SortOrder order);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool viewportEvent(QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void changeEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;
    void scrollContentsBy(int dx, int dy) override;

private:
    void onHeadingClicked(int column);
    void applyColumnWidths();
    void keepUnderCap(int column, int newSize);
    void followRows();
    void fillWidth();
    int headingWidth(int column) const;
    int sampleWidth(const ColumnLook& look, const QString& sample) const;
    // The width the widest figure of a column's rows takes in its cell.
    int widestFigureWidth(int column) const;
    // The narrowest a filling column gives way to before the view scrolls sideways.
    int leastWidthOf(int column) const;
    bool showsViewFocus() const;
    void paintGrid(const QRegion& region);
    // Qt reads the current cell as focused whether or not the table has the focus, so a screen
    // reader would find a cell of a table the user has left still focused. The current cell is set
    // aside while the focus is elsewhere in the window and taken back when it returns.
    void setCurrentAside(Qt::FocusReason reason);
    void takeBackCurrent(Qt::FocusReason reason);

    std::vector<ColumnLook> looks_;
    bool widthsApplied_ = false;
    bool fitting_ = false;
    std::array<QMetaObject::Connection, 5> rowsChanged_;

    std::function<bool(int)> sortable_;
    int sortColumn_ = -1;
    Qt::SortOrder sortOrder_ = Qt::AscendingOrder;
    bool opensOnClick_ = false;
    QPersistentModelIndex currentAside_;
};

}  // namespace virav
