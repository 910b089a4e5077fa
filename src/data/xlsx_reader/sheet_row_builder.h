#pragma once

#include "data/xlsx_reader/read_limits.h"
#include "data/xlsx_reader/shared_string_lookup.h"

#include <QString>
#include <QStringList>

namespace virav {

class SharedStrings;
class SheetRows;

// Turns rows read into SheetRows into cell texts: "" in the columns a row skips, a shared-string
// cell looked up in the workbook's list (an index outside it reads as ""), and of two cells in one
// column the later. Not for use on two threads at once.
class SheetRowBuilder {
public:
    SheetRowBuilder(const SharedStrings& strings, QString partName, const ReadLimits& limits);

    // Throws GridReadError when the texts take the row past the limits' row bytes.
    QStringList build(const SheetRows& rows, qsizetype row);

private:
    SharedStringLookup sharedStrings_;
    QString partName_;
    qint64 maxRowBytes_;
};

}  // namespace virav
