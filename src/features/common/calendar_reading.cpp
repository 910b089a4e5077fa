#include "features/common/calendar_reading.h"

#include "features/common/focus_reading.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QCalendarWidget>
#include <QCoreApplication>
#include <QItemSelectionModel>
#include <QPointer>
#include <QTableView>
#include <QWindow>

#include <map>
#include <optional>
#include <utility>

namespace virav {
namespace {

constexpr auto kGridName = "qt_calendar_calendarview";
constexpr auto kReadingName = "viravDayReading";

// Keeps a grid's reading with the grid itself, where its accessible reading finds it.
class DayReadingHolder : public QObject {
public:
    DayReadingHolder(DayReading read, QObject* grid) : QObject(grid), reading(std::move(read))
    {
        setObjectName(QLatin1String(kReadingName));
    }

    const DayReading reading;
};

const DayReadingHolder* readingOf(const QObject& grid)
{
    return dynamic_cast<const DayReadingHolder*>(
        grid.findChild<QObject*>(QLatin1String(kReadingName), Qt::FindDirectChildrenOnly));
}

// Where the days start: a row of weekday names above them, a column of week numbers before them.
int firstDayRow(const QCalendarWidget& calendar)
{
    return calendar.horizontalHeaderFormat() == QCalendarWidget::NoHorizontalHeader ? 0 : 1;
}

int firstDayColumn(const QCalendarWidget& calendar)
{
    return calendar.verticalHeaderFormat() == QCalendarWidget::NoVerticalHeader ? 0 : 1;
}

// The date of a day cell. The grid shows the month's weeks, with the ends of the months around it:
// a number above 7 in the first week belongs to the month before, one below 15 in the last two
// weeks to the month after.
std::optional<QDate> dateAt(const QCalendarWidget& calendar, const QModelIndex& index)
{
    const int week = index.row() - firstDayRow(calendar);
    if (week < 0 || index.column() < firstDayColumn(calendar))
        return std::nullopt;
    bool isNumber = false;
    const int day = index.data(Qt::DisplayRole).toInt(&isNumber);
    if (!isNumber || day < 1)
        return std::nullopt;
    QDate month(calendar.yearShown(), calendar.monthShown(), 1);
    if (week == 0 && day > 7)
        month = month.addMonths(-1);
    else if (week >= 4 && day < 15)
        month = month.addMonths(1);
    return QDate(month.year(), month.month(), day);
}

// One cell of the grid: a day, a weekday heading or a week number.
class DayCellAccessible : public QAccessibleInterface, public QAccessibleTableCellInterface {
public:
    DayCellAccessible(QTableView* grid, QCalendarWidget* calendar, int row, int column)
        : grid_(grid),
          calendar_(calendar),
          row_(row),
          column_(column)
    {}

    bool isValid() const override
    {
        return grid_ && calendar_ && grid_->model() && row_ < grid_->model()->rowCount() &&
               column_ < grid_->model()->columnCount();
    }
    QObject* object() const override { return nullptr; }
    QWindow* window() const override { return grid_ ? grid_->window()->windowHandle() : nullptr; }
    QAccessibleInterface* parent() const override { return QAccessible::queryAccessibleInterface(grid_.data()); }
    QAccessibleInterface* child(int) const override { return nullptr; }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }

    QString text(QAccessible::Text kind) const override
    {
        if (!isValid() || (kind != QAccessible::Name && kind != QAccessible::Description))
            return {};
        if (const std::optional<QDate> day = dateAt(*calendar_, index())) {
            const DayReadingHolder* holder = readingOf(*grid_);
            const DayWords words = holder && holder->reading
                                       ? holder->reading(*day)
                                       : DayWords{calendar_->locale().toString(*day, QLocale::LongFormat)};
            return kind == QAccessible::Name ? words.name : words.description;
        }
        if (kind == QAccessible::Description)
            return {};
        if (role() == QAccessible::ColumnHeader) {
            const int weekday = (calendar_->firstDayOfWeek() - 1 + column_ - firstDayColumn(*calendar_)) % 7 + 1;
            return calendar_->locale().dayName(weekday, QLocale::LongFormat);
        }
        const QString number = index().data(Qt::DisplayRole).toString();
        return number.isEmpty() ? QString()
                                : QCoreApplication::translate("virav::CalendarReading", "Week %1").arg(number);
    }
    void setText(QAccessible::Text, const QString&) override {}

    QRect rect() const override
    {
        if (!isValid())
            return {};
        const QRect box = grid_->visualRect(index());
        return {grid_->viewport()->mapToGlobal(box.topLeft()), box.size()};
    }
    QAccessible::Role role() const override
    {
        if (!isValid())
            return QAccessible::Cell;
        if (row_ < firstDayRow(*calendar_) && column_ >= firstDayColumn(*calendar_))
            return QAccessible::ColumnHeader;
        if (column_ < firstDayColumn(*calendar_) && row_ >= firstDayRow(*calendar_))
            return QAccessible::RowHeader;
        return QAccessible::Cell;
    }
    QAccessible::State state() const override
    {
        QAccessible::State state;
        if (!isValid()) {
            state.invalid = true;
            return state;
        }
        const QModelIndex at = index();
        state.invisible = !grid_->isVisible() || !grid_->viewport()->rect().intersects(grid_->visualRect(at));
        const Qt::ItemFlags flags = at.flags();
        state.disabled = !(flags & Qt::ItemIsEnabled);
        if (flags & Qt::ItemIsSelectable) {
            state.selectable = true;
            state.focusable = true;
        }
        state.selected = grid_->selectionModel() && grid_->selectionModel()->isSelected(at);
        // The day the arrows are on is focused only while the grid itself has the focus.
        state.focused = grid_->hasFocus() && grid_->currentIndex() == at;
        return state;
    }

    void* interface_cast(QAccessible::InterfaceType type) override
    {
        return type == QAccessible::TableCellInterface ? static_cast<QAccessibleTableCellInterface*>(this) : nullptr;
    }
    bool isSelected() const override { return state().selected; }
    QList<QAccessibleInterface*> columnHeaderCells() const override;
    QList<QAccessibleInterface*> rowHeaderCells() const override { return {}; }
    int columnIndex() const override { return column_; }
    int rowIndex() const override { return row_; }
    int columnExtent() const override { return 1; }
    int rowExtent() const override { return 1; }
    QAccessibleInterface* table() const override { return parent(); }

private:
    QModelIndex index() const { return grid_->model()->index(row_, column_); }

    QPointer<QTableView> grid_;
    QPointer<QCalendarWidget> calendar_;
    int row_;
    int column_;
};

// The month grid: a named table of day cells. Its children are numbered as Qt numbers those of a
// table view, whose focus and selection events name a cell by that number: row by row, with a
// place for the view's header row above the cells and its header column before them, counted
// although the grid hides both (those places hold no child). The calendar's weekday headings and
// week numbers are cells of the model, below and after those places.
class GridAccessible : public QAccessibleWidget, public QAccessibleTableInterface {
public:
    GridAccessible(QTableView* grid, QCalendarWidget* calendar)
        : QAccessibleWidget(grid, QAccessible::Table),
          calendar_(calendar)
    {}
    ~GridAccessible() override { forgetCells(); }

    QString text(QAccessible::Text kind) const override
    {
        // The month the grid shows, which its name alone does not tell.
        if (kind == QAccessible::Description && calendar_)
            return calendar_->locale().toString(QDate(calendar_->yearShown(), calendar_->monthShown(), 1),
                                                QStringLiteral("MMMM yyyy"));
        return QAccessibleWidget::text(kind);
    }

    int childCount() const override { return (rowCount() + kViewHeaders) * numberedColumns(); }
    QAccessibleInterface* child(int index) const override
    {
        if (index < 0 || index >= childCount())
            return nullptr;
        return cellAt(index / numberedColumns() - kViewHeaders, index % numberedColumns() - kViewHeaders);
    }
    int indexOfChild(const QAccessibleInterface* child) const override
    {
        if (!child || child->parent() != this)
            return -1;
        const auto* cell = const_cast<QAccessibleInterface*>(child)->tableCellInterface();
        return cell ? (cell->rowIndex() + kViewHeaders) * numberedColumns() + cell->columnIndex() + kViewHeaders : -1;
    }
    QAccessibleInterface* childAt(int x, int y) const override
    {
        const QModelIndex at = grid().indexAt(grid().viewport()->mapFromGlobal(QPoint(x, y)));
        return at.isValid() ? cellAt(at.row(), at.column()) : nullptr;
    }
    QAccessibleInterface* focusChild() const override
    {
        const QModelIndex current = grid().currentIndex();
        if (grid().hasFocus() && current.isValid())
            return cellAt(current.row(), current.column());
        return QAccessibleWidget::focusChild();
    }

    void* interface_cast(QAccessible::InterfaceType type) override
    {
        if (type == QAccessible::TableInterface)
            return static_cast<QAccessibleTableInterface*>(this);
        return QAccessibleWidget::interface_cast(type);
    }

    QAccessibleInterface* caption() const override { return nullptr; }
    QAccessibleInterface* summary() const override { return nullptr; }
    QAccessibleInterface* cellAt(int row, int column) const override
    {
        if (row < 0 || column < 0 || row >= rowCount() || column >= columnCount())
            return nullptr;
        if (cells_.empty())
            shape_ = {rowCount(), columnCount()};
        QAccessible::Id& id = cells_[{row, column}];
        if (!id)
            id =
                QAccessible::registerAccessibleInterface(new DayCellAccessible(&grid(), calendar_.data(), row, column));
        return QAccessible::accessibleInterface(id);
    }
    int selectedCellCount() const override { return int(selectedCells().size()); }
    QList<QAccessibleInterface*> selectedCells() const override
    {
        QList<QAccessibleInterface*> cells;
        if (!grid().selectionModel())
            return cells;
        for (const QModelIndex& index : grid().selectionModel()->selectedIndexes())
            cells << cellAt(index.row(), index.column());
        return cells;
    }
    QString columnDescription(int column) const override
    {
        QAccessibleInterface* heading = cellAt(0, column);
        return heading && heading->role() == QAccessible::ColumnHeader ? heading->text(QAccessible::Name) : QString();
    }
    QString rowDescription(int) const override { return {}; }
    int selectedColumnCount() const override { return 0; }
    int selectedRowCount() const override { return 0; }
    int columnCount() const override { return grid().model() ? grid().model()->columnCount() : 0; }
    int rowCount() const override { return grid().model() ? grid().model()->rowCount() : 0; }
    QList<int> selectedColumns() const override { return {}; }
    QList<int> selectedRows() const override { return {}; }
    bool isColumnSelected(int) const override { return false; }
    bool isRowSelected(int) const override { return false; }
    bool selectRow(int) override { return false; }
    bool selectColumn(int) override { return false; }
    bool unselectRow(int) override { return false; }
    bool unselectColumn(int) override { return false; }
    // A cell reads its date afresh each time; only a grid of another shape needs new cells.
    void modelChange(QAccessibleTableModelChangeEvent*) override
    {
        if (shape_ != std::pair{rowCount(), columnCount()})
            forgetCells();
    }

private:
    // The view's own header row and column, hidden, but counted in the numbering of the children.
    static constexpr int kViewHeaders = 1;

    int numberedColumns() const { return columnCount() + kViewHeaders; }
    QTableView& grid() const { return *static_cast<QTableView*>(widget()); }

    void forgetCells()
    {
        for (const auto& [place, id] : cells_)
            QAccessible::deleteAccessibleInterface(id);
        cells_.clear();
    }

    QPointer<QCalendarWidget> calendar_;
    mutable std::map<std::pair<int, int>, QAccessible::Id> cells_;
    mutable std::pair<int, int> shape_;  // (rows, columns) when the cells were made
};

QList<QAccessibleInterface*> DayCellAccessible::columnHeaderCells() const
{
    if (!isValid() || firstDayRow(*calendar_) == 0)
        return {};
    QAccessibleInterface* grid = parent();
    QAccessibleTableInterface* table = grid ? grid->tableInterface() : nullptr;
    QAccessibleInterface* heading = table ? table->cellAt(0, column_) : nullptr;
    return heading ? QList<QAccessibleInterface*>{heading} : QList<QAccessibleInterface*>{};
}

// Asked once per class of the grid, most derived first: the reading answers there, and only for
// a grid that readDaysInFull prepared.
QAccessibleInterface* gridAccessible(const QString& className, QObject* object)
{
    if (!object || !object->isWidgetType() || className != QLatin1String(object->metaObject()->className()) ||
        !readingOf(*object))
        return nullptr;
    auto* grid = qobject_cast<QTableView*>(object);
    QWidget* above = grid ? grid->parentWidget() : nullptr;
    while (above && !qobject_cast<QCalendarWidget*>(above))
        above = above->parentWidget();
    return above ? new GridAccessible(grid, static_cast<QCalendarWidget*>(above)) : nullptr;
}

}  // namespace

QWidget* calendarGrid(const QCalendarWidget& calendar)
{
    return calendar.findChild<QTableView*>(QLatin1String(kGridName));
}

void readDaysInFull(QCalendarWidget& calendar, const QString& gridName, DayReading reading)
{
    static const bool installed = (QAccessible::installFactory(&gridAccessible), true);
    Q_UNUSED(installed);
    QWidget* grid = calendarGrid(calendar);
    if (!grid)
        return;
    new DayReadingHolder(std::move(reading), grid);  // owned by the grid
    tellFocusOnCurrentPart(*grid);
    // Qt makes a widget's reading the first time anything asks for it, and keeps it: a reading
    // made before the grid was prepared (a change of name asks) is dropped, for the next to be ours.
    if (QAccessibleInterface* made = QAccessible::queryAccessibleInterface(grid);
        made && !dynamic_cast<GridAccessible*>(made))
        QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(made));
    grid->setAccessibleName(gridName);
}

}  // namespace virav
