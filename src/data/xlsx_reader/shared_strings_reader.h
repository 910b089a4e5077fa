#pragma once

#include <QStringList>

namespace virav {

class InflationBudget;
class ZipArchive;

// The workbook's shared-string table, "xl/sharedStrings.xml": one text per "si" element in
// document order, the texts of all its "t" descendants joined (so rich-text runs merge). A
// workbook without the part has an empty table.
class SharedStringsReader {
public:
    SharedStringsReader() = delete;

    // Throws GridReadError on a damaged or broken part and past maxStrings entries.
    static QStringList read(const ZipArchive& archive, InflationBudget& budget, qint64 maxStrings);
};

}  // namespace virav
