/*
 * Builds a row's texts by sizing the list to the row's width, then writing each stored cell into
 * its column in order, so a later cell overwrites an earlier one. The weight follows each
 * replacement, and the missing shared-string columns are gathered for the same row.
 */
#include "data/xlsx_reader/sheet_row_builder.h"

#include "data/xlsx_reader/row_weight.h"
#include "data/xlsx_reader/sheet_rows.h"
#include "data/xlsx_reader/utf8_text.h"

namespace virav {

SheetRowBuilder::SheetRowBuilder(const SharedStrings& strings, QString partName, const ReadLimits& limits)
    : sharedStrings_(strings),
      partName_(std::move(partName)),
      maxRowBytes_(limits.maxRowBytes)
{}

QString SheetRowBuilder::textOf(const SheetRows& rows, const SheetRows::Cell& cell)
{
    // A later cell in the same column replaces the earlier one, and with it what was missing.
    if (!missingTexts_.isEmpty())
        missingTexts_.removeOne(cell.column);
    if (cell.sharedIndex == SheetRows::kOwnText)
        return exactFromUtf8(rows.text(cell));
    if (!sharedStrings_.holds(cell.sharedIndex)) {
        missingTexts_.append(cell.column);
        return {};
    }
    return sharedStrings_.at(cell.sharedIndex);
}

QStringList SheetRowBuilder::build(const SheetRows& rows, qsizetype row)
{
    missingTexts_.clear();
    QStringList cells(rows.width(row));
    // Starts from the positions' cost, at least one as in RowWeight::of; e.g. width 3 starts at 72
    // bytes, and a 10-character text adds 20.
    qint64 weight = RowWeight::kCellBytes * qMax<qint64>(cells.size(), 1);
    for (auto cell = rows.cellsBegin(row); cell != rows.cellsEnd(row); ++cell) {
        QString& text = cells[cell->column];
        weight -= 2 * qint64(text.size());  // a later cell in the same column replaces it
        text = textOf(rows, *cell);
        weight += 2 * qint64(text.size());
        // Checked after every cell, so an overweight row throws before its remaining cells are
        // decoded.
        if (weight > maxRowBytes_)
            throw RowWeight::tooHeavy(QStringLiteral("the worksheet ") + partName_, maxRowBytes_);
    }
    return cells;
}

}  // namespace virav
