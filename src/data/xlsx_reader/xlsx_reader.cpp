#include "data/xlsx_reader/xlsx_reader.h"

#include "data/xlsx_reader/grid_builder.h"
#include "data/xlsx_reader/grid_read_error.h"
#include "data/xlsx_reader/inflation_budget.h"
#include "data/xlsx_reader/part_text_stream.h"
#include "data/xlsx_reader/row_weight.h"
#include "data/xlsx_reader/shared_strings_reader.h"
#include "data/xlsx_reader/sheet_row_reader.h"
#include "data/xlsx_reader/worksheet_choice.h"
#include "data/xlsx_reader/xml_part_parser.h"
#include "data/xlsx_reader/zip_archive.h"

#include <QFileInfo>

#include <algorithm>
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
    GridBuilder grid(limits);
    forEachRow(
        path, [&grid](QStringList&& row) { grid.add(std::move(row)); }, limits);
    return grid.take();
}

namespace {

// An open workbook and the worksheet to read from it.
struct ChosenSheet {
    ZipArchive archive;
    InflationBudget budget;
    zip_uint64_t index;

    ChosenSheet(const QString& path, const ReadLimits& limits)
        : archive(ZipArchive::open(path)),
          budget(limits),
          index(choose(archive, budget, path))
    {}

    static zip_uint64_t choose(const ZipArchive& archive, InflationBudget& budget, const QString& path)
    {
        if (const std::optional<zip_uint64_t> sheet = WorksheetChoice::choose(archive, budget))
            return *sheet;
        throw GridReadError(
            QStringLiteral("%1 holds no worksheet; it is not an .xlsx workbook.").arg(QFileInfo(path).fileName()));
    }

    const QString& name() const { return archive.entryNames().at(qsizetype(index)); }

    void parse(XmlPartHandler& handler)
    {
        PartTextStream part(archive.openEntry(index, budget));
        XmlPartParser::parse(part, handler);
    }
};

}  // namespace

void XlsxReader::forEachRow(const QString& path, const RowSink& sink, const ReadLimits& limits)
{
    ChosenSheet sheet(path, limits);
    const SharedStrings sharedStrings = SharedStringsReader::read(sheet.archive, sheet.budget, limits);
    SheetRowReader rows(sheet.name(), limits, sharedStrings, sink);
    sheet.parse(rows);
}

QStringList XlsxReader::readFirstRow(const QString& path, const ReadLimits& limits)
{
    ChosenSheet sheet(path, limits);
    QStringList first;
    SheetRowReader rows(sheet.name(), limits, [&first](QStringList&& row) { first = std::move(row); });
    sheet.parse(rows);
    if (rows.sharedCells().empty())
        return first;

    qint64 needed = 0;
    for (const auto& [column, index] : rows.sharedCells())
        needed = std::max(needed, index + 1);
    const SharedStrings sharedStrings = SharedStringsReader::readFirst(sheet.archive, sheet.budget, limits, needed);
    qint64 weight = RowWeight::of(first);
    for (const auto& [column, index] : rows.sharedCells()) {
        first[column] = sharedStrings.at(index);
        weight += 2 * qint64(first[column].size());
        if (weight > limits.maxRowBytes) {
            throw GridReadError(QStringLiteral("The first row of the worksheet %1 holds more than %2 of cells, more "
                                               "than can be read safely.")
                                    .arg(sheet.name(), ReadLimits::sizeText(limits.maxRowBytes)));
        }
    }
    return first;
}

}  // namespace virav
