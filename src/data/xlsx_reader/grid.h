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

}  // namespace virav
