/*
 * Rows are spans of one cell list: beginRow marks where a row's cells start, and endRow closes
 * that span with the row's width.
 */
#include "data/xlsx_reader/sheet_rows.h"

namespace virav {

void SheetRows::beginRow()
{
    rowStart_ = qsizetype(cells_.size());
}

void SheetRows::addCell(int column, QByteArrayView utf8)
{
    // An offset and a length rather than a pointer, so they stay valid as text_ grows.
    cells_.push_back({column, kOwnText, text_.size(), utf8.size()});
    text_.append(utf8);
}

void SheetRows::addSharedCell(int column, qint64 index)
{
    cells_.push_back({column, index, 0, 0});
}

void SheetRows::addUnreadableSharedCell(int column)
{
    cells_.push_back({column, kUnreadableIndex, 0, 0});
}

void SheetRows::endRow(int width)
{
    rows_.push_back({rowStart_, qsizetype(cells_.size()), width});
}

}  // namespace virav
