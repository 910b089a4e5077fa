// Times the reports over a large collections database: the summary, the per-agent report, the call
// log, the field-visit list and the commission report, for one month and for the whole half year
// of generated history, with the performance indexes in place. Prints the figures and peak memory.
//
// The generator writes activities in random order of time, the worst case for reading one month:
// its rows lie all over the table. The application writes an activity when it happens, so a
// month's rows mostly lie together; with VIRAV_BENCH_REWRITE=1 a second round measures that,
// after rewriting the activities in order of occurrence (several minutes).
//
// Also: the reports and commission screens' figures for the last whole calendar month and the last
// six whole months (aim 300 ms), and the call-log export of that month to a file, streamed (aim
// 3 s and 300 MiB peak).
//
//   bench_collections_reports [accounts] [activities] [database file]
//
// Defaults: 200000 accounts, 2000000 activities (over the last 180 days), a temporary file. A
// database file that already holds accounts is measured as it is, without generating anything.

#include "data/database/app_database.h"
#include "data/database/performance_indexes.h"
#include "data/repositories/collections_reports.h"
#include "data/repositories/report_exports.h"
#include "support/bench_timing.h"
#include "support/collections_dataset.h"
#include "support/event_waits.h"
#include "support/process_memory.h"
#include "tables/collection_activities_table.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <vector>

using namespace virav;
using namespace virav::bench;

namespace {

constexpr double kAimMs = 500;
constexpr double kScreenAimMs = 300;
constexpr double kExportAimMs = 3000;
constexpr long kExportAimMiB = 300;

// Writes the activities again in order of occurrence, with new ids, as the application would
// have written them.
void rewriteInOrderOfOccurrence(SqlConnection& c)
{
    QStringList columns;
    for (const ColumnDef& column : CollectionActivitiesTable::definition().columns) {
        if (column.sqlName != QLatin1String("id"))
            columns << column.sqlName;
    }
    const QString list = columns.join(QStringLiteral(", "));
    Transaction transaction(c);
    c.execute(QStringLiteral("CREATE TEMP TABLE activities_by_time AS SELECT * FROM collection_activities"));
    c.execute(QStringLiteral("DELETE FROM collection_activities"));
    c.execute(QStringLiteral("INSERT INTO collection_activities (%1) SELECT %1 FROM activities_by_time"
                             " ORDER BY occurred_at, id")
                  .arg(list));
    c.execute(QStringLiteral("DROP TABLE activities_by_time"));
    transaction.commit();
}

void measureRange(const CollectionsReports& reports, const Actor& viewer, const char* title, const QDateTime& from,
                  const QDateTime& to)
{
    std::printf("  %s\n", title);
    printRow("report summary", measure([&] { waitForJob(reports.reportSummary(from, to, viewer)); }), kAimMs);
    printRow("per-agent report", measure([&] { waitForJob(reports.agentReport(from, to, viewer)); }), kAimMs);
    printRow("call log (2000 latest)", measure([&] { waitForJob(reports.callLogs(from, to, viewer)); }), kAimMs);
    printRow("commission report", measure([&] { waitForJob(reports.commissionReport(100000, from, to, 5.0, viewer)); }),
             kAimMs);
}

double processCpuMs()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    const auto ms = [](const timeval& t) { return double(t.tv_sec) * 1000.0 + double(t.tv_usec) / 1000.0; };
    return ms(usage.ru_utime) + ms(usage.ru_stime);
}

// What a screen waits for before it shows its figures: the reports screen loads the summary and
// the agents table together, the commission screen its report.
void measureScreens(const CollectionsReports& reports, const Actor& viewer, const char* title, const QDateTime& from,
                    const QDateTime& to)
{
    std::printf("  %s (%s to %s)\n", title, qPrintable(from.toString(Qt::ISODate)),
                qPrintable(to.toString(Qt::ISODate)));
    printRow("reports screen (summary and per-agent)", measure([&] {
                 auto summary = reports.reportSummary(from, to, viewer);
                 auto agents = reports.agentReport(from, to, viewer);
                 waitForJob(summary);
                 waitForJob(agents);
             }),
             kScreenAimMs);
    printRow("commission screen", measure([&] { waitForJob(reports.commissionReport(0, from, to, 5.0, viewer)); }),
             kScreenAimMs);
}

// Three exports of the month to a file; the figures are those of the middle one by wall time. On
// a shared machine the wall time includes waiting for a core; the CPU time does not.
void measureExport(AppDatabase& db, const Actor& viewer, const QDateTime& from, const QDateTime& to)
{
    constexpr int kRuns = 3;
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("call-logs.csv"));
    const ReportExports exports(db);
    resetPeakResident();
    const long before = residentKiB();
    struct Run {
        double ms;
        double cpuMs;
        qint64 written;
    };
    std::vector<Run> runs;
    for (int i = 0; i < kRuns; ++i) {
        const double cpuBefore = processCpuMs();
        const auto start = SteadyClock::now();
        const qint64 written = jobResult(exports.exportCallLogs(path, from, to, viewer));
        runs.push_back({millisecondsSince(start), processCpuMs() - cpuBefore, written});
    }
    const long peakMiB = peakResidentKiB() / 1024;
    std::sort(runs.begin(), runs.end(), [](const Run& a, const Run& b) { return a.ms < b.ms; });
    const Run& median = runs[kRuns / 2];
    std::printf(
        "  call-log export of the month (median of %d): %lld records, %.1f MiB file, %.0f ms (aim %.0f ms) %s\n", kRuns,
        static_cast<long long>(median.written), double(QFileInfo(path).size()) / (1024.0 * 1024.0), median.ms,
        kExportAimMs, median.ms <= kExportAimMs ? "ok" : "ABOVE AIM");
    std::printf("  CPU time of that export (all threads): %.0f ms; wall times %.0f / %.0f / %.0f ms\n", median.cpuMs,
                runs[0].ms, runs[1].ms, runs[2].ms);
    std::printf("  peak resident memory during the exports: %ld MiB (%ld MiB before; aim %ld MiB) %s\n", peakMiB,
                before / 1024, kExportAimMiB, peakMiB <= kExportAimMiB ? "ok" : "ABOVE AIM");
}

void measureAll(const CollectionsReports& reports, const Actor& viewer, const QDateTime& now)
{
    measureRange(reports, viewer, "the last 30 days (a month of activities)", now.addDays(-30), now);
    measureRange(reports, viewer, "the last 180 days (every activity)", now.addDays(-180), now);
    std::printf("  field visits\n");
    printRow("every status (500 rows)", measure([&] { waitForJob(reports.allVisits(viewer)); }), kAimMs);
    printRow("one status", measure([&] { waitForJob(reports.allVisits(viewer, QStringLiteral("completed"))); }),
             kAimMs);
}

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    PortfolioDatabase portfolio(argc, argv);
    AppDatabase& db = portfolio.db();
    const QDateTime now = QDateTime::currentDateTime();
    portfolio.open(now.toSecsSinceEpoch());
    runJob(db, [](SqlConnection& c) { createPerformanceIndexes(c); });

    // The reports count every account for whoever reaches them; the super administrator reads them.
    const Actor boss{QStringLiteral("bench-boss"), QStringLiteral("Boss")};
    runJob(db, [&boss](SqlConnection& c) {
        c.execute(QStringLiteral("INSERT INTO users (uuid, name, username, password_hash, role)"
                                 " VALUES (?, ?, 'bench-boss', 'x', 'super_admin')"),
                  {*boss.uuid, *boss.name});
    });
    const CollectionsReports reports(db);
    const QDate thisMonth(now.date().year(), now.date().month(), 1);
    const QDateTime monthFrom(thisMonth.addMonths(-1), QTime(0, 0, 0));
    const QDateTime monthTo(thisMonth.addDays(-1), QTime(23, 59, 59));
    const QDateTime halfYearFrom(thisMonth.addMonths(-6), QTime(0, 0, 0));
    std::printf("\n  %-52s %9s %9s   (aim: %.0f ms)\n", "screens, local calendar months", "median ms", "max ms",
                kScreenAimMs);
    measureScreens(reports, boss, "last whole month", monthFrom, monthTo);
    measureScreens(reports, boss, "last six whole months", halfYearFrom, monthTo);
    measureExport(db, boss, monthFrom, monthTo);

    std::printf("\n  %-52s %9s %9s   (aim: %.0f ms)\n", "activities as stored", "median ms", "max ms", kAimMs);
    measureAll(reports, boss, now);
    if (qEnvironmentVariableIntValue("VIRAV_BENCH_REWRITE") != 1) {
        std::printf("\npeak memory (max RSS): %ld MiB\n", peakMemoryMiB());
        return 0;
    }

    const auto rewriting = SteadyClock::now();
    runJob(db, rewriteInOrderOfOccurrence);
    std::printf("\nrewrote the activities in order of occurrence in %.1f s\n", millisecondsSince(rewriting) / 1000.0);
    std::printf("  %-52s %9s %9s\n", "activities in order of occurrence", "median ms", "max ms");
    measureAll(reports, boss, now);

    std::printf("\npeak memory (max RSS): %ld MiB\n", peakMemoryMiB());
    return 0;
}
