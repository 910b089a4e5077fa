// Times the bulk operations of the accounts workspace on a generated collections database: the
// dialer's calling list (5,000 lines, first with new tokens, then again), a 5,000-row dialer-result
// import, dealing every account to 20 agents, and removing the whole portfolio by "Clear All" and
// by a replacing import of a 300-account masterlist. Prints the figures and the peak memory.
//
//   bench_collections_bulk [accounts] [activities] [database file]
//
// Defaults: 50000 accounts and 500000 activities in a temporary file (a file that already holds
// accounts is measured as it is; the removals run on copies of it beside it, so it keeps its
// portfolio). Aims (each runs as one job on the database worker while the workspace waits): an
// export 1 s, an import 3 s, a distribution 10 s, a removal 20 s. A removal is printed beside its
// floor: the same marking statements, one per table, on a copy whose triggers were dropped first.

#include "core/collections/disposition.h"
#include "data/database/app_database.h"
#include "data/repositories/collections_bulk.h"
#include "data/repositories/masterlist_import.h"
#include "support/bench_timing.h"
#include "support/collections_dataset.h"
#include "support/event_waits.h"
#include "support/ui_heartbeat.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>

#include <sqlite3.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <stdexcept>

using namespace virav;
using namespace virav::bench;

namespace {

constexpr int kTargets = 20;
const Actor kActor{QStringLiteral("bench-admin"), QStringLiteral("Bench Admin")};

// One result row per calling-list line: a disposition for every row, a promise on every fifth.
QString dialerResults(const QString& callingList)
{
    QStringList lines{QStringLiteral("token,disposition,ptp_amount,ptp_date,notes")};
    const QStringList listLines = callingList.split(QLatin1Char('\n'));
    const QStringList& dispositions = Disposition::codes();
    for (qsizetype i = 1; i < listLines.size(); ++i) {
        const QString token = listLines[i].section(QLatin1Char(','), 0, 0);
        const bool promise = i % 5 == 0;
        lines << QStringList{token, dispositions[i % dispositions.size()],
                             promise ? QStringLiteral("\"1,500.00\"") : QString(),
                             promise ? QStringLiteral("2026-04-01") : QString(), QStringLiteral("dialer row %1").arg(i)}
                     .join(QLatin1Char(','));
    }
    return lines.join(QLatin1Char('\n'));
}

constexpr std::chrono::minutes kRemovalDeadline{10};
constexpr int kReplacingRows = 300;

// A copy of the portfolio file beside it (the folder that holds a 2,000,000-activity file has room
// for another), removed at the end.
class PortfolioCopy {
public:
    PortfolioCopy(const QString& source, const char* name)
        : path_(QFileInfo(source).dir().filePath(
              QStringLiteral("%1.%2.copy").arg(QFileInfo(source).fileName(), QLatin1String(name))))
    {
        QFile::remove(path_);
        if (!QFile::copy(source, path_))
            throw std::runtime_error("cannot copy the portfolio file");
    }
    ~PortfolioCopy()
    {
        for (const char* suffix : {"", "-wal", "-shm"})
            QFile::remove(path_ + QLatin1String(suffix));
    }
    PortfolioCopy(const PortfolioCopy&) = delete;
    PortfolioCopy& operator=(const PortfolioCopy&) = delete;
    const QString& path() const { return path_; }

private:
    QString path_;
};

void execute(sqlite3* db, const char* sql)
{
    char* error = nullptr;
    if (sqlite3_exec(db, sql, nullptr, nullptr, &error) != SQLITE_OK) {
        std::fprintf(stderr, "floor statement failed: %s\n", error ? error : "?");
        std::exit(2);
    }
}

// The floor of a removal: the statements that mark every live row deleted and pending, one per
// table in one transaction, with every trigger of the two tables dropped beforehand (untimed).
// Neither the day figures nor the search index are emptied.
double removalFloorMs(const QString& source)
{
    const PortfolioCopy copy(source, "floor");
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(copy.path().toUtf8().constData(), &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK)
        throw std::runtime_error("cannot open the floor's copy");
    const std::unique_ptr<sqlite3, int (*)(sqlite3*)> closer(db, sqlite3_close);
    // The application's page cache; the file's own journal mode and the default synchronisation.
    execute(db, "PRAGMA cache_size = -65536");
    sqlite3_stmt* statement = nullptr;
    sqlite3_prepare_v2(db,
                       "SELECT name FROM sqlite_master WHERE type = 'trigger' AND tbl_name IN"
                       " ('collection_accounts', 'collection_activities')",
                       -1, &statement, nullptr);
    QStringList triggers;
    while (sqlite3_step(statement) == SQLITE_ROW)
        triggers << QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(statement, 0)));
    sqlite3_finalize(statement);
    for (const QString& trigger : triggers)
        execute(db, QStringLiteral("DROP TRIGGER \"%1\"").arg(trigger).toUtf8().constData());

    const QByteArray time = QByteArray::number(QDateTime::currentSecsSinceEpoch());
    const auto start = SteadyClock::now();
    execute(db, "BEGIN");
    for (const char* table : {"field_visits", "payment_arrangements", "collection_payments", "collection_activities",
                              "collection_accounts"}) {
        const QByteArray extra = qstrcmp(table, "collection_accounts") == 0 ? ", token = NULL" : "";
        execute(db, "UPDATE " + QByteArray(table) + " SET deleted_at = " + time + ", updated_at = " + time +
                        ", sync_status = 'pending'" + extra + " WHERE deleted_at IS NULL");
    }
    execute(db, "DELETE FROM skiptrace_logs");
    execute(db, "COMMIT");
    return millisecondsSince(start);
}

// A removal on a copy of the portfolio, timed from the call to its result, with the longest the
// UI thread went without serving its events and the number of progress reports it received.
struct Removal {
    double ms = 0;
    qint64 uiBlockedMs = 0;
    int reports = 0;
};

Removal timeRemoval(const QString& source, const char* name,
                    const std::function<QFuture<qint64>(AppDatabase&, std::function<void()>)>& start)
{
    const PortfolioCopy copy(source, name);
    AppDatabase database(copy.path());
    runJob(database, [](SqlConnection& c) { c.execute(QStringLiteral("SELECT COUNT(*) FROM collection_accounts")); });
    Removal removal;
    UiHeartbeat heartbeat;
    heartbeat.start();
    const auto begun = SteadyClock::now();
    const QFuture<qint64> done = start(database, [&removal] { ++removal.reports; });
    waitForJob(done, name, kRemovalDeadline);
    removal.ms = millisecondsSince(begun);
    removal.uiBlockedMs = heartbeat.longestMs();
    done.result();  // rethrows a failure
    return removal;
}

void printRemoval(const char* what, const Removal& removal, double floorMs)
{
    printRow(what, {removal.ms, removal.ms}, 20000);
    std::printf("    floor %.0f ms (x%.1f); UI thread blocked at most %lld ms; %d progress reports\n", floorMs,
                removal.ms / floorMs, static_cast<long long>(removal.uiBlockedMs), removal.reports);
}

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    PortfolioDatabase portfolio(argc, argv, 50000, 500000);
    AppDatabase& db = portfolio.db();
    const Dataset data = portfolio.open(QDateTime::currentSecsSinceEpoch());
    // The operations check that the actor is a stored user who may run them: clearing and the
    // import need the super administrator.
    runJob(db, [](SqlConnection& c) {
        c.execute(QStringLiteral("INSERT OR IGNORE INTO users (uuid, name, username, password_hash, role)"
                                 " VALUES (?, ?, 'bench-admin', 'x', 'super_admin')"),
                  {*kActor.uuid, *kActor.name});
    });
    std::printf("\n");

    const CollectionsBulk bulk(db);
    const AccountScope everyClient = AccountScope::unrestricted();
    std::printf("  %-52s %9s %9s\n", "operation", "median ms", "max ms");

    // The first export hands out every token; it happens once per account, so it is timed once.
    auto start = SteadyClock::now();
    const CallingList first = jobResult(bulk.exportCallingList(everyClient, kActor));
    const double firstMs = millisecondsSince(start);
    printRow("calling list, first export (new tokens)", {firstMs, firstMs}, 1000);
    printRow("calling list, repeated export", measure([&] { waitForJob(bulk.exportCallingList(everyClient, kActor)); }),
             1000);

    const QString results = dialerResults(first.csv);
    DialerImportResult imported;
    printRow("dialer-result import",
             measure([&] { imported = jobResult(bulk.importDialerResults(results, kActor)); }, 3), 3000);

    // The removals, each on its own copy of the file as the steps above left it (the distribution
    // after them works on the file itself).
    const QString source = db.filePath();
    runJob(db, [](SqlConnection& c) { c.execute(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)")); });
    const double floorMs = removalFloorMs(source);
    const Removal cleared =
        timeRemoval(source, "clear", [](AppDatabase& database, const std::function<void()>& reported) {
            return CollectionsBulk(database).clearAllAccounts(kActor, [reported](qint64, qint64) {
                QMetaObject::invokeMethod(QCoreApplication::instance(), reported);
            });
        });
    printRemoval("Clear All", cleared, floorMs);

    const QString listPath = QFileInfo(source).dir().filePath(QStringLiteral("replacing-masterlist.csv"));
    {
        QFile list(listPath);
        if (!list.open(QIODevice::WriteOnly))
            throw std::runtime_error("cannot write the replacing masterlist");
        list.write("Customer Name,Account No,OS,Aging,Mobile Phone\n");
        for (int i = 1; i <= kReplacingRows; ++i)
            list.write(QStringLiteral("New Debtor %1,NEW-%1,%2.50,%3,0917%4\n")
                           .arg(i)
                           .arg(i * 7919 % 90000)
                           .arg(i * 53 % 200)
                           .arg(1000000 + i)
                           .toUtf8());
    }
    const Removal replaced =
        timeRemoval(source, "replace", [&listPath](AppDatabase& database, const std::function<void()>& reported) {
            return MasterlistImport(database)
                .importMasterlistFile(
                    listPath, kActor, std::nullopt, std::nullopt, [reported](qint64, qint64) { reported(); }, true)
                .then([](const ImportResult& result) { return result.imported; });
        });
    QFile::remove(listPath);
    printRemoval("replacing import of 300 accounts", replaced, floorMs);

    std::vector<DistributionTarget> targets;
    for (int i = 0; i < kTargets && i < int(data.agentUuids.size()); ++i)
        targets.push_back({QStringLiteral("Agent %1").arg(i), data.agentUuids[size_t(i)]});
    qint64 dealt = 0;
    printRow("distribution of every live account",
             measure(
                 [&] {
                     dealt = 0;
                     for (const DistributionShare& share :
                          jobResult(bulk.distributeByFilter(AccountsQuery{}, everyClient, kActor, targets)))
                         dealt += share.count;
                 },
                 3),
             10000);

    std::printf(
        "\ncalling list: %lld lines; import: %lld applied, %lld skipped per run; distribution: %lld accounts to "
        "%zu agents per run\n",
        static_cast<long long>(first.count), static_cast<long long>(imported.applied),
        static_cast<long long>(imported.skipped), static_cast<long long>(dealt), targets.size());
    std::printf("peak memory (max RSS): %ld MiB\n", peakMemoryMiB());
    return 0;
}
