#include "data/xlsx_reader/grid_builder.h"

#include "data/xlsx_reader/grid_read_error.h"

#include <algorithm>

namespace virav {

GridBuilder::GridBuilder(qint64 maxCells) : maxCells_(maxCells)
{}

void GridBuilder::add(QStringList&& row)
{
    // An empty row still costs a list: count it as one cell, so a sheet of empty rows is bounded too.
    cells_ += std::max<qsizetype>(row.size(), 1);
    if (cells_ > maxCells_) {
        throw GridReadError(
            QStringLiteral("The file holds more than %1 cells, more than can be read safely.").arg(maxCells_));
    }
    grid_.append(std::move(row));
}

}  // namespace virav
