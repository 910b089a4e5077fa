// Times the spreadsheet and CSV readers on a generated 100,000-row, 45-column masterlist: the full
// read of the .xlsx and of the same list as .csv, and the header read of each. Prints the time,
// rows per second and the peak resident memory of each read. Then the peak memory of reading small
// hostile workbooks: millions of shared strings, rows that reach the last column.
//
//   bench_xlsx_reader [rows] [work directory]
//
// Defaults: 100000 rows, a temporary directory. The files are generated on disk first, streamed,
// so that generating them does not count toward the peaks; a work directory that already holds
// masterlist.xlsx and masterlist.csv is measured as it is, without generating anything.

#include "data/repositories/masterlist_pipeline.h"
#include "data/xlsx_reader/grid_file_reader.h"
#include "data/xlsx_reader/grid_read_error.h"
#include "data/xlsx_reader/xlsx_reader.h"
#include "support/bench_timing.h"
#include "support/masterlist_files.h"
#include "support/process_memory.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

#include <chrono>
#include <cstdio>
#include <functional>
#include <thread>

using namespace virav;
using namespace virav::bench;

namespace {

constexpr int kColumns = 45;
// Of every 3 columns: a shared string unique to the row, an amount, and a serial date or a text
// from a small pool (statuses, cities, client names), as client masterlists tend to be.
constexpr int kPoolSize = 50;

QByteArray uniqueText(int row, int column)
{
    return "Customer " + QByteArray::number(row) + " Niña field " + QByteArray::number(column);
}

QByteArray poolText(int row, int column)
{
    return "Pool value " + QByteArray::number((row + column) % kPoolSize);
}

QByteArray numberText(int row, int column)
{
    if (column % 2 == 0)
        return QByteArray::number(40000 + (row + column) % 5000);
    return QByteArray::number((row * 37 + column) % 1000000) + ".75";
}

// The same text in both files; the pool texts are shared strings listed once, ahead of the rest.
MasterlistContent content()
{
    MasterlistContent result;
    for (int column = 0; column < kColumns; ++column)
        result.headers << "Header " + QByteArray::number(column);
    for (int p = 0; p < kPoolSize; ++p)
        result.sharedPool << poolText(p, 0);
    result.cell = [](int row, int column, MasterlistFormat) -> MasterlistCell {
        switch (column % 3) {
        case 0:
            return {uniqueText(row, column)};
        case 1:
            return {numberText(row, column), true};
        default:
            return {poolText(row, column), false, (row + column) % kPoolSize};
        }
    };
    result.rowSpans = true;
    result.textStyle = 1;
    return result;
}

// The result is freed only after the clock stops: freeing 4.5 million cells is not reading them.
void measure(const char* label, qint64 rows, const std::function<Grid()>& read)
{
    resetPeakResident();
    const long before = residentKiB();
    const auto start = SteadyClock::now();
    const Grid grid = read();
    const double seconds = secondsSince(start);
    const long peak = peakResidentKiB();
    const qsizetype got = grid.size();
    std::printf("%-24s %8lld rows  %7.2f s  %9.0f rows/s  peak RSS %6ld MiB (%ld MiB above the %ld MiB before)\n",
                label, static_cast<long long>(got), seconds, double(rows) / seconds, peak / 1024,
                (peak - before) / 1024, before / 1024);
}

// Small workbooks that ask a reader to hold much. Their rows go to a sink that keeps none, so the
// peak is what reading itself holds; a refused file prints the start of its error.
void measureHostile(const char* label, const std::function<void()>& read)
{
    resetPeakResident();
    const long before = residentKiB();
    const auto start = SteadyClock::now();
    QString outcome = QStringLiteral("read");
    try {
        read();
    } catch (const GridReadError& error) {
        outcome = QStringLiteral("refused: ") + error.message().left(60);
    }
    const double seconds = secondsSince(start);
    const long peak = peakResidentKiB();
    std::printf("%-34s %7.2f s  peak RSS %6ld MiB (%ld MiB above the %ld MiB before)  %s\n", label, seconds,
                peak / 1024, (peak - before) / 1024, before / 1024, qPrintable(outcome));
}

void measureHostileWorkbooks(const QString& dir)
{
    const QByteArray oneCell = "<row><c r=\"A1\" t=\"inlineStr\"><is><t>Customer Name</t></is></c></row>";
    const QByteArray wideRow = "<row><c r=\"A2\"><v>7</v></c><c r=\"XFD2\"><v>1</v></c></row>";
    const QString strings20m = dir + QStringLiteral("/hostile-20m-strings.xlsx");
    const QString strings12m = dir + QStringLiteral("/hostile-12m-strings.xlsx");
    const QString wide = dir + QStringLiteral("/hostile-wide-rows.xlsx");
    generateRepetitiveWorkbook(strings20m, oneCell, 1, "<si/>", 20'000'000);
    generateRepetitiveWorkbook(strings12m, oneCell, 1, "<si/>", 12'000'000);
    generateRepetitiveWorkbook(wide, oneCell + wideRow.repeated(200'000), 1, {}, 0);
    for (const QString& path : {strings20m, strings12m, wide})
        std::printf("%s: %.0f KiB\n", qPrintable(QFileInfo(path).fileName()), double(QFileInfo(path).size()) / 1024);

    const auto dropRows = [](QStringList&&) {};
    measureHostile("20 million empty shared strings", [&] { XlsxReader::forEachRow(strings20m, dropRows); });
    measureHostile("12 million empty shared strings", [&] { XlsxReader::forEachRow(strings12m, dropRows); });
    measureHostile("200,000 rows reaching XFD", [&] { XlsxReader::forEachRow(wide, dropRows); });
    // The import's reading and converting, with a consumer slower than the reader.
    measureHostile("200,000 rows reaching XFD, import", [&] {
        MasterlistPipeline pipeline(wide, [](const QStringList&) -> MasterlistPipeline::ChunkConverter {
            return [](std::vector<QStringList>& cells, MasterlistChunk& chunk) {
                chunk.accountCount = qint64(cells.size());
            };
        });
        while (pipeline.next())
            std::this_thread::sleep_for(std::chrono::microseconds(200));
    });
}

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    const MasterlistWorkspace work(args);
    const int rows = work.rows();
    const QString& dir = work.dir();

    const auto [xlsx, csv] = openMasterlist(dir, rows, content());
    measure(".xlsx readRows", rows + 1, [path = xlsx] { return GridFileReader::readRows(path); });
    measure(".xlsx readHeaderRow", rows + 1, [path = xlsx] { return Grid{GridFileReader::readHeaderRow(path)}; });
    measure(".csv readRows", rows + 1, [path = csv] { return GridFileReader::readRows(path); });
    measure(".csv readHeaderRow", rows + 1, [path = csv] { return Grid{GridFileReader::readHeaderRow(path)}; });
    measureHostileWorkbooks(dir);
    return 0;
}
