#pragma once

#include "data/xlsx_reader/read_limits.h"
#include "data/xlsx_reader/shared_string_lookup.h"
#include "data/xlsx_reader/sheet_rows.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace virav {

class SharedStrings;

// Turns rows read into SheetRows into cell texts: "" in the columns a row skips, a shared-string
// cell looked up in the workbook's list (an index outside it, or none readable, reads as ""), and
// of two cells in one column the later. Not for use on two threads at once.
class SheetRowBuilder {
public:
    SheetRowBuilder(const SharedStrings& strings, QString partName, const ReadLimits& limits);

    // Throws GridReadError when the texts take the row past the limits' row bytes.
    QStringList build(const SheetRows& rows, qsizetype row);
    // The columns of the row last built whose shared string the list does not hold, in the order
    // of their cells.
    const QList<int>& missingTexts() const { return missingTexts_; }

private:
    QString textOf(const SheetRows& rows, const SheetRows::Cell& cell);

    SharedStringLookup sharedStrings_;
    QString partName_;
    qint64 maxRowBytes_;
    QList<int> missingTexts_;
};

}  // namespace virav
