/*
 * Collects one UTF-8 text per "si" from the XML parser's events. startElement opens a string and
 * records the depth of each "t" inside it, text appends only at a run's own depth, and endElement
 * closes runs before their string, checks the limits and appends it to the list. readPart runs
 * this over the archive entry and hands back what was collected; with a count it stops the parser
 * once that many strings are in.
 */
#include "data/xlsx_reader/shared_strings_reader.h"

#include "data/xlsx_reader/grid_read_error.h"
#include "data/xlsx_reader/part_text_stream.h"
#include "data/xlsx_reader/row_weight.h"
#include "data/xlsx_reader/zip_archive.h"

#include <cstring>

namespace virav {
namespace {

const QString kPartName = QStringLiteral("xl/sharedStrings.xml");

SharedStrings readPart(const ZipArchive& archive, InflationBudget& budget, const ReadLimits& limits, qint64 count,
                       CoreShare* share = nullptr)
{
    const std::optional<zip_uint64_t> index = archive.indexOf(kPartName);
    // A missing part, or a request for no entries, gives an empty list without inflating anything.
    if (!index || count == 0)
        return {};
    SharedStringsReader reader(kPartName, limits, count);
    PartTextStream part(archive.openEntry(*index, budget));
    XmlPartParser::parse(part, reader, share);
    return reader.take();
}

bool named(const char* name, const char* wanted)
{
    return name && std::strcmp(name, wanted) == 0;
}

}  // namespace

// The byte bound is the smaller of the limit and what the compact buffer can hold; UTF-8 bytes are
// never fewer than the characters they make, so bounding bytes bounds the cell text.
SharedStringsReader::SharedStringsReader(QString partName, const ReadLimits& limits, qint64 count)
    : partName_(std::move(partName)),
      maxStrings_(limits.maxCells),
      maxBytes_(qMin(limits.maxSharedStringBytes, SharedStrings::kMaxBytes)),
      // A string becomes a cell text of that many characters at most.
      maxStringBytes_(limits.maxRowBytes / 2),
      count_(count)
{}

SharedStrings SharedStringsReader::read(const ZipArchive& archive, InflationBudget& budget, const ReadLimits& limits,
                                        CoreShare* share)
{
    return readPart(archive, budget, limits, -1, share);
}

SharedStrings SharedStringsReader::readFirst(const ZipArchive& archive, InflationBudget& budget,
                                             const ReadLimits& limits, qint64 count)
{
    return readPart(archive, budget, limits, count);
}

void SharedStringsReader::startElement(int depth, const char* name, const char* const*)
{
    if (named(name, "si")) {
        // A nested "si" is refused rather than merged.
        if (stringDepth_ != 0)
            throw GridReadError(
                QStringLiteral("The workbook part %1 holds a shared string inside another.").arg(partName_));
        stringDepth_ = depth;
        current_.resize(0);
    } else if (stringDepth_ != 0 && named(name, "t")) {
        runDepths_.push_back(depth);
    }
}

void SharedStringsReader::endElement(int depth)
{
    // The innermost run is checked first, so its end is never taken for its string's.
    if (!runDepths_.empty() && runDepths_.back() == depth) {
        runDepths_.pop_back();
        return;
    }
    if (depth != stringDepth_)
        return;
    stringDepth_ = 0;
    // Both limits are checked before the append, so the list never passes them.
    if (strings_.size() >= maxStrings_)
        throwTooLarge(QStringLiteral("more than %1 shared strings").arg(maxStrings_));
    if (strings_.textBytes() + current_.size() > maxBytes_)
        throwTooLarge(QStringLiteral("more than %1 of shared strings").arg(ReadLimits::sizeText(maxBytes_)));
    strings_.append(current_);
    // With a negative count this never matches, and the whole part is read.
    if (strings_.size() == count_)
        stopReading();
}

void SharedStringsReader::text(int depth, const char* utf8, int size)
{
    // Only a run's own text: not that of an element inside it.
    if (runDepths_.empty() || runDepths_.back() != depth)
        return;
    if (current_.size() + size > maxStringBytes_)
        throwTooLarge(QStringLiteral("a shared string longer than %1").arg(ReadLimits::sizeText(maxStringBytes_)));
    current_.append(utf8, size);
}

void SharedStringsReader::throwTooLarge(const QString& what) const
{
    throw GridReadError(QStringLiteral("The workbook holds %1, more than can be read safely.").arg(what));
}

}  // namespace virav
