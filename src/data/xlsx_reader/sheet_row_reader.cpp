#include "data/xlsx_reader/sheet_row_reader.h"

#include "data/xlsx_reader/grid_read_error.h"
#include "data/xlsx_reader/number_text.h"
#include "data/xlsx_reader/row_weight.h"
#include "data/xlsx_reader/utf8_text.h"
#include "data/xlsx_reader/xlsx_reader.h"

#include <algorithm>
#include <cstring>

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

SheetRowReader::SheetRowReader(QString partName, const ReadLimits& limits, const SharedStrings& sharedStrings,
                               RowSink sink)
    : partName_(std::move(partName)),
      maxRowBytes_(limits.maxRowBytes),
      sharedStrings_(std::in_place, sharedStrings),
      sink_(std::move(sink))
{}

SheetRowReader::SheetRowReader(QString partName, const ReadLimits& limits, RowSink sink)
    : partName_(std::move(partName)),
      maxRowBytes_(limits.maxRowBytes),
      sink_(std::move(sink))
{}

void SheetRowReader::startElement(int depth, const char* name, const char* const* attributes)
{
    if (!name)
        return;
    if (rowDepth_ == 0) {
        if (isRow(name)) {
            rowDepth_ = depth;
            column_ = -1;
            nextColumn_ = 0;
            lastColumn_ = -1;
            rowCharacters_ = 0;
        }
        return;
    }
    if (isRow(name))
        throw GridReadError(QStringLiteral("The worksheet %1 holds a row inside another row.").arg(partName_));
    if (cellDepth_ == 0) {
        if (depth == rowDepth_ + 1 && named(name, 'c'))
            startCell(depth, attributes);
        return;
    }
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
    // UTF-8 never has fewer bytes than the text has UTF-16 units.
    checkWeight(text_.size() + size);
    text_.append(utf8, size);
}

void SheetRowReader::endElement(int depth)
{
    if (!textDepths_.empty() && textDepths_.back() == depth) {
        textDepths_.pop_back();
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
    QString text;
    if (cellType_ != CellType::Shared) {
        text = exactFromUtf8(text_);
    } else if (const std::optional<qint64> index = NumberText::wholeNumber(QByteArrayView(text_)); index) {
        // A bad index is an unreadable value, not a broken file: it reads as empty.
        if (sharedStrings_)
            text = sharedStrings_->at(*index);
        else if (*index >= 0)
            sharedCells_.emplace_back(column_, *index);
    }
    checkWeight(text.size());
    rowCharacters_ += text.size();
    cells_.emplace_back(column_, std::move(text));
    lastColumn_ = std::max(lastColumn_, column_);
    nextColumn_ = column_ + 1;
}

void SheetRowReader::endRow()
{
    rowDepth_ = 0;
    QStringList texts(lastColumn_ + 1);
    for (auto& [column, text] : cells_)
        texts[column] = std::move(text);
    cells_.clear();
    sink_(std::move(texts));
    if (!sharedStrings_)
        stopReading();
}

void SheetRowReader::checkWeight(qint64 pending) const
{
    const qint64 cells = qint64(std::max(lastColumn_, column_)) + 1;
    if (RowWeight::kCellBytes * cells + 2 * (rowCharacters_ + pending) <= maxRowBytes_)
        return;
    throw GridReadError(QStringLiteral("A row of the worksheet %1 holds more than %2 of cells, more than can be read "
                                       "safely.")
                            .arg(partName_, ReadLimits::sizeText(maxRowBytes_)));
}

}  // namespace virav
