#include "data/xlsx_reader/worksheet_choice.h"

#include "data/xlsx_reader/part_text_stream.h"
#include "data/xlsx_reader/zip_archive.h"

#include <algorithm>
#include <vector>

namespace virav {
namespace {

constexpr QByteArrayView kRowTag = "<row";

qint64 occurrences(QByteArrayView text)
{
    qint64 count = 0;
    for (qsizetype at = text.indexOf(kRowTag); at >= 0; at = text.indexOf(kRowTag, at + kRowTag.size()))
        ++count;
    return count;
}

}  // namespace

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
    qint64 bestCount = -1;
    for (const auto& [name, index] : candidates) {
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
    qint64 count = 0;
    // "<row" cannot overlap itself, so an occurrence cut by a piece boundary lies within the last
    // three bytes before the boundary and the first three after it.
    QByteArray tail;
    QByteArray piece;
    while (part.next(piece)) {
        count += occurrences(tail + piece.left(kRowTag.size() - 1));
        count += occurrences(piece);
        tail = (tail + piece).right(kRowTag.size() - 1);
    }
    return count;
}

}  // namespace virav
