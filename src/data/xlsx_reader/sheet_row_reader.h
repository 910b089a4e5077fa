#pragma once

#include "data/xlsx_reader/grid.h"
#include "data/xlsx_reader/read_limits.h"
#include "data/xlsx_reader/shared_string_lookup.h"
#include "data/xlsx_reader/xml_part_parser.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <optional>
#include <utility>
#include <vector>

namespace virav {

class SharedStrings;

// Turns a worksheet's "row" elements into cell texts as the parser meets them, and hands each row
// to the sink: "" in the columns a row skips; a cell without a reference takes the column after the
// cell before it (the first column for the first), while one whose reference does not begin with a
// letter is dropped; of two cells in one column the later wins. Row numbers are ignored.
class SheetRowReader : public XmlPartHandler {
public:
    // A shared-string cell whose text is still to be looked up: its column and index.
    using SharedCell = std::pair<int, qint64>;

    // Looks shared-string cells up in sharedStrings as they come.
    SheetRowReader(QString partName, const ReadLimits& limits, const SharedStrings& sharedStrings, RowSink sink);
    // Reads the first row only and stops there, its shared-string cells left "" and listed in
    // sharedCells(), for a caller that reads only those strings.
    SheetRowReader(QString partName, const ReadLimits& limits, RowSink sink);

    // Throws GridReadError for a row inside a row, a cell past column XFD (which would otherwise ask
    // for a row of any length) and a row heavier than the limits' row bytes.
    void startElement(int depth, const char* name, const char* const* attributes) override;
    void endElement(int depth) override;
    void text(int depth, const char* utf8, int size) override;

    const std::vector<SharedCell>& sharedCells() const { return sharedCells_; }

private:
    enum class CellType { Stored, Shared, Inline };

    void startCell(int depth, const char* const* attributes);
    void endCell();
    void endRow();
    // Throws GridReadError when the row with `pending` more characters would pass the bound.
    void checkWeight(qint64 pending) const;

    QString partName_;
    qint64 maxRowBytes_;
    std::optional<SharedStringLookup> sharedStrings_;
    RowSink sink_;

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
    qint64 rowCharacters_ = 0;
    QByteArray text_;
    // Kept between rows to save allocations.
    std::vector<std::pair<int, QString>> cells_;
    std::vector<SharedCell> sharedCells_;
};

}  // namespace virav
