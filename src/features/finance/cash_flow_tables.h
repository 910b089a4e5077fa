#pragma once

#include "core/finance/cash_flow_report.h"
#include "features/common/column_looks.h"
#include "features/common/data_table_view.h"
#include "features/common/row_table_model.h"

namespace virav {

// A table of all its rows at once, as tall as they are: the page around it scrolls, the table
// only sideways.
template <class Row>
class ReportTable : public DataTableView {
public:
    ReportTable(TableColumns<Row> columns, QWidget* parent = nullptr)
        : DataTableView(parent),
          model_(new RowTableModel<Row>(this))
    {
        model_->setColumns(std::move(columns));
        setModel(model_);
        setColumnLooks(columnLooks(model_->columns()));
        setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    }

    void setRows(std::vector<Row> rows)
    {
        model_->setRows(std::move(rows));
        fitHeight();
    }
    const RowTableModel<Row>& model() const { return *model_; }

private:
    void fitHeight();

    RowTableModel<Row>* model_;
};

// Expenses by category and month: "Category", "Jan" to "Dec", "Total".
TableColumns<CategoryRow> categoryMatrixColumns();
// Sales per client: "Client", "Invoices", "Invoiced", "Paid", "Due".
TableColumns<ClientRow> clientSalesColumns();

// Height of a report table showing rows rows, with its heading and a sideways scroll bar.
int reportTableHeight(const DataTableView& view, int rows);

template <class Row>
void ReportTable<Row>::fitHeight()
{
    setFixedHeight(reportTableHeight(*this, model_->rowCount()));
}

}  // namespace virav
