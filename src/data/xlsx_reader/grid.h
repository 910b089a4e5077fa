#pragma once

#include <QList>
#include <QStringList>

#include <functional>

namespace virav {

// A sheet or CSV text as cell texts: rows in file order, each row's cells in column order. A cell
// is always a text, "" when empty; rows may differ in length. Callers treat row 0 as the header.
using Grid = QList<QStringList>;

// Receives the rows of a file one at a time, in file order, so a caller that needs only part of
// them (the header row) does not hold the whole grid.
using RowSink = std::function<void(QStringList&& row)>;

// Told, just before a workbook row reaches its RowSink, the columns of the row whose cell names a
// shared string that the workbook does not hold (an index past its list, or one that is no whole
// number). Such a cell reads as "", as an empty one does; a caller that leaves the row out for it
// can then say that the file, not the row, is at fault. Rows without such cells are not told.
using MissingTextSink = std::function<void(const QList<int>& columns)>;

}  // namespace virav
