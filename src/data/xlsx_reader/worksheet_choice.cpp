/*
 * Picks a worksheet entry first by its name pattern and then by its row-tag count. The candidates
 * are sorted by name, and when there is more than one, each is inflated and scanned in turn; the
 * strict greater-than keeps the earliest name on a tie.
 */
#include "data/xlsx_reader/worksheet_choice.h"

#include "data/xlsx_reader/part_text_stream.h"
#include "data/xlsx_reader/row_tag_counter.h"
#include "data/xlsx_reader/zip_archive.h"

#include <algorithm>
#include <vector>

namespace virav {

std::optional<zip_uint64_t> WorksheetChoice::choose(const ZipArchive& archive, InflationBudget& budget)
{
    std::vector<std::pair<QString, zip_uint64_t>> candidates;
    const QStringList& names = archive.entryNames();
    for (qsizetype i = 0; i < names.size(); ++i) {
        if (names[i].startsWith(u"xl/worksheets/sheet") && names[i].endsWith(u".xml"))
            candidates.emplace_back(names[i], zip_uint64_t(i));
    }
    if (candidates.empty())
        return std::nullopt;
    std::sort(candidates.begin(), candidates.end());
    if (candidates.size() == 1)
        return candidates.front().second;

    std::optional<zip_uint64_t> best;
    // Starting at -1 lets the first candidate win even when its count is zero.
    qint64 bestCount = -1;
    for (const auto& [name, index] : candidates) {
        // Each candidate is opened afresh and read to its end, drawing on the one budget passed
        // in.
        PartTextStream part(archive.openEntry(index, budget));
        const qint64 count = countRowTags(part);
        if (count > bestCount) {
            bestCount = count;
            best = index;
        }
    }
    return best;
}

qint64 WorksheetChoice::countRowTags(PartTextStream& part)
{
    RowTagCounter counter;
    QByteArray piece;
    while (part.next(piece))
        counter.feed(piece);
    return counter.finish();
}

}  // namespace virav
