#pragma once

#include <QtGlobal>

#include <optional>

#include <zip.h>

namespace virav {

class InflationBudget;
class PartTextStream;
class ZipArchive;

// Picks the worksheet to read: of the entries named "xl/worksheets/sheet*.xml", sorted by name in
// plain character order (so sheet10 before sheet2), the one with the most row tags in its text (see
// RowTagCounter); a tie goes to the earlier name. Clients often keep notes on a first sheet and the list on another.
class WorksheetChoice {
public:
    WorksheetChoice() = delete;

    // The entry index, or none when the archive has no worksheet part. A single candidate wins
    // without being inflated to count.
    static std::optional<zip_uint64_t> choose(const ZipArchive& archive, InflationBudget& budget);
    // Row tags in the part's text, counted without parsing it.
    static qint64 countRowTags(PartTextStream& part);
};

}  // namespace virav
