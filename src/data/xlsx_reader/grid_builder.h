#pragma once

#include "data/xlsx_reader/grid.h"

namespace virav {

// Collects rows into a Grid while keeping the total number of cells under a bound, so that a small
// file cannot ask for an enormous grid (a cell far to the right in every row, a line of commas).
class GridBuilder {
public:
    explicit GridBuilder(qint64 maxCells);

    // Throws GridReadError when the row would take the grid past maxCells.
    void add(QStringList&& row);
    Grid take() { return std::move(grid_); }

private:
    qint64 maxCells_;
    qint64 cells_ = 0;
    Grid grid_;
};

}  // namespace virav
