#include "data/xlsx_reader/xlsx_reader.h"

#include "data/xlsx_reader/grid_builder.h"
#include "data/xlsx_reader/grid_read_error.h"
#include "data/xlsx_reader/inflation_budget.h"
#include "data/xlsx_reader/part_text_stream.h"
#include "data/xlsx_reader/shared_strings_reader.h"
#include "data/xlsx_reader/sheet_row_reader.h"
#include "data/xlsx_reader/worksheet_choice.h"
#include "data/xlsx_reader/xml_element_stream.h"
#include "data/xlsx_reader/zip_archive.h"

#include <QFileInfo>

#include <limits>

namespace virav {
namespace {

int letterValue(char16_t c)
{
    if (c >= u'A' && c <= u'Z')
        return c - u'A' + 1;
    if (c >= u'a' && c <= u'z')
        return c - u'a' + 1;
    return 0;
}

char16_t codeUnit(QChar c)
{
    return c.unicode();
}

char16_t codeUnit(char c)
{
    return static_cast<unsigned char>(c);
}

// Bijective base 26: A = 1, Z = 26, AA = 27.
template <typename Text>
int columnOf(const Text& reference)
{
    constexpr qint64 saturated = std::numeric_limits<int>::max();
    qint64 value = 0;
    for (const auto c : reference) {
        const int letter = letterValue(codeUnit(c));
        if (letter == 0)
            break;
        value = std::min(value * 26 + letter, saturated + 1);
    }
    return value > saturated ? int(saturated) : int(value - 1);
}

}  // namespace

int XlsxReader::colIndex(QStringView reference)
{
    return columnOf(reference);
}

int XlsxReader::colIndex(QByteArrayView reference)
{
    return columnOf(reference);
}

Grid XlsxReader::readFirstSheet(const QString& path, const ReadLimits& limits)
{
    GridBuilder grid(limits.maxCells);
    forEachRow(
        path, [&grid](QStringList&& row) { grid.add(std::move(row)); }, limits);
    return grid.take();
}

void XlsxReader::forEachRow(const QString& path, const RowSink& sink, const ReadLimits& limits)
{
    const ZipArchive archive = ZipArchive::open(path);
    InflationBudget budget(limits);
    const std::optional<zip_uint64_t> sheet = WorksheetChoice::choose(archive, budget);
    if (!sheet) {
        throw GridReadError(
            QStringLiteral("%1 holds no worksheet; it is not an .xlsx workbook.").arg(QFileInfo(path).fileName()));
    }
    const QStringList sharedStrings = SharedStringsReader::read(archive, budget, limits.maxCells);
    SheetRowReader rows(sharedStrings, archive.entryNames().at(qsizetype(*sheet)));
    PartTextStream part(archive.openEntry(*sheet, budget));
    XmlElementStream::parse(part, "row", [&](pugi::xml_node row) { sink(rows.read(row)); });
}

}  // namespace virav
