/*
 * Builds the expense list on top of TableCard: the column set with its widths, a delegate that
 * paints the attachment paperclip and the row's edit and delete icons, and the empty state shown
 * when there are no rows. The constructor hands the model and the expense rows provider to
 * follow(), and gives the attachments and action columns one shared delegate. Three inputs end in
 * the table's two signals, each carrying the row's expense: a click on an action icon through the
 * delegate's editorEvent, the Delete key through the table's event filter on its view, and a row
 * opened through TableCard.
 */
#include "features/finance/expenses_table.h"

#include "core/money/money.h"
#include "core/theme/app_theme.h"
#include "features/common/date_texts.h"
#include "features/common/line_icons.h"
#include "features/common/load_state_view.h"
#include "features/common/pager_bar.h"
#include "features/common/styled_label.h"

#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QStyle>
#include <QStyledItemDelegate>
#include <QVBoxLayout>

namespace virav {
namespace {

// The action column's width is derived from these two values: 3 × 8 + 2 × 18 + 16 = 76 pixels.
constexpr int kExpenseIconSize = 18;
constexpr int kExpenseIconGap = 8;

// The rectangles of a row's two buttons in the action cell: edit, then delete.
std::pair<QRect, QRect> expenseActionRects(const QRect& cell)
{
    // Centres the 18-pixel icons on the cell's middle. For example, a cell whose centre y is 20
    // gives a top of 11.
    const int top = cell.center().y() - kExpenseIconSize / 2;
    const QRect edit(cell.left() + kExpenseIconGap, top, kExpenseIconSize, kExpenseIconSize);
    // QRect::right() is left + width − 1, so the +1 is needed to start after the edit icon. For a
    // cell at x 0, edit covers 8..25, and delete starts at 34 and ends at 51.
    const QRect remove(edit.right() + 1 + kExpenseIconGap, top, kExpenseIconSize, kExpenseIconSize);
    return {edit, remove};
}

// Draws the paperclip before an attachment count, and the edit and delete buttons of a row; a
// click on a button asks the table for that action.
class ExpenseCellsDelegate : public QStyledItemDelegate {
public:
    // Parented to the table, so it is deleted with it. The model it references is also a child of
    // the table.
    ExpenseCellsDelegate(ExpensesTable& table, const RowTableModel<ExpenseListRow>& model)
        : QStyledItemDelegate(&table),
          table_(table),
          model_(model)
    {}

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        const AppTheme& theme = AppTheme::light();
        QStyleOptionViewItem item(option);
        initStyleOption(&item, index);
        // The text is cleared so the style draws only the background and selection, and the cell's
        // own content is then painted over them.
        item.text.clear();
        const QWidget* widget = option.widget;
        widget->style()->drawControl(QStyle::CE_ItemViewItem, &item, painter, widget);
        // The action cell holds only the two icons: edit in the primary colour, delete in the
        // danger colour.
        if (index.column() == ExpensesTable::ActionColumn) {
            const auto [edit, remove] = expenseActionRects(option.rect);
            paintLineIcon(*painter, LineIcon::Edit, edit, QColor::fromRgba(theme.primary));
            paintLineIcon(*painter, LineIcon::Delete, remove, QColor::fromRgba(theme.danger));
            return;
        }
        // Only the attachments column reaches this point. Its text is empty for a zero count, so
        // such a cell keeps just its background.
        const QString count = index.data().toString();
        if (count.isEmpty())
            return;
        const QColor grey = QColor::fromRgba(theme.hintInk);
        // A 16-pixel paperclip, 8 pixels in from the cell's left and centred vertically.
        const QRect clip(option.rect.left() + kExpenseIconGap, option.rect.center().y() - 8, 16, 16);
        paintLineIcon(*painter, LineIcon::Attach, clip, grey);
        // The pen change is saved and restored so it does not carry into the next cell painted
        // with the same painter.
        painter->save();
        painter->setPen(grey);
        // The count starts 4 pixels past the clip: (left + 8 + 15) − left + 4 = 27 pixels in.
        painter->drawText(option.rect.adjusted(clip.right() - option.rect.left() + 4, 0, 0, 0),
                          Qt::AlignLeft | Qt::AlignVCenter, count);
        painter->restore();
    }

    bool editorEvent(QEvent* event, QAbstractItemModel*, const QStyleOptionViewItem& option,
                     const QModelIndex& index) override
    {
        // Returning false leaves every other column, every other event, and any non-left button to
        // the default handling.
        if (index.column() != ExpensesTable::ActionColumn || event->type() != QEvent::MouseButtonRelease)
            return false;
        const auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->button() != Qt::LeftButton)
            return false;
        const auto [edit, remove] = expenseActionRects(option.rect);
        const OperationalExpense& expense = model_.rowAt(index.row()).expense;
        // Each hit area grows by 3 pixels on every side, giving a 24-pixel target. The icons are 8
        // pixels apart, so the two areas never overlap and a 2-pixel strip between them does
        // nothing.
        if (edit.adjusted(-3, -3, 3, 3).contains(mouse->position().toPoint())) {
            emit table_.editRequested(expense);
            return true;
        }
        if (remove.adjusted(-3, -3, 3, 3).contains(mouse->position().toPoint())) {
            emit table_.deleteRequested(expense);
            return true;
        }
        return false;
    }

private:
    ExpensesTable& table_;
    const RowTableModel<ExpenseListRow>& model_;
};

// The columns are pushed in the order of ExpensesTable::Column. The delegate and the event filter
// find the attachments and action columns by those enum values, so the order must stay in step.
// Rows are keyed by the expense uuid.
TableColumns<ExpenseListRow> expenseColumns()
{
    const AppTheme& theme = AppTheme::light();
    TableColumns<ExpenseListRow> columns{.key = [](const ExpenseListRow& row) { return row.expense.uuid; }};
    columns.columns.push_back({.heading = ExpensesTable::tr("Date"),
                               .text = [](const ExpenseListRow& row) { return shortDate(row.expense.expenseDate); },
                               .width = {.samples = shortDateSamples()}});
    columns.columns.push_back({.heading = ExpensesTable::tr("Category"),
                               .text = [](const ExpenseListRow& row) { return row.category; },
                               .width = {.sample = QStringLiteral("Professional Fees (Legal, Audit)"), .cap = 120}});
    columns.columns.push_back(
        {.heading = ExpensesTable::tr("Title"),
         .text = [](const ExpenseListRow& row) { return row.expense.title; },
         .weight = [](const ExpenseListRow&) -> std::optional<QFont::Weight> { return QFont::DemiBold; },
         // Caps that keep every column, the amount and the actions above all, in view in the smallest
         // window beside the sidebar, with the vertical scroll bar showing; the title takes whatever a
         // wider window leaves. Longer titles and category names elide and show whole in their
         // tooltips.
         .width = {.sample = QStringLiteral("Electricity bill for the main office, March"),
                   .cap = 140,
                   .fills = true}});
    columns.columns.push_back(
        {.heading = ExpensesTable::tr("Amount"),
         .text = [](const ExpenseListRow& row) { return Money::format(row.expense.amountCents); },
         .textLength = [](const ExpenseListRow& row) { return Money::formattedLength(row.expense.amountCents); },
         .numeric = true,
         // Never cut: ₱1,000,000,000.00 shows whole, as the total does.
         .width = {.sample = QStringLiteral("\u20B1999,999,999.99"), .fitsFigures = true}});
    columns.columns.push_back(
        {.heading = ExpensesTable::tr("Attachments"),
         // A column of counts as narrow as its figures: the heading is read and shown as its
         // tooltip, not drawn.
         .headingAsToolTip = true,
         .text =
             [](const ExpenseListRow& row) {
                 // A count of zero becomes empty text, which the delegate reads as "draw no
                 // paperclip".
                 return row.attachmentCount > 0 ? QString::number(row.attachmentCount) : QString();
             },
         .color = [hint = theme.hintInk](const ExpenseListRow&) -> std::optional<quint32> { return hint; },
         .accessibleText =
             [](const ExpenseListRow& row) {
                 // %n picks the plural form from the count.
                 return row.attachmentCount > 0 ? ExpensesTable::tr("%n attachment(s)", nullptr, row.attachmentCount)
                                                : ExpensesTable::tr("No attachments");
             },
         .width = {.fixed = 48}});
    columns.columns.push_back(
        {.heading = ExpensesTable::tr("Action"),
         .text = [](const ExpenseListRow&) { return QString(); },
         .accessibleText =
             [](const ExpenseListRow&) { return ExpensesTable::tr("Edit (Enter) or delete (Delete key)"); },
         .width = {.fixed = 3 * kExpenseIconGap + 2 * kExpenseIconSize + 16}});
    return columns;
}

// A receipt over "No expenses for the selected filter.", centred.
QWidget* expensesEmptyState()
{
    // Handed to TableCard's constructor as the widget it shows while the model has no rows.
    const AppTheme& theme = AppTheme::light();
    auto* empty = new QWidget;
    empty->setObjectName(QStringLiteral("expensesEmpty"));
    auto* icon = new QLabel(empty);
    icon->setPixmap(lineIcon(LineIcon::Receipt, QColor::fromRgba(theme.hintInk), 48).pixmap(48, 48));
    icon->setAccessibleName(ExpensesTable::tr("No expenses"));
    auto* text = TableCard::emptyStateText(ExpensesTable::tr("No expenses for the selected filter."), TextRole::Lead,
                                           std::nullopt, empty);
    text->setObjectName(QStringLiteral("emptyText"));
    text->setWordWrap(true);
    text->setAlignment(Qt::AlignCenter);
    auto* layout = new QVBoxLayout(empty);
    // The stretches above and below centre the icon and text vertically.
    layout->addStretch();
    layout->addWidget(icon, 0, Qt::AlignHCenter);
    layout->addWidget(text);
    layout->addStretch();
    return empty;
}

}  // namespace

// The empty state is built before the base class, which receives it. The model is parented to the
// table.
ExpensesTable::ExpensesTable(state::ProviderContainer& container, QWidget* parent)
    : TableCard(expensesEmptyState(), parent),
      model_(new RowTableModel<ExpenseListRow>(this))
{
    setObjectName(QStringLiteral("ExpensesTable"));
    view().setObjectName(QStringLiteral("expensesTable"));
    view().setAccessibleName(tr("Expenses"));
    // Names the load-state view that TableCard keeps as a direct child.
    findChild<LoadStateView*>(QString(), Qt::FindDirectChildrenOnly)->setObjectName(QStringLiteral("expensesStates"));
    // The whole filtered list shows at once: there is no page to tell.
    pager().hide();
    setMinimumRows(3);
    model_->setColumns(expenseColumns());
    // One delegate serves both columns; its paint branches on the column.
    auto* cells = new ExpenseCellsDelegate(*this, *model_);
    view().setItemDelegateForColumn(AttachmentsColumn, cells);
    view().setItemDelegateForColumn(ActionColumn, cells);
    // Filtering the view's events lets the Delete key be caught before the view handles it.
    view().installEventFilter(this);
    // A row opened through TableCard becomes an edit of that row's expense.
    connect(this, &TableCard::rowOpened, this, [this](int row) { emit editRequested(model_->rowAt(row).expense); });
    // The model takes its rows from the container's expense rows provider, with empty options.
    follow(container, expenseListRowsProvider, *model_, {});
}

// Delete with a valid current row asks to delete that row and consumes the key. Any other event,
// or Delete with no current row, goes on to TableCard's filter.
bool ExpensesTable::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == &view() && event->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent*>(event)->key() == Qt::Key_Delete) {
        const QModelIndex current = view().currentIndex();
        if (current.isValid()) {
            emit deleteRequested(model_->rowAt(current.row()).expense);
            return true;
        }
    }
    return TableCard::eventFilter(watched, event);
}

}  // namespace virav
