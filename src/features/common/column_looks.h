#pragma once

#include "features/common/data_table_view.h"
#include "features/common/table_columns.h"

#include <vector>

namespace virav {

// How a view draws declared columns: width, weight, pill and, where the view's headings sort
// (headingsSort), which headings take a click.
template <class Row>
std::vector<DataTableView::ColumnLook> columnLooks(const std::vector<TableColumn<Row>>& columns,
                                                   bool headingsSort = false)
{
    std::vector<DataTableView::ColumnLook> looks;
    looks.reserve(columns.size());
    for (const TableColumn<Row>& column : columns)
        looks.push_back({.width = column.width,
                         .weight = column.weight ? QFont::DemiBold : QFont::Normal,
                         .pill = column.pill,
                         .sortable = headingsSort && column.sort.sorts()});
    return looks;
}

}  // namespace virav
