#pragma once

#include "data/xlsx_reader/read_limits.h"
#include "data/xlsx_reader/sheet_rows.h"
#include "data/xlsx_reader/xml_part_parser.h"

#include <QByteArray>
#include <QString>

#include <functional>
#include <vector>

namespace virav {

// Reads a worksheet's "row" elements, as the parser meets them, into SheetRows, and hands them on
// in batches of whole rows: a cell without a reference takes the column after the cell before it
// (the first column for the first), while one whose reference does not begin with a letter is
// dropped. Row numbers are ignored. SheetRowBuilder makes the cell texts.
class SheetRowReader : public XmlPartHandler {
public:
    using BatchSink = std::function<void(SheetRows&& rows)>;
    enum class Rows { All, FirstOnly };

    // A batch ends after the row that takes it to one of these: a few batches in flight then hold a
    // few MiB, however wide or full the rows.
    static constexpr qsizetype kBatchRows = 256;
    static constexpr qsizetype kBatchCells = 64 * 1024;
    static constexpr qsizetype kBatchTextBytes = 512 * 1024;

    // FirstOnly hands on the first row and stops the parser there.
    SheetRowReader(QString partName, const ReadLimits& limits, BatchSink sink, Rows which = Rows::All);

    // Hands on the rows of an unfinished batch; for after the parser has finished.
    void flush();

    // Throws GridReadError for a row inside a row, a cell past column XFD (which would otherwise ask
    // for a row of any length) and a row heavier than the limits' row bytes.
    void startElement(int depth, const char* name, const char* const* attributes) override;
    void endElement(int depth) override;
    void text(int depth, const char* utf8, int size) override;

private:
    enum class CellType { Stored, Shared, Inline };

    void startCell(int depth, const char* const* attributes);
    void endCell();
    void endRow();
    // Throws GridReadError when the row with `pending` more bytes of text would pass the bound.
    void checkWeight(qint64 pending) const;

    QString partName_;
    qint64 maxRowBytes_;
    BatchSink sink_;
    Rows which_;
    SheetRows rows_;

    int rowDepth_ = 0;
    int cellDepth_ = 0;
    // The element whose own text is the cell's: the first "v" of a cell, or each "t" of an inline
    // string (a stack, for a run inside a run).
    std::vector<int> textDepths_;
    bool valueTaken_ = false;
    CellType cellType_ = CellType::Stored;
    int column_ = -1;
    int nextColumn_ = 0;
    int lastColumn_ = -1;
    qint64 rowTextBytes_ = 0;
    QByteArray text_;
};

}  // namespace virav
