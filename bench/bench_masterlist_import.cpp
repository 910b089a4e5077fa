// Times the whole masterlist import (read, parse, insert, audit) of a generated 100,000-row,
// 45-column masterlist, as .xlsx and as .csv, each into a fresh database file. Prints the time,
// rows per second and the peak resident memory of each import, and the parse alone for comparison.
//
//   bench_masterlist_import [rows] [work directory]
//
// Defaults: 100000 rows, a temporary directory. A work directory that already holds
// masterlist.xlsx and masterlist.csv is measured as it is. Every measurement runs in a child
// process of its own, so each peak is that import's alone and no page cache of one database
// helps the next.

#include "core/collections/ml_field.h"
#include "data/database/app_database.h"
#include "data/repositories/masterlist_import.h"

#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <zip.h>

#include <chrono>
#include <cstdio>
#include <memory>
#include <stdexcept>

using namespace virav;

namespace {

using SteadyClock = std::chrono::steady_clock;

constexpr int kPoolSize = 40;

struct ArchiveDiscarder {
    void operator()(zip_t* archive) const { zip_discard(archive); }
};

double secondsSince(SteadyClock::time_point start)
{
    return std::chrono::duration<double>(SteadyClock::now() - start).count();
}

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

// One cell of the list: its text, and whether a workbook stores it as a number.
struct Cell {
    QByteArray text;
    bool number = false;
};

// The 44 import fields under their first alias, then one column that only the raw data keeps.
QList<QByteArray> headers()
{
    QList<QByteArray> result;
    for (const MlField& field : MlField::all())
        result << field.aliases.front().toUtf8();
    result << "Remarks";
    return result;
}

// Values as client lists hold them: names, numbers and addresses unique to the row, statuses and
// places from small pools, amounts with centavos, serial dates in the workbook and typed dates in
// the CSV text.
Cell cellFor(int row, int column, bool workbook)
{
    const QByteArray r = QByteArray::number(row);
    if (column == MlField::kCount)
        return {"Promised to call back after payday, ref " + r};
    const MlField& field = MlField::all()[size_t(column)];
    switch (field.type) {
    case MlType::money:
        return {QByteArray::number((row * 37 + column * 101) % 900000 + 1000) + "." + QByteArray::number(10 + row % 90),
                true};
    case MlType::intVal:
        return {QByteArray::number(row % 200), true};
    case MlType::date: {
        const int serial = 44000 + (row + column) % 1500;
        if (workbook)
            return {QByteArray::number(serial), true};
        const QDate date = QDate(1899, 12, 30).addDays(serial);
        return {date.toString(QStringLiteral("yyyy-MM-dd")).toUtf8()};
    }
    case MlType::text:
        break;
    }
    switch (field.id) {
    case MlFieldId::customerName:
        return {"Dela Cruz, Juan Niño " + r};
    case MlFieldId::accountNo:
    case MlFieldId::cardNo:
        return {"AC-" + QByteArray::number(1000000 + row) + "-" + QByteArray::number(column)};
    case MlFieldId::phone:
    case MlFieldId::mobile:
    case MlFieldId::homeNumber:
    case MlFieldId::officeNumber:
    case MlFieldId::otherNumber:
        return {"09" + QByteArray::number(170000000 + row * 7 + column)};
    case MlFieldId::email:
        return {"juan" + r + "@example.com"};
    case MlFieldId::address1:
        return {r + " Rizal Street, Barangay " + QByteArray::number(row % 300)};
    default:
        return {"Pool " + field.key.toUtf8() + " " + QByteArray::number((row + column) % kPoolSize)};
    }
}

QByteArray csvField(const QByteArray& text)
{
    if (!text.contains(',') && !text.contains('"'))
        return text;
    QByteArray quoted = text;
    quoted.replace("\"", "\"\"");
    return "\"" + quoted + "\"";
}

QByteArray xmlText(QByteArray text)
{
    return text.replace("&", "&amp;").replace("<", "&lt;");
}

std::pair<QString, QString> generate(const QString& dir, int rows)
{
    const QString sheetPath = dir + QStringLiteral("/sheet1.xml");
    const QString sharedPath = dir + QStringLiteral("/sharedStrings.xml");
    const QString csvPath = dir + QStringLiteral("/masterlist.csv");
    const QList<QByteArray> names = headers();
    {
        BufferedFile sheet(sheetPath);
        BufferedFile shared(sharedPath);
        BufferedFile csv(csvPath);
        sheet << "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
                 "<worksheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"><sheetData>";
        shared << "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
                  "<sst xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">";
        int sharedCount = 0;
        for (int row = 0; row <= rows; ++row) {
            const QByteArray number = QByteArray::number(row + 1);
            sheet << "<row r=\"" + number + "\">";
            QByteArray line;
            for (int column = 0; column < names.size(); ++column) {
                const QByteArray reference = columnLetters(column) + number;
                const Cell xlsxCell = row == 0 ? Cell{names[column]} : cellFor(row, column, true);
                if (xlsxCell.number) {
                    sheet << "<c r=\"" + reference + "\" s=\"2\"><v>" + xlsxCell.text + "</v></c>";
                } else {
                    shared << "<si><t>" + xmlText(xlsxCell.text) + "</t></si>";
                    sheet << "<c r=\"" + reference + "\" t=\"s\"><v>" + QByteArray::number(sharedCount++) + "</v></c>";
                }
                const Cell csvCell = row == 0 ? Cell{names[column]} : cellFor(row, column, false);
                line += (column > 0 ? "," : "") + csvField(csvCell.text);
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
    for (const auto& [name, path] :
         {std::pair{"xl/worksheets/sheet1.xml", sheetPath}, std::pair{"xl/sharedStrings.xml", sharedPath}}) {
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
    std::fflush(stdout);
    QFile::remove(sheetPath);
    QFile::remove(sharedPath);
    return {xlsxPath, csvPath};
}

// ---------------------------------------------------------------- child process

void printFigures(const char* label, qint64 rows, double seconds, long before)
{
    const long peak = statusKiB("VmHWM:");
    std::printf("%-18s %8lld rows  %6.2f s  %8.0f rows/s  peak RSS %5ld MiB (%ld MiB before)\n", label,
                static_cast<long long>(rows), seconds, double(rows) / seconds, peak / 1024, before / 1024);
    std::fflush(stdout);
}

int importChild(const QString& path, const QString& databasePath)
{
    AppDatabase database(databasePath);
    database.runAndWait([](SqlConnection&) {});  // creates the file, so the schema is not timed
    MasterlistImport import(database);
    const long before = statusKiB("VmRSS:");
    const auto start = SteadyClock::now();
    QFuture<ImportResult> future =
        import.importMasterlistFile(path, Actor{QStringLiteral("bench"), QStringLiteral("Bench")}, QStringLiteral("Acme"),
                                    1, [](qint64, qint64) {}, true);
    // Progress and the result arrive on this thread's event loop, as they would on the UI thread.
    QEventLoop loop;
    future.then(&loop, [&loop](const QFuture<ImportResult>&) { loop.quit(); });
    if (!future.isFinished())
        loop.exec();
    const ImportResult result = future.result();
    const double seconds = secondsSince(start);
    const QByteArray label = (path.endsWith(QStringLiteral(".csv")) ? ".csv" : ".xlsx") + QByteArray(" import");
    printFigures(label.constData(), result.imported, seconds, before);
    return 0;
}

int parseChild(const QString& path)
{
    const long before = statusKiB("VmRSS:");
    const auto start = SteadyClock::now();
    const ParseResult result = MasterlistImport::parseMasterlist(path, {});
    const QByteArray label = (path.endsWith(QStringLiteral(".csv")) ? ".csv" : ".xlsx") + QByteArray(" parse only");
    printFigures(label.constData(), qint64(result.rows.size()), secondsSince(start), before);
    return 0;
}

void runChild(const QStringList& arguments)
{
    QProcess child;
    child.setProcessChannelMode(QProcess::ForwardedChannels);
    child.start(QCoreApplication::applicationFilePath(), arguments);
    if (!child.waitForFinished(-1) || child.exitCode() != 0)
        std::printf("the measurement %s failed\n", qPrintable(arguments.join(QLatin1Char(' '))));
}

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    try {
        if (args.size() > 3 && args[1] == QStringLiteral("--import"))
            return importChild(args[2], args[3]);
        if (args.size() > 2 && args[1] == QStringLiteral("--parse"))
            return parseChild(args[2]);
    } catch (const std::exception& error) {
        std::fprintf(stderr, "%s\n", error.what());
        return 1;
    }

    const int rows = args.size() > 1 ? args[1].toInt() : 100'000;
    QTemporaryDir temporary;
    const QString dir = args.size() > 2 ? args[2] : temporary.path();
    QDir().mkpath(dir);
    const QString existingXlsx = dir + QStringLiteral("/masterlist.xlsx");
    const QString existingCsv = dir + QStringLiteral("/masterlist.csv");
    const bool reuse = QFile::exists(existingXlsx) && QFile::exists(existingCsv);
    std::printf("masterlist of %d rows and %d columns%s\n", rows, MlField::kCount + 1, reuse ? ", files reused" : "");
    std::fflush(stdout);
    const auto [xlsx, csv] = reuse ? std::pair{existingXlsx, existingCsv} : generate(dir, rows);

    for (const QString& path : {xlsx, csv}) {
        const QString database = dir + QStringLiteral("/import.db");
        for (const QString& suffix : {QString(), QStringLiteral("-journal"), QStringLiteral("-wal"), QStringLiteral("-shm")})
            QFile::remove(database + suffix);
        runChild({QStringLiteral("--parse"), path});
        runChild({QStringLiteral("--import"), path, database});
    }
    return 0;
}
