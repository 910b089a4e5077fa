// Times the spreadsheet and CSV readers on a generated 100,000-row, 45-column masterlist: the full
// read of the .xlsx and of the same list as .csv, and the header read of each. Prints the time,
// rows per second and the peak resident memory of each read.
//
//   bench_xlsx_reader [rows] [work directory]
//
// Defaults: 100000 rows, a temporary directory. The files are generated on disk first, streamed,
// so that generating them does not count toward the peaks; a work directory that already holds
// masterlist.xlsx and masterlist.csv is measured as it is, without generating anything.

#include "data/xlsx_reader/grid_file_reader.h"
#include "data/xlsx_reader/xlsx_reader.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <zip.h>

#include <malloc.h>

#include <chrono>
#include <cstdio>
#include <functional>
#include <memory>
#include <stdexcept>

using namespace virav;

namespace {

using SteadyClock = std::chrono::steady_clock;

constexpr int kColumns = 45;
// Of every 3 columns: a shared string unique to the row, an amount, and a serial date or a text
// from a small pool (statuses, cities, client names), as client masterlists tend to be.
constexpr int kPoolSize = 50;

struct ArchiveDiscarder {
    void operator()(zip_t* archive) const { zip_discard(archive); }
};

double secondsSince(SteadyClock::time_point start)
{
    return std::chrono::duration<double>(SteadyClock::now() - start).count();
}

// Resident memory figures of this process, from /proc; the peak can be reset between reads.
long statusKiB(const char* key)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith(key))
            return line.mid(qstrlen(key)).trimmed().split(' ').first().toLong();
    }
    return -1;
}

void resetPeak()
{
    malloc_trim(0);
    QFile clear(QStringLiteral("/proc/self/clear_refs"));
    if (clear.open(QIODevice::WriteOnly))
        clear.write("5");
}

// Appends to a file through a buffer, so that generating a large part needs little memory.
class BufferedFile {
public:
    explicit BufferedFile(const QString& path) : file_(path)
    {
        if (!file_.open(QIODevice::WriteOnly | QIODevice::Truncate))
            throw std::runtime_error("cannot write " + path.toStdString());
    }
    ~BufferedFile() { flush(); }
    BufferedFile& operator<<(const QByteArray& text)
    {
        buffer_ += text;
        if (buffer_.size() > (1 << 20))
            flush();
        return *this;
    }

private:
    void flush()
    {
        file_.write(buffer_);
        buffer_.clear();
    }

    QFile file_;
    QByteArray buffer_;
};

QByteArray columnLetters(int column)
{
    QByteArray letters;
    for (int value = column + 1; value > 0; value = (value - 1) / 26)
        letters.prepend(char('A' + (value - 1) % 26));
    return letters;
}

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

// Writes the parts and the CSV text of the same list; gives the paths of the .xlsx and the .csv.
std::pair<QString, QString> generate(const QString& dir, int rows)
{
    const QString sheetPath = dir + QStringLiteral("/sheet1.xml");
    const QString sharedPath = dir + QStringLiteral("/sharedStrings.xml");
    const QString csvPath = dir + QStringLiteral("/masterlist.csv");
    {
        BufferedFile sheet(sheetPath);
        BufferedFile shared(sharedPath);
        BufferedFile csv(csvPath);
        sheet << "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
                 "<worksheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"><sheetData>";
        shared << "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
                  "<sst xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">";
        int sharedCount = 0;
        for (int p = 0; p < kPoolSize; ++p, ++sharedCount)
            shared << "<si><t>" + poolText(p, 0) + "</t></si>";
        for (int row = 0; row <= rows; ++row) {
            const QByteArray number = QByteArray::number(row + 1);
            sheet << "<row r=\"" + number + "\" spans=\"1:45\">";
            QByteArray line;
            for (int column = 0; column < kColumns; ++column) {
                const QByteArray reference = columnLetters(column) + number;
                QByteArray text;
                if (row == 0 || column % 3 == 0) {
                    text = row == 0 ? "Header " + QByteArray::number(column) : uniqueText(row, column);
                    shared << "<si><t>" + text + "</t></si>";
                    sheet << "<c r=\"" + reference + "\" s=\"1\" t=\"s\"><v>" + QByteArray::number(sharedCount++) + "</v></c>";
                } else if (column % 3 == 1) {
                    text = numberText(row, column);
                    sheet << "<c r=\"" + reference + "\" s=\"2\"><v>" + text + "</v></c>";
                } else {
                    text = poolText(row, column);
                    sheet << "<c r=\"" + reference + "\" s=\"1\" t=\"s\"><v>" + QByteArray::number((row + column) % kPoolSize)
                                 + "</v></c>";
                }
                line += (column > 0 ? "," : "") + text;
            }
            sheet << "</row>";
            csv << line + "\r\n";
        }
        sheet << "</sheetData></worksheet>";
        shared << "</sst>";
    }

    const QString xlsxPath = dir + QStringLiteral("/masterlist.xlsx");
    int code = 0;
    std::unique_ptr<zip_t, ArchiveDiscarder> archive(
        zip_open(QFile::encodeName(xlsxPath).constData(), ZIP_CREATE | ZIP_TRUNCATE, &code));
    if (!archive)
        throw std::runtime_error("cannot create the workbook");
    for (const auto& [name, path] : {std::pair{"xl/worksheets/sheet1.xml", sheetPath}, std::pair{"xl/sharedStrings.xml", sharedPath}}) {
        zip_source_t* source = zip_source_file(archive.get(), QFile::encodeName(path).constData(), 0, -1);
        if (!source)
            throw std::runtime_error("cannot read a workbook part");
        if (zip_file_add(archive.get(), name, source, 0) < 0) {
            zip_source_free(source);
            throw std::runtime_error("cannot add a workbook part");
        }
    }
    if (zip_close(archive.get()) != 0)
        throw std::runtime_error("cannot write the workbook");
    archive.release();  // zip_close freed it
    std::printf("generated: sheet XML %.1f MiB, shared strings %.1f MiB, .xlsx %.1f MiB, .csv %.1f MiB\n",
                double(QFileInfo(sheetPath).size()) / (1 << 20), double(QFileInfo(sharedPath).size()) / (1 << 20),
                double(QFileInfo(xlsxPath).size()) / (1 << 20), double(QFileInfo(csvPath).size()) / (1 << 20));
    QFile::remove(sheetPath);
    QFile::remove(sharedPath);
    return {xlsxPath, csvPath};
}

// The result is freed only after the clock stops: freeing 4.5 million cells is not reading them.
void measure(const char* label, qint64 rows, const std::function<Grid()>& read)
{
    resetPeak();
    const long before = statusKiB("VmRSS:");
    const auto start = SteadyClock::now();
    const Grid grid = read();
    const double seconds = secondsSince(start);
    const long peak = statusKiB("VmHWM:");
    const qsizetype got = grid.size();
    std::printf("%-24s %8lld rows  %7.2f s  %9.0f rows/s  peak RSS %6ld MiB (%ld MiB above the %ld MiB before)\n", label,
                static_cast<long long>(got), seconds, double(rows) / seconds, peak / 1024, (peak - before) / 1024,
                before / 1024);
}

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    const int rows = args.size() > 1 ? args[1].toInt() : 100'000;
    QTemporaryDir temporary;
    const QString dir = args.size() > 2 ? args[2] : temporary.path();
    QDir().mkpath(dir);

    const QString existingXlsx = dir + QStringLiteral("/masterlist.xlsx");
    const QString existingCsv = dir + QStringLiteral("/masterlist.csv");
    const bool reuse = QFile::exists(existingXlsx) && QFile::exists(existingCsv);
    std::printf("masterlist of %d rows and %d columns%s\n", rows, kColumns, reuse ? ", files reused" : "");
    const auto [xlsx, csv] = reuse ? std::pair{existingXlsx, existingCsv} : generate(dir, rows);
    measure(".xlsx readRows", rows + 1, [path = xlsx] { return GridFileReader::readRows(path); });
    measure(".xlsx readHeaderRow", rows + 1, [path = xlsx] { return Grid{GridFileReader::readHeaderRow(path)}; });
    measure(".csv readRows", rows + 1, [path = csv] { return GridFileReader::readRows(path); });
    measure(".csv readHeaderRow", rows + 1, [path = csv] { return Grid{GridFileReader::readHeaderRow(path)}; });
    return 0;
}
