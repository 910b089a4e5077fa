/*
 * Turns a worksheet's XML events into SheetRows batches. startElement tracks the open row, cell
 * and value element by depth, text gathers a value's bytes, and endElement closes them innermost
 * first. A cell is stored at its column as its own text or as a shared-string index; a row ends at
 * its widest column. Rows go to the sink in batches, or the first alone when only it is wanted,
 * after which reading stops. The weight is checked as text arrives and after each cell, so an
 * overweight row throws while it is read.
 */
#include "data/xlsx_reader/sheet_row_reader.h"

#include "data/xlsx_reader/grid_read_error.h"
#include "data/xlsx_reader/number_text.h"
#include "data/xlsx_reader/row_weight.h"
#include "data/xlsx_reader/xlsx_reader.h"

#include <algorithm>
#include <cstring>
#include <utility>

namespace virav {
namespace {

// Names are compared for every element of every cell: a one-letter name is checked without strcmp.
bool named(const char* name, char only)
{
    return name && name[0] == only && name[1] == '\0';
}

bool isRow(const char* name)
{
    return name && std::strcmp(name, "row") == 0;
}

}  // namespace

SheetRowReader::SheetRowReader(QString partName, const ReadLimits& limits, BatchSink sink, Rows which)
    : partName_(std::move(partName)),
      maxRowBytes_(limits.maxRowBytes),
      sink_(std::move(sink)),
      which_(which)
{}

// Empty batches are never sent; exchange leaves a fresh SheetRows for the rows that follow.
void SheetRowReader::flush()
{
    if (rows_.size() == 0)
        return;
    sink_(std::exchange(rows_, SheetRows()));
}

void SheetRowReader::startElement(int depth, const char* name, const char* const* attributes)
{
    if (!name)
        return;
    if (rowDepth_ == 0) {
        if (isRow(name)) {
            rowDepth_ = depth;
            // column_ -1 makes checkWeight count no cell yet; nextColumn_ 0 puts a first cell
            // without reference in the first column.
            column_ = -1;
            nextColumn_ = 0;
            lastColumn_ = -1;
            rowTextBytes_ = 0;
            rows_.beginRow();
        }
        return;
    }
    if (isRow(name))
        throw GridReadError(QStringLiteral("The worksheet %1 holds a row inside another row.").arg(partName_));
    if (cellDepth_ == 0) {
        // Only a "c" directly inside the row is a cell.
        if (depth == rowDepth_ + 1 && named(name, 'c'))
            startCell(depth, attributes);
        return;
    }
    // An inline string's text is every "t" below the cell, joined; a stored or shared value is
    // only the first "v" directly in the cell, and valueTaken_ ignores later ones.
    if (cellType_ == CellType::Inline) {
        if (named(name, 't'))
            textDepths_.push_back(depth);
    } else if (!valueTaken_ && textDepths_.empty() && depth == cellDepth_ + 1 && named(name, 'v')) {
        textDepths_.push_back(depth);
    }
}

void SheetRowReader::startCell(int depth, const char* const* attributes)
{
    const char* reference = nullptr;
    const char* type = "";
    for (const char* const* attribute = attributes; *attribute; attribute += 2) {
        if (named(*attribute, 'r'))
            reference = attribute[1];
        else if (named(*attribute, 't'))
            type = attribute[1];
    }
    // Without a reference the cell follows the previous one: after a cell at column 1, an
    // unreferenced cell takes column 2.
    column_ = reference ? XlsxReader::colIndex(QByteArrayView(reference)) : nextColumn_;
    if (column_ >= XlsxReader::kColumnCount) {
        throw GridReadError(
            reference ? QStringLiteral("The cell reference %1 in %2 lies past the last spreadsheet column, XFD.")
                            .arg(QString::fromUtf8(reference).left(32), partName_)
                      : QStringLiteral("A cell of %1 lies past the last spreadsheet column, XFD.").arg(partName_));
    }
    cellDepth_ = depth;
    valueTaken_ = false;
    text_.resize(0);
    if (std::strcmp(type, "inlineStr") == 0)
        cellType_ = CellType::Inline;
    else
        cellType_ = named(type, 's') ? CellType::Shared : CellType::Stored;
}

void SheetRowReader::text(int depth, const char* utf8, int size)
{
    if (textDepths_.empty() || textDepths_.back() != depth)
        return;
    checkWeight(text_.size() + size);
    text_.append(utf8, size);
}

void SheetRowReader::endElement(int depth)
{
    if (!textDepths_.empty() && textDepths_.back() == depth) {
        textDepths_.pop_back();
        // Closing an inline run leaves room for more runs; closing a value marks it taken.
        valueTaken_ = cellType_ != CellType::Inline;
    } else if (depth == cellDepth_) {
        endCell();
    } else if (depth == rowDepth_) {
        endRow();
    }
}

void SheetRowReader::endCell()
{
    cellDepth_ = 0;
    textDepths_.clear();
    // A reference that does not begin with a letter names no column: the cell is dropped.
    if (column_ < 0)
        return;
    if (cellType_ != CellType::Shared) {
        rows_.addCell(column_, text_);
        rowTextBytes_ += text_.size();
    } else {
        // A bad index is an unreadable value, not a broken file: the cell reads as empty.
        const std::optional<qint64> index = NumberText::wholeNumber(QByteArrayView(text_));
        if (index && *index >= 0)
            rows_.addSharedCell(column_, *index);
        else
            rows_.addUnreadableSharedCell(column_);
    }
    lastColumn_ = std::max(lastColumn_, column_);
    nextColumn_ = column_ + 1;
    checkWeight(0);
}

void SheetRowReader::endRow()
{
    rowDepth_ = 0;
    rows_.endRow(lastColumn_ + 1);
    // FirstOnly sends the single row and ends the parse there.
    if (which_ == Rows::FirstOnly) {
        flush();
        stopReading();
    } else if (rows_.size() >= kBatchRows || rows_.cellCount() >= kBatchCells || rows_.textBytes() >= kBatchTextBytes) {
        flush();
    }
}

void SheetRowReader::checkWeight(qint64 pending) const
{
    // Counts positions up to the widest cell so far or the open one; e.g. an open cell at column 9
    // with 100 text bytes weighs 24 × 10 + 2 × 100 = 440 bytes.
    const qint64 cells = qint64(std::max(lastColumn_, column_)) + 1;
    // UTF-8 never has fewer bytes than the text has UTF-16 units.
    if (RowWeight::kCellBytes * cells + 2 * (rowTextBytes_ + pending) > maxRowBytes_)
        throw RowWeight::tooHeavy(QStringLiteral("the worksheet ") + partName_, maxRowBytes_);
}

}  // namespace virav
