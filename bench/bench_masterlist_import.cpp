// Times the whole masterlist import (read, parse, insert, audit) of a generated 100,000-row,
// 45-column masterlist, as .xlsx and as .csv, each into a fresh database file, and then the same
// list imported again over itself, replacing the accounts. Prints the time, rows per second and the
// peak resident memory of each import, and the parse alone for comparison; then each import beside
// its floor (see measureFloors and ReplacingFloor), measured in the same run, the replacing ones in
// five pairs of a run and its floor.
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
#include "support/event_waits.h"
#include "support/masterlist_files.h"
#include "support/process_memory.h"
#include "support/sqlite_shell.h"

#include <QCoreApplication>
#include <QDate>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <sqlite3.h>

#include <cstdio>
#include <cstring>
#include <exception>
#include <optional>
#include <stdexcept>
#include <vector>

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

// The floor of a replacing import: the very statements the import ran on its connection, with
// their values in place, written out as a script for the sqlite3 shell; the statements it ran once
// per account (its inserts, and the drops of the removed copies that the new accounts replace) each
// become one statement for all the accounts, reading them from the file the import wrote. Reads
// stay, in their place: finding the accounts it replaces is work the import cannot leave out, and
// the shell prints what they find where the import keeps it.
class ReplacingFloor {
public:
    explicit ReplacingFloor(const QString& importedPath)
        : script_("ATTACH '" + importedPath.toUtf8().replace("'", "''") + "' AS imported;\n")
    {}

    static int onStatement(unsigned type, void* context, void* statement, void* text)
    {
        if (type == SQLITE_TRACE_STMT)
            static_cast<ReplacingFloor*>(context)->take(static_cast<sqlite3_stmt*>(statement),
                                                        static_cast<const char*>(text));
        return 0;
    }

    const QByteArray& script() const { return script_; }

private:
    static bool startsWith(const char* text, const char* prefix)
    {
        return std::strncmp(text, prefix, std::strlen(prefix)) == 0;
    }

    void take(sqlite3_stmt* statement, const char* sql)
    {
        if (!sql || startsWith(sql, "--"))  // a trigger's statements: the shell's triggers run them
            return;
        if (startsWith(sql, "INSERT OR FAIL INTO \"collection_accounts\" (")) {
            if (!inserted_)
                script_ += "INSERT OR FAIL INTO main.collection_accounts SELECT * FROM imported.collection_accounts"
                           " WHERE deleted_at IS NULL ORDER BY id;\n";
            inserted_ = true;
            return;
        }
        if (startsWith(sql, "DELETE FROM collection_accounts WHERE uuid") ||
            startsWith(sql, "DELETE FROM collection_accounts WHERE id IN (SELECT value FROM json_each")) {
            if (!dropped_)
                script_ += "DELETE FROM main.collection_accounts WHERE uuid IN (SELECT uuid FROM"
                           " imported.collection_accounts WHERE deleted_at IS NULL);\n";
            dropped_ = true;
            return;
        }
        char* expanded = sqlite3_expanded_sql(statement);
        if (!expanded)
            return;
        script_ += QByteArray(expanded) + ";\n";
        sqlite3_free(expanded);
    }

    QByteArray script_;
    bool inserted_ = false;
    bool dropped_ = false;
};

// An import of the list with the replace flag, over a file without accounts or over the accounts
// of the same list. With a script path, the statements it runs are recorded there for its floor: a
// run of its own, since the recording costs time the import does not otherwise spend.
int importChild(const QString& path, const QString& databasePath, bool replacing, const QString& floorScript = {})
{
    AppDatabase database(databasePath);
    // Creates the file, so the schema is not timed, and the super administrator the import checks for.
    runJob(database, [](SqlConnection& c) {
        c.execute(QStringLiteral("INSERT OR IGNORE INTO users (uuid, name, username, password_hash, role)"
                                 " VALUES ('bench', 'Bench', 'bench', 'x', 'super_admin')"));
    });
    std::optional<ReplacingFloor> floor;
    if (!floorScript.isEmpty()) {
        floor.emplace(databasePath);
        runJob(database, [&floor](SqlConnection& c) {
            sqlite3_trace_v2(c.handle(), SQLITE_TRACE_STMT, &ReplacingFloor::onStatement, &*floor);
        });
    }
    MasterlistImport import(database);
    const long before = residentKiB();
    const auto start = SteadyClock::now();
    QFuture<ImportResult> future = import.importMasterlistFile(
        path, Actor{QStringLiteral("bench"), QStringLiteral("Bench")}, QStringLiteral("Acme"), 1, [](qint64, qint64) {},
        true);
    // Progress and the result arrive on this thread's event loop, as they would on the UI thread.
    const ImportResult result = jobResult(future, "the import", std::chrono::minutes(10));
    const double seconds = secondsSince(start);
    QByteArray label =
        (path.endsWith(QStringLiteral(".csv")) ? ".csv" : ".xlsx") + QByteArray(replacing ? " replacing" : " import");
    if (floor) {
        runJob(database, [](SqlConnection& c) { sqlite3_trace_v2(c.handle(), 0, nullptr, nullptr); });
        QFile file(floorScript);
        if (!file.open(QIODevice::WriteOnly) || file.write(floor->script()) != floor->script().size())
            throw std::runtime_error("cannot write the floor's script");
        label += " (recording the floor)";
    }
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

// Runs one measurement in a child process, passes its line on and gives its seconds (0 when it
// failed).
double runChild(const QStringList& arguments)
{
    QProcess child;
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.start(QCoreApplication::applicationFilePath(), arguments);
    if (!child.waitForFinished(-1) || child.exitCode() != 0) {
        std::printf("the measurement %s failed\n", qPrintable(arguments.join(QLatin1Char(' '))));
        return 0;
    }
    const QByteArray line = child.readAllStandardOutput();
    std::fputs(line.constData(), stdout);
    std::fflush(stdout);
    static const QRegularExpression seconds(QStringLiteral("rows\\s+([0-9.]+) s"));
    return seconds.match(QString::fromUtf8(line)).captured(1).toDouble();
}

// The seconds a tool takes, or none when it is not installed or fails.
std::optional<double> timeTool(const QString& program, const QStringList& arguments)
{
    if (QStandardPaths::findExecutable(program).isEmpty())
        return std::nullopt;
    QProcess tool;
    tool.setStandardOutputFile(QProcess::nullDevice());
    const auto start = SteadyClock::now();
    tool.start(program, arguments);
    if (!tool.waitForFinished(-1) || tool.exitStatus() != QProcess::NormalExit || tool.exitCode() != 0)
        return std::nullopt;
    return secondsSince(start);
}

// The floor of each import: the same rows read into a bare table of text columns by the sqlite3
// shell's .import, with no conversion, no index and no history; for the workbook also the unzipping
// of its sheet, which is what reading it costs at the least.
struct Floors {
    std::optional<double> csv;
    std::optional<double> xlsx;
};

Floors measureFloors(const QString& dir, const QString& xlsx, const QString& csv)
{
    const QString database = dir + QStringLiteral("/floor.db");
    QFile::remove(database);
    Floors floors;
    floors.csv = timeTool(QStringLiteral("sqlite3"),
                          {QStringLiteral("-csv"), database, QStringLiteral(".import '%1' accounts").arg(csv)});
    const auto unzip =
        timeTool(QStringLiteral("unzip"), {QStringLiteral("-p"), xlsx, QStringLiteral("xl/worksheets/sheet1.xml")});
    if (floors.csv && unzip)
        floors.xlsx = *floors.csv + *unzip;
    QFile::remove(database);
    return floors;
}

// A fresh import against the shell's bare .import; a replacing one against the same statements
// run by the shell.
constexpr double kAimImportTimes = 2.5;
constexpr double kAimReplacingTimes = 1.05;
// Replacing imports beside their floors: on a shared machine one run can take half as long again
// as the next, so each run is paired with a replay right after it, and the median of the pairs'
// ratios is the figure. Single pairs on such a machine spread from 0.8 to 1.4: nine pairs rather
// than five narrow the spread of their median by a quarter.
constexpr int kReplacingRuns = 9;

// A figure beside its floor; the ratio is the time over the floor unless given.
struct Measured {
    double seconds = 0;
    std::optional<double> floor;
    std::optional<double> ratio;
};

void printRatio(const char* label, const Measured& measured, double aim = kAimImportTimes)
{
    if (!measured.floor || measured.seconds <= 0) {
        std::printf("%-18s floor not measured (sqlite3 or unzip missing)\n", label);
        return;
    }
    const double ratio = measured.ratio.value_or(measured.seconds / *measured.floor);
    std::printf("%-18s %6.2f s beside its floor of %.2f s: %.2f x (aim %.2f x)  %s\n", label, measured.seconds,
                *measured.floor, ratio, aim, ratio <= aim ? "ok" : "ABOVE AIM");
}

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    try {
        if (args.size() > 3 && args[1] == QStringLiteral("--import"))
            return importChild(args[2], args[3], false);
        if (args.size() > 3 && args[1] == QStringLiteral("--replace"))
            return importChild(args[2], args[3], true, args.value(4));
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

    std::vector<double> imports;
    std::vector<Measured> replacings;
    for (const QString& path : {xlsx, csv}) {
        const QString database = dir + QStringLiteral("/import.db");
        const QString before = dir + QStringLiteral("/before-replacing.db");
        const QString recorded = dir + QStringLiteral("/recorded-replacing.db");
        for (const QString& file : {database, before, recorded}) {
            for (const QString& suffix :
                 {QString(), QStringLiteral("-journal"), QStringLiteral("-wal"), QStringLiteral("-shm")})
                QFile::remove(file + suffix);
        }
        runChild({QStringLiteral("--parse"), path});
        imports.push_back(runChild({QStringLiteral("--import"), path, database}));
        // The same list again over the accounts it made. Its statements are recorded on a copy of
        // the file; then the import and the replay of its statements alternate, each on a copy of
        // the file as the import found it.
        QFile::copy(database, before);
        QFile::copy(database, recorded);
        const QString script = dir + QStringLiteral("/replacing-floor.sql");
        runChild({QStringLiteral("--replace"), path, recorded, script});
        QFile scriptFile(script);
        const QByteArray statements = scriptFile.open(QIODevice::ReadOnly) ? scriptFile.readAll() : QByteArray();
        std::vector<double> times;
        std::vector<double> floorTimes;
        std::vector<double> ratios;
        for (int run = 0; run < kReplacingRuns; ++run) {
            QFile::remove(database);
            QFile::copy(before, database);
            const double seconds = runChild({QStringLiteral("--replace"), path, database});
            times.push_back(seconds);
            if (!SqliteShell::available() || statements.isEmpty())
                continue;
            const QString replayed = dir + QStringLiteral("/replayed.db");
            QFile::remove(replayed);
            QFile::copy(before, replayed);
            try {
                const double floor = SqliteShell::timeScript(replayed, statements) / 1000;
                std::printf("%-18s %33.2f s: %.2f x\n", "  its floor", floor, seconds / floor);
                floorTimes.push_back(floor);
                if (seconds > 0)
                    ratios.push_back(seconds / floor);
            } catch (const std::exception& error) {
                std::printf("the replacing floor failed: %s\n", error.what());
            }
            QFile::remove(replayed);
        }
        replacings.push_back({.seconds = stats(times).median,
                              .floor = floorTimes.empty() ? std::nullopt : std::optional(stats(floorTimes).median),
                              .ratio = ratios.empty() ? std::nullopt : std::optional(stats(ratios).median)});
        for (const QString& file : {before, recorded})
            QFile::remove(file);
    }
    const Floors floors = measureFloors(dir, xlsx, csv);
    std::printf("\n");
    printRatio(".xlsx import", {.seconds = imports[0], .floor = floors.xlsx});
    printRatio(".csv import", {.seconds = imports[1], .floor = floors.csv});
    std::printf("(replacing: medians of the times, and of the runs' ratios to the replay right after each)\n");
    printRatio(".xlsx replacing", replacings[0], kAimReplacingTimes);
    printRatio(".csv replacing", replacings[1], kAimReplacingTimes);
    return 0;
}
