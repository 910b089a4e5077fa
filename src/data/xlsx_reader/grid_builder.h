#pragma once

#include "data/xlsx_reader/grid.h"
#include "data/xlsx_reader/read_limits.h"

namespace virav {

// Collects rows into a Grid while keeping it under the limits' number of cells and memory, so that
// a small file cannot ask for an enormous grid (a cell far to the right in every row, a line of
// commas, a long run of text).
class GridBuilder {
public:
    explicit GridBuilder(const ReadLimits& limits);

    // Throws GridReadError when the row would take the grid past maxCells or maxGridBytes.
    void add(QStringList&& row);
    Grid take() { return std::move(grid_); }

private:
    qint64 maxCells_;
    qint64 maxBytes_;
    qint64 cells_ = 0;
    qint64 bytes_ = 0;
    Grid grid_;
};

}  // namespace virav
