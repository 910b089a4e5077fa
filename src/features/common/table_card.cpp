/*
 * Builds the card's widgets once: a LoadStateView whose content page holds the pager above the
 * table and whose other page is the caller's empty state. The callbacks in paging_, set by
 * follow(), drive the pager, the sort arrows and the page requests. A sort click becomes a rule
 * through sorts_, and the current rule is matched back to a column to place the arrow.
 */
#include "features/common/table_card.h"

#include "features/common/announcement.h"
#include "features/common/load_state_view.h"
#include "features/common/pager_bar.h"
#include "features/common/styled_label.h"
#include "features/common/theme_roles.h"

#include <QHeaderView>
#include <QLabel>
#include <QScrollBar>
#include <QVBoxLayout>

#include <algorithm>

namespace virav {

TableCard::TableCard(QWidget* empty, QWidget* parent) : QWidget(parent)
{
    // The table and the pager are made where they stay, in the content page of the states: moved
    // there once made, each would be styled again while the window waits.
    states_ = new LoadStateView(this);
    auto* content = new QWidget(states_);
    pager_ = new PagerBar(content);
    pager_->setObjectName(QStringLiteral("pager"));
    view_ = new DataTableView(content);
    auto* contentLayout = new QVBoxLayout(content);
    setLayoutMargins(*contentLayout, Space::None);
    contentLayout->addWidget(pager_);
    contentLayout->addWidget(view_, 1);
    states_->setPages(content, empty);
    auto* layout = new QVBoxLayout(this);
    setLayoutMargins(*layout, Space::None);
    layout->addWidget(states_);

    connect(view_, &DataTableView::rowOpened, this, &TableCard::rowOpened);
    connect(view_, &DataTableView::sortRequested, this, &TableCard::onSortRequested);
    // Before follow() sets paging_, or when a list has no setPage, a page click does nothing.
    connect(pager_, &PagerBar::pageRequested, this, [this](qint64 page) {
        if (paging_.setPage)
            paging_.setPage(page);
    });
}

void TableCard::setMinimumRows(int rows)
{
    minimumRows_ = rows;
    updateGeometry();
}

QSize TableCard::minimumSizeHint() const
{
    const QSize base = QWidget::minimumSizeHint();
    // Zero or fewer rows leaves Qt's own hint.
    if (minimumRows_ <= 0)
        return base;
    const bool scrollBarShown = view_->horizontalScrollBarPolicy() == Qt::ScrollBarAlwaysOn;
    // Example: frame 1, heading 30, 10 rows of 28 and no forced scrollbar give 2 + 30 + 280 = 312;
    // with a pager 36 high and spacing 6, the height is at least 354.
    const int table = 2 * view_->frameWidth() + view_->horizontalHeader()->sizeHint().height() +
                      minimumRows_ * view_->verticalHeader()->defaultSectionSize() +
                      (scrollBarShown ? view_->horizontalScrollBar()->sizeHint().height() : 0);
    // A negative spacing from the layout counts as none.
    const int spacing = std::max(0, states_->widget(int(LoadStateView::Showing::Content))->layout()->spacing());
    return {base.width(), std::max(base.height(), pager_->sizeHint().height() + spacing + table)};
}

void TableCard::followState(std::optional<bool> empty, bool failed, bool loading, const QString& error)
{
    // An error shows only once loading has ended. During a reload, rows that are already known
    // stay shown, and a state with no value yet shows the spinner.
    if (failed && !loading)
        states_->showError(error);
    else if (empty)
        states_->showValue(*empty);
    else
        states_->showLoading();
}

QLabel* TableCard::emptyStateText(const QString& text, TextRole role, std::optional<TextTone> tone, QWidget* parent)
{
    // Read as an alert from its making, before assistive technology first asks for it.
    QLabel* label = tone ? styledLabel(QString(), role, *tone, parent) : styledLabel(QString(), role, parent);
    readAsAlert(*label);
    label->setText(text);
    return label;
}

void TableCard::setSorts(std::vector<ColumnSort> sorts)
{
    sorts_ = std::move(sorts);
    // Without a way to set the rule, no heading is offered for sorting.
    if (!paging_.setSortRule) {
        view_->setSortable({});
        return;
    }
    view_->setSortable(
        [this](int column) { return column >= 0 && column < int(sorts_.size()) && sorts_[size_t(column)].sorts(); });
}

void TableCard::showPager()
{
    // Nothing is shown until a page of rows has arrived. While the total is unknown, the page's
    // row count stands in: 25 rows with the total still loading tell the pager 25.
    if (!rowsOnPage_ || !paging_.page)
        return;
    const std::optional<qint64> total = paging_.total ? paging_.total() : std::nullopt;
    pager_->setWindow({.page = paging_.page(), .rows = *rowsOnPage_, .total = total.value_or(*rowsOnPage_)});
}

void TableCard::onSortRequested(int column, Qt::SortOrder order)
{
    // Clicks on a heading that does not sort, or past the known columns, are dropped.
    if (!paging_.setSortRule || column < 0 || column >= int(sorts_.size()) || !sorts_[size_t(column)].sorts())
        return;
    paging_.setSortRule(sorts_[size_t(column)].ruleFor(order));
}

void TableCard::showSortIndicator()
{
    const QString rule = paging_.sortRule ? paging_.sortRule() : QString();
    // An empty rule leaves the loop at once and hides the arrow. The first column whose rule
    // matches wins, and descending is checked first.
    for (int column = 0; !rule.isEmpty() && column < int(sorts_.size()); ++column) {
        const ColumnSort& sort = sorts_[size_t(column)];
        if (sort.descending == rule || sort.ascending == rule) {
            view_->showSortIndicator(column, sort.descending == rule ? Qt::DescendingOrder : Qt::AscendingOrder);
            return;
        }
    }
    view_->hideSortIndicator();
}

}  // namespace virav
