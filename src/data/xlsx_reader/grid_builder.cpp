#include "data/xlsx_reader/grid_builder.h"

#include "data/xlsx_reader/grid_read_error.h"
#include "data/xlsx_reader/row_weight.h"

#include <algorithm>

namespace virav {

GridBuilder::GridBuilder(const ReadLimits& limits) : maxCells_(limits.maxCells), maxBytes_(limits.maxGridBytes)
{}

void GridBuilder::add(QStringList&& row)
{
    // An empty row still costs a list: count it as one cell, so a sheet of empty rows is bounded too.
    cells_ += std::max<qsizetype>(row.size(), 1);
    if (cells_ > maxCells_) {
        throw GridReadError(
            QStringLiteral("The file holds more than %1 cells, more than can be read safely.").arg(maxCells_));
    }
    bytes_ += RowWeight::of(row);
    if (bytes_ > maxBytes_) {
        throw GridReadError(QStringLiteral("The file holds more than %1 of cells, more than can be read safely.")
                                .arg(ReadLimits::sizeText(maxBytes_)));
    }
    grid_.append(std::move(row));
}

}  // namespace virav
