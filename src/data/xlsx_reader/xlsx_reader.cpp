#include "data/xlsx_reader/xlsx_reader.h"

#include "data/xlsx_reader/core_share.h"
#include "data/xlsx_reader/grid_builder.h"
#include "data/xlsx_reader/grid_read_error.h"
#include "data/xlsx_reader/inflation_budget.h"
#include "data/xlsx_reader/part_text_stream.h"
#include "data/xlsx_reader/read_ahead.h"
#include "data/xlsx_reader/shared_strings_reader.h"
#include "data/xlsx_reader/sheet_row_builder.h"
#include "data/xlsx_reader/sheet_row_reader.h"
#include "data/xlsx_reader/worksheet_choice.h"
#include "data/xlsx_reader/xml_part_parser.h"
#include "data/xlsx_reader/zip_archive.h"

#include <QFileInfo>

#include <algorithm>
#include <exception>
#include <limits>
#include <vector>

namespace virav {
namespace {

// Parsed rows waiting for their texts: a few batches, so that neither thread waits on the other
// for long, and memory does not grow with the sheet.
constexpr std::size_t kBatchesAhead = 4;
// While the shared strings are read, which the texts need and the parsing does not, the sheet's
// parsing runs ahead by up to this much: reading a list that is mostly shared strings otherwise
// keeps one thread busy with them for a good part of the read, and leaves the others waiting.
constexpr qint64 kEarlyRowBytes = qint64(64) << 20;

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

    void parse(XmlPartHandler& handler) { parse(archive, handler); }

    // The sheet, read through this opening of the file or another one: an archive is read by one
    // thread at a time, while the budget is shared by every opening.
    void parse(const ZipArchive& from, XmlPartHandler& handler, CoreShare* share = nullptr)
    {
        if (from.entryNames().value(qsizetype(index)) != name())
            throw GridReadError(QStringLiteral("The workbook changed while it was read."));
        PartTextStream part(from.openEntry(index, budget));
        XmlPartParser::parse(part, handler, share);
    }
};

}  // namespace

void XlsxReader::forEachRow(const QString& path, const RowSink& sink, const ReadLimits& limits,
                            const MissingTextSink& missingTexts, CoreShare* share)
{
    ChosenSheet sheet(path, limits);
    const ZipArchive sheetArchive = ZipArchive::open(path);
    // The sheet is parsed on a thread of its own while this one reads the shared strings, then makes
    // the texts of the rows parsed.
    ReadAhead<SheetRows> batches(
        [&sheet, &sheetArchive, &limits, share](const ReadAhead<SheetRows>::Put& put) {
            // A batch is handed on from inside the parser's turn, and may wait for room.
            SheetRowReader reader(sheet.name(), limits, [&put, share](SheetRows&& rows) {
                const CoreShare::Aside aside(share);
                put(std::move(rows));
            });
            sheet.parse(sheetArchive, reader, share);
            reader.flush();
        },
        kBatchesAhead, [](const SheetRows& rows) { return rows.bytes(); }, kEarlyRowBytes);
    const SharedStrings sharedStrings = SharedStringsReader::read(sheet.archive, sheet.budget, limits, share);
    SheetRowBuilder builder(sharedStrings, sheet.name(), limits);
    SheetRows batch;
    // A batch's texts are made in one turn, and only then handed to the sink, which may wait; the
    // rows made before a fault still reach it first.
    std::vector<QStringList> rows;
    std::vector<QList<int>> missing;
    while (batches.next(batch)) {
        std::exception_ptr failure;
        {
            const CoreShare::Turn turn(share);
            try {
                for (qsizetype row = 0; row < batch.size(); ++row) {
                    rows.push_back(builder.build(batch, row));
                    missing.push_back(missingTexts ? builder.missingTexts() : QList<int>());
                }
            } catch (...) {
                failure = std::current_exception();
            }
        }
        for (size_t row = 0; row < rows.size(); ++row) {
            if (!missing[row].isEmpty())
                missingTexts(missing[row]);
            sink(std::move(rows[row]));
        }
        if (failure)
            std::rethrow_exception(failure);
        rows.clear();
        missing.clear();
    }
}

QStringList XlsxReader::readFirstRow(const QString& path, const ReadLimits& limits)
{
    ChosenSheet sheet(path, limits);
    SheetRows first;
    SheetRowReader reader(
        sheet.name(), limits, [&first](SheetRows&& rows) { first = std::move(rows); }, SheetRowReader::Rows::FirstOnly);
    sheet.parse(reader);
    if (first.size() == 0)
        return {};
    qint64 needed = 0;
    // An index past the most entries a list may hold can only read as "".
    for (auto cell = first.cellsBegin(0); cell != first.cellsEnd(0); ++cell)
        needed = std::max(needed, std::min(cell->sharedIndex, limits.maxCells) + 1);
    const SharedStrings sharedStrings = SharedStringsReader::readFirst(sheet.archive, sheet.budget, limits, needed);
    return SheetRowBuilder(sharedStrings, sheet.name(), limits).build(first, 0);
}

}  // namespace virav
