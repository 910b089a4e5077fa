#pragma once

#include "core/state/async_value.h"
#include "core/state/provider_container.h"
#include "core/theme/app_theme.h"
#include "features/common/column_looks.h"
#include "features/common/data_table_view.h"
#include "features/common/row_table_model.h"

#include <QWidget>

class QLabel;

#include <concepts>
#include <functional>
#include <optional>
#include <vector>

namespace virav {

class LoadStateView;
class PagerBar;

// Where a paged list reads its page, its total and its order, and how it asks for others.
struct TablePaging {
    // The page shown, counted from 0.
    std::function<qint64()> page;
    // Every match of the query when known; while it loads or when it failed the page's rows stand in.
    std::function<std::optional<qint64>()> total = {};
    std::function<void(qint64 page)> setPage;
    // The query's sort rule, and how a click on a heading changes it (none: the headings do not sort).
    std::function<QString()> sortRule = {};
    std::function<void(const QString& rule)> setSortRule = {};
    // Runs before each new page reaches the model (for what the cells compare with, such as today).
    std::function<void()> beforeRows = {};
};

// The card of a list screen: the pager line over the table, or a spinner, "Error: …" or the empty
// state while there is nothing to show. show() wires it to the state objects of the list once; the
// rows then follow their state object, keeping the selection and scroll position across a reload.
class TableCard : public QWidget {
    Q_OBJECT

public:
    // Takes ownership of empty.
    explicit TableCard(QWidget* empty, QWidget* parent = nullptr);

    // The main text of an empty state. A search or a filter that leaves nothing hides the pager,
    // which would have told the count: this text is read as an alert instead, spoken as it appears.
    // Without a tone it takes its role's colour.
    static QLabel* emptyStateText(const QString& text, TextRole role, std::optional<TextTone> tone, QWidget* parent);

    DataTableView& view() const { return *view_; }
    PagerBar& pager() const { return *pager_; }
    const LoadStateView& states() const { return *states_; }

    // The card never gets so short that fewer rows show (with the pager, headings and scrollbar).
    void setMinimumRows(int rows);
    QSize minimumSizeHint() const override;

    // Shows the page of rows in model with model's declared columns; the pager and the sort arrow
    // follow paging, read again whenever one of the watched state objects changes. The card keeps
    // its own copy of rows (a family member may be made for the call); container and model must
    // outlive it.
    template <class Row, class... Watched>
    void follow(state::ProviderContainer& container, const state::ProviderOf<state::AsyncValue<std::vector<Row>>>& rows,
                RowTableModel<Row>& model, TablePaging paging, const Watched&... watched)
    {
        paging_ = std::move(paging);
        view_->setModel(&model);
        view_->setColumnLooks(columnLooks(model.columns(), bool(paging_.setSortRule)));
        std::vector<ColumnSort> sorts;
        for (const TableColumn<Row>& column : model.columns())
            sorts.push_back(column.sort);
        setSorts(std::move(sorts));
        // A copy: the argument may be a family member made for this call, gone when it returns.
        showRows_ = [this, &container, rows = state::ProviderOf<state::AsyncValue<std::vector<Row>>>(rows), &model] {
            const auto& page = container.read(rows);
            const auto showState = [this, &page] {
                followState(page.hasValue() ? std::optional(page.value().empty()) : std::nullopt, page.hasError(),
                            page.isLoading(), page.hasError() ? page.errorMessage() : QString());
            };
            // The rows and the pager's numbers are set before the rows' page shows: a pager that
            // shows is read out with the numbers it holds.
            if (!page.hasValue() || (page.hasError() && !page.isLoading())) {
                showState();
                return;
            }
            if (paging_.beforeRows)
                paging_.beforeRows();
            // The model shares the state's rows: the same rows again (a reload starting) are no change.
            const bool same = &model.rows() == &page.value();
            if constexpr (std::equality_comparable<Row>) {
                if (!same && model.rows() != page.value())
                    model.shareRows(page.sharedValue());
            } else if (!same) {
                model.shareRows(page.sharedValue());
            }
            rowsOnPage_ = qint64(page.value().size());
            showPager();
            showState();
        };
        container.listen(rows, this, [this](const auto&) { showRows_(); });
        (container.listen(watched, this,
                          [this](const auto&) {
                              showPager();
                              showSortIndicator();
                          }),
         ...);
        showRows_();
        showSortIndicator();
    }

signals:
    void rowOpened(int row);

private:
    void followState(std::optional<bool> empty, bool failed, bool loading, const QString& error);
    void setSorts(std::vector<ColumnSort> sorts);
    void showPager();
    void showSortIndicator();
    void onSortRequested(int column, Qt::SortOrder order);

    DataTableView* view_;
    PagerBar* pager_;
    LoadStateView* states_;
    TablePaging paging_;
    std::vector<ColumnSort> sorts_;
    std::function<void()> showRows_;
    std::optional<qint64> rowsOnPage_;
    int minimumRows_ = 0;
};

}  // namespace virav
