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
#include "support/bench_timing.h"
#include "support/masterlist_files.h"
#include "support/process_memory.h"

#include <QCoreApplication>
#include <QDate>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <cstdio>
#include <exception>

using namespace virav;
using namespace virav::bench;

namespace {

constexpr int kPoolSize = 40;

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
MasterlistCell cellFor(int row, int column, MasterlistFormat format)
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
        if (format == MasterlistFormat::xlsx)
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

// The import fields with every string a shared string of its own, as a client's export writes them.
MasterlistContent content()
{
    return {.headers = headers(), .cell = cellFor};
}

// ---------------------------------------------------------------- child process

void printFigures(const char* label, qint64 rows, double seconds, long before)
{
    const long peak = peakResidentKiB();
    std::printf("%-18s %8lld rows  %6.2f s  %8.0f rows/s  peak RSS %5ld MiB (%ld MiB before)\n", label,
                static_cast<long long>(rows), seconds, double(rows) / seconds, peak / 1024, before / 1024);
    std::fflush(stdout);
}

int importChild(const QString& path, const QString& databasePath)
{
    AppDatabase database(databasePath);
    database.runAndWait([](SqlConnection&) {});  // creates the file, so the schema is not timed
    MasterlistImport import(database);
    const long before = residentKiB();
    const auto start = SteadyClock::now();
    QFuture<ImportResult> future = import.importMasterlistFile(
        path, Actor{QStringLiteral("bench"), QStringLiteral("Bench")}, QStringLiteral("Acme"), 1, [](qint64, qint64) {},
        true);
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
    const long before = residentKiB();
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

    const MasterlistWorkspace work(args);
    const int rows = work.rows();
    const QString& dir = work.dir();
    const auto [xlsx, csv] = openMasterlist(dir, rows, content());

    for (const QString& path : {xlsx, csv}) {
        const QString database = dir + QStringLiteral("/import.db");
        for (const QString& suffix :
             {QString(), QStringLiteral("-journal"), QStringLiteral("-wal"), QStringLiteral("-shm")})
            QFile::remove(database + suffix);
        runChild({QStringLiteral("--parse"), path});
        runChild({QStringLiteral("--import"), path, database});
    }
    return 0;
}
