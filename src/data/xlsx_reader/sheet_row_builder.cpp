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

QStringList SheetRowBuilder::build(const SheetRows& rows, qsizetype row)
{
    QStringList cells(rows.width(row));
    qint64 weight = RowWeight::kCellBytes * qMax<qint64>(cells.size(), 1);
    for (auto cell = rows.cellsBegin(row); cell != rows.cellsEnd(row); ++cell) {
        QString& text = cells[cell->column];
        weight -= 2 * qint64(text.size());  // a later cell in the same column replaces it
        text = cell->sharedIndex >= 0 ? sharedStrings_.at(cell->sharedIndex) : exactFromUtf8(rows.text(*cell));
        weight += 2 * qint64(text.size());
        if (weight > maxRowBytes_)
            throw RowWeight::tooHeavy(QStringLiteral("the worksheet ") + partName_, maxRowBytes_);
    }
    return cells;
}

}  // namespace virav
