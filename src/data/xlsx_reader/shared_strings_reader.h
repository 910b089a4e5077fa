#pragma once

#include "data/xlsx_reader/read_limits.h"
#include "data/xlsx_reader/shared_strings.h"
#include "data/xlsx_reader/xml_part_parser.h"

#include <QByteArray>

#include <vector>

namespace virav {

class CoreShare;
class InflationBudget;
class ZipArchive;

// Reads the workbook's shared-string list, "xl/sharedStrings.xml": one text per "si" element in
// document order, the texts of all its "t" descendants joined (so rich-text runs merge). A
// workbook without the part has an empty list.
class SharedStringsReader : public XmlPartHandler {
public:
    // Keeps the texts of the first `count` entries (all when negative) and stops reading there.
    SharedStringsReader(QString partName, const ReadLimits& limits, qint64 count = -1);

    // Throws GridReadError on a damaged or broken part and past the limits' number of entries,
    // shared-string bytes or row bytes (which also bound a single string). Reading takes turns of
    // the share, when one is given.
    static SharedStrings read(const ZipArchive& archive, InflationBudget& budget, const ReadLimits& limits,
                              CoreShare* share = nullptr);
    // Only the first `count` entries, for a reader that needs a few of them; the rest of the part is
    // not read.
    static SharedStrings readFirst(const ZipArchive& archive, InflationBudget& budget, const ReadLimits& limits,
                                   qint64 count);

    void startElement(int depth, const char* name, const char* const* attributes) override;
    void endElement(int depth) override;
    void text(int depth, const char* utf8, int size) override;

    SharedStrings take() { return std::move(strings_); }

private:
    [[noreturn]] void throwTooLarge(const QString& what) const;

    QString partName_;
    qint64 maxStrings_;
    qint64 maxBytes_;
    qint64 maxStringBytes_;
    qint64 count_;
    SharedStrings strings_;
    // The open "si" and "t" elements: the depth of each.
    int stringDepth_ = 0;
    std::vector<int> runDepths_;
    QByteArray current_;
};

}  // namespace virav
