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
// export 1 s, an import 3 s, a distribution 10 s, a removal 20 s. A removal and the distribution are
// printed beside their floors: the same rows written the application's way by the sqlite3 shell
// alone, on a copy of the file (see removalFloorMs and DistributionFloor).

#include "core/collections/disposition.h"
#include "core/collections/sort_rule.h"
#include "data/database/app_database.h"
#include "data/database/bulk_write_cache.h"
#include "data/repositories/account_filter.h"
#include "data/repositories/collections_bulk.h"
#include "data/repositories/masterlist_import.h"
#include "support/bench_timing.h"
#include "support/collections_dataset.h"
#include "support/event_waits.h"
#include "support/sql_floor.h"
#include "support/sqlite_shell.h"
#include "support/ui_heartbeat.h"

#include <QByteArrayList>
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

// A removal or a distribution of a 200,000-account portfolio on a busy machine takes minutes.
constexpr std::chrono::minutes kBulkDeadline{10};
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

void execute(sqlite3* db, const QByteArray& sql)
{
    char* error = nullptr;
    if (sqlite3_exec(db, sql.constData(), nullptr, nullptr, &error) != SQLITE_OK) {
        std::fprintf(stderr, "floor statement failed: %s\n", error ? error : "?");
        std::exit(2);
    }
}

// The text of each row's first column.
QByteArrayList firstColumns(sqlite3* db, const QByteArray& sql)
{
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v2(db, sql.constData(), int(sql.size()), &statement, nullptr) != SQLITE_OK) {
        std::fprintf(stderr, "floor query failed: %s\n", sqlite3_errmsg(db));
        std::exit(2);
    }
    QByteArrayList values;
    while (sqlite3_step(statement) == SQLITE_ROW)
        values << QByteArray(reinterpret_cast<const char*>(sqlite3_column_text(statement, 0)));
    sqlite3_finalize(statement);
    return values;
}

// A bare connection to a floor's copy of the portfolio, for the untimed preparation.
class BareConnection {
public:
    explicit BareConnection(const QString& path)
    {
        if (sqlite3_open_v2(path.toUtf8().constData(), &db_, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK)
            throw std::runtime_error("cannot open the floor's copy");
    }
    ~BareConnection() { sqlite3_close(db_); }
    BareConnection(const BareConnection&) = delete;
    BareConnection& operator=(const BareConnection&) = delete;
    sqlite3* handle() const { return db_; }

private:
    sqlite3* db_ = nullptr;
};

// Every trigger of the tables dropped: a floor writes the rows and nothing they would set off.
void dropTriggers(sqlite3* db, const QByteArrayList& tables)
{
    QByteArrayList quoted;
    for (const QByteArray& table : tables)
        quoted << "'" + table + "'";
    for (const QByteArray& trigger : firstColumns(
             db, "SELECT name FROM sqlite_master WHERE type = 'trigger' AND tbl_name IN (" + quoted.join(", ") + ")"))
        execute(db, "DROP TRIGGER \"" + trigger + "\"");
}

// The statements that pause the table's indexes as the application pauses them for a write of the
// columns (IndexPause::keyedOn: the non-unique ones keyed on any of them), and those that make them
// again.
struct PausedIndexes {
    QByteArray drop;
    QByteArray make;
};

PausedIndexes pausedIndexes(sqlite3* db, const QByteArray& table, const QByteArrayList& columns)
{
    QByteArrayList quoted;
    for (const QByteArray& column : columns)
        quoted << "'" + column + "'";
    const QByteArray condition = " FROM sqlite_master AS m WHERE m.type = 'index' AND m.tbl_name = '" + table +
                                 "' AND m.sql IS NOT NULL AND NOT EXISTS (SELECT 1 FROM pragma_index_list('" + table +
                                 "') AS l WHERE l.name = m.name AND l.\"unique\") AND EXISTS (SELECT 1 FROM"
                                 " pragma_index_info(m.name) AS i WHERE i.name IN (" +
                                 quoted.join(", ") + ")) ORDER BY m.rowid";
    PausedIndexes paused;
    for (const QByteArray& name : firstColumns(db, "SELECT m.name" + condition))
        paused.drop += "DROP INDEX \"" + name + "\";\n";
    for (const QByteArray& sql : firstColumns(db, "SELECT m.sql" + condition))
        paused.make += sql + ";\n";
    return paused;
}

// What the application sets for its bulk writes: its page cache (BulkWriteCache or the
// connection's own) and the helper threads that sort the entries of an index made anew.
QByteArray shellSettings(qint64 cacheKiB)
{
    return "PRAGMA cache_size = -" + QByteArray::number(cacheKiB) + ";\nPRAGMA threads = 4;\n";
}

const QByteArrayList kMarkedTables{"field_visits", "payment_arrangements", "collection_payments",
                                   "collection_activities", "collection_accounts"};

// The floor of a removal: the sqlite3 shell removing the portfolio the application's way, in one
// transaction: per table, the indexes keyed on the marked columns dropped (pages freed without
// zeroing them), every live row marked deleted and pending by one UPDATE, the indexes made again;
// then the skip traces deleted. The triggers of the accounts and activities are dropped beforehand
// (untimed); neither the day figures nor the search index are emptied.
double removalFloorMs(const QString& source)
{
    const PortfolioCopy copy(source, "floor");
    QByteArray script = shellSettings(64 * 1024) + "BEGIN;\n";
    {
        const BareConnection bare(copy.path());
        dropTriggers(bare.handle(), {"collection_accounts", "collection_activities"});
        const QByteArray secureDelete = firstColumns(bare.handle(), "PRAGMA secure_delete").value(0, "1");
        const QByteArray time = QByteArray::number(QDateTime::currentSecsSinceEpoch());
        for (const QByteArray& table : kMarkedTables) {
            const PausedIndexes indexes =
                pausedIndexes(bare.handle(), table, {"deleted_at", "updated_at", "sync_status", "token"});
            const QByteArray extra = table == "collection_accounts" ? ", token = NULL" : "";
            script += "PRAGMA secure_delete = FAST;\n" + indexes.drop + "PRAGMA secure_delete = " + secureDelete +
                      ";\nUPDATE " + table + " SET deleted_at = " + time + ", updated_at = " + time +
                      ", sync_status = 'pending'" + extra + " WHERE deleted_at IS NULL;\n" + indexes.make;
        }
    }
    script += "DELETE FROM skiptrace_logs;\nCOMMIT;\n";
    return SqliteShell::timeScript(copy.path(), script);
}

// The progress reports a caller received on its own thread: of a removal (Clear All's, or the
// replacing import's before its accounts go in) and of the accounts saved by an import.
struct Reports {
    int removal = 0;
    int saved = 0;
};

// A removal on a copy of the portfolio, timed from the call to its result, with the longest the
// UI thread went without serving its events and the progress reports it received.
struct Removal {
    double ms = 0;
    qint64 uiBlockedMs = 0;
    Reports reports;
};

Removal timeRemoval(const QString& source, const char* name,
                    const std::function<QFuture<qint64>(AppDatabase&, Reports&)>& start)
{
    const PortfolioCopy copy(source, name);
    AppDatabase database(copy.path());
    runJob(database, [](SqlConnection& c) { c.execute(QStringLiteral("SELECT COUNT(*) FROM collection_accounts")); });
    Removal removal;
    UiHeartbeat heartbeat;
    heartbeat.start();
    const auto begun = SteadyClock::now();
    const QFuture<qint64> done = start(database, removal.reports);
    waitForJob(done, name, kBulkDeadline);
    removal.ms = millisecondsSince(begun);
    removal.uiBlockedMs = heartbeat.longestMs();
    done.result();  // rethrows a failure
    return removal;
}

void printRemoval(const char* what, const Removal& removal, double floorMs)
{
    printRow(what, {removal.ms, removal.ms}, 20000);
    std::printf("    floor %.0f ms (x%.1f); window blocked at most %lld ms; progress reports: %d of the removal, "
                "%d of saved accounts\n",
                floorMs, removal.ms / floorMs, static_cast<long long>(removal.uiBlockedMs), removal.reports.removal,
                removal.reports.saved);
}

// The floor of a distribution: the sqlite3 shell writing the same rows the application's way, in
// one transaction: the live accounts dealt in balance order round the targets, the account indexes
// keyed on what the dealing writes dropped, each account's assignee, update time and pending state
// set by one UPDATE, one "assign" activity per account (new uuids, in ascending order) added by one
// INSERT in the order of the hands, the indexes made again. The triggers of the accounts and
// activities are dropped beforehand (untimed), so the day figures are not kept.
class DistributionFloor {
public:
    DistributionFloor(const QString& source, const std::vector<DistributionTarget>& targets)
        : copy_(source, "distribution")
    {
        const BareConnection bare(copy_.path());
        dropTriggers(bare.handle(), {"collection_accounts", "collection_activities"});
        const PausedIndexes indexes = pausedIndexes(bare.handle(), "collection_accounts",
                                                    {"assigned_to", "assigned_name", "updated_at", "sync_status"});
        const SqlCondition live = AccountFilter::accountsFilter(AccountsQuery{}, QDateTime::currentDateTime());
        if (!live.params().empty())
            throw std::runtime_error("the distribution floor expects a filter without parameters");
        const auto quoted = [](const QString& text) { return "'" + text.toUtf8().replace("'", "''") + "'"; };
        QByteArrayList hands;
        for (size_t i = 0; i < targets.size(); ++i)
            hands << "(" + QByteArray::number(qulonglong(i)) + ", " + quoted(targets[i].uuid) + ", " +
                         quoted(targets[i].name) + ")";
        const QByteArray count = QByteArray::number(qulonglong(targets.size()));
        const QByteArray now = QByteArray::number(QDateTime::currentSecsSinceEpoch());
        script_ = shellSettings(BulkWriteCache::kDefaultKiB) + "BEGIN;\n" +
                  "CREATE TEMP TABLE hands (hand INTEGER PRIMARY KEY, uuid TEXT, name TEXT);\n"
                  "INSERT INTO hands VALUES " +
                  hands.join(", ") +
                  ";\n"
                  "CREATE TEMP TABLE dealt AS SELECT id, uuid, rank, (rank - 1) % " +
                  count + " AS hand FROM (SELECT id, uuid, row_number() OVER (ORDER BY " +
                  AccountFilter::orderBy(SortRule::kBalanceDesc).toUtf8() +
                  ") AS rank FROM collection_accounts WHERE " + live.sql().toUtf8() +
                  ");\n"
                  "CREATE TEMP TABLE fresh AS SELECT lower(hex(randomblob(4)) || '-' || hex(randomblob(2)) || '-4' ||"
                  " substr(hex(randomblob(2)), 2) || '-' || hex(randomblob(2)) || '-' || hex(randomblob(6))) AS uuid"
                  " FROM dealt ORDER BY 1;\n" +
                  indexes.drop +
                  "UPDATE collection_accounts SET assigned_to = h.uuid, assigned_name = h.name, updated_at = " + now +
                  ", sync_status = 'pending' FROM dealt AS d JOIN hands AS h ON h.hand = d.hand"
                  " WHERE collection_accounts.id = d.id;\n"
                  "INSERT INTO collection_activities (uuid, account_uuid, agent_uuid, agent_name, type, remarks)"
                  " SELECT f.uuid, d.uuid, " +
                  quoted(*kActor.uuid) + ", " + quoted(*kActor.name) +
                  ", 'assign', 'Distributed to ' || h.name || '.'"
                  " FROM (SELECT uuid, hand, row_number() OVER (ORDER BY hand, rank) AS place FROM dealt) AS d"
                  " JOIN hands AS h ON h.hand = d.hand JOIN fresh AS f ON f.rowid = d.place ORDER BY d.place;\n" +
                  indexes.make + "COMMIT;\n";
    }

    double measureMs() const { return SqliteShell::timeScript(copy_.path(), script_); }

private:
    PortfolioCopy copy_;
    QByteArray script_;
};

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
    std::printf("  %-52s %9s %9s\n", "operation", "median ms", "max ms");

    // The first export hands out every token; it happens once per account, so it is timed once.
    auto start = SteadyClock::now();
    const CallingList first = jobResult(bulk.exportCallingList(kActor));
    const double firstMs = millisecondsSince(start);
    printRow("calling list, first export (new tokens)", {firstMs, firstMs}, 1000);
    printRow("calling list, repeated export", measure([&] { waitForJob(bulk.exportCallingList(kActor)); }), 1000);

    const QString results = dialerResults(first.csv);
    DialerImportResult imported;
    printRow("dialer-result import",
             measure([&] { imported = jobResult(bulk.importDialerResults(results, kActor)); }, 3), 3000);

    // The removals, each on its own copy of the file as the steps above left it (the distribution
    // after them works on the file itself).
    const QString source = db.filePath();
    runJob(db, [](SqlConnection& c) { c.execute(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)")); });
    const double floorMs = removalFloorMs(source);
    const Removal cleared = timeRemoval(source, "clear", [](AppDatabase& database, Reports& reports) {
        // Reported on the worker; the screen takes each report on the UI thread.
        return CollectionsBulk(database).clearAllAccounts(kActor, [&reports](qint64, qint64) {
            QMetaObject::invokeMethod(QCoreApplication::instance(), [&reports] { ++reports.removal; });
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
    const Removal replaced = timeRemoval(source, "replace", [&listPath](AppDatabase& database, Reports& reports) {
        // Both kinds of report, as the import's dialog asks for them.
        return MasterlistImport(database)
            .importMasterlistFile(
                listPath, kActor, std::nullopt, std::nullopt, [&reports](qint64, qint64) { ++reports.saved; }, true,
                [&reports](qint64, qint64) { ++reports.removal; })
            .then([](const ImportResult& result) { return result.imported; });
    });
    QFile::remove(listPath);
    printRemoval("replacing import of 300 accounts", replaced, floorMs);

    std::vector<DistributionTarget> targets;
    for (int i = 0; i < kTargets && i < int(data.agentUuids.size()); ++i)
        targets.push_back({QStringLiteral("Agent %1").arg(i), data.agentUuids[size_t(i)]});
    // The floor's copy holds the file as the first distribution finds it.
    runJob(db, [](SqlConnection& c) { c.execute(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)")); });
    const DistributionFloor distributionFloor(source, targets);
    qint64 dealt = 0;
    const Stats distribution = measure(
        [&] {
            dealt = 0;
            for (const DistributionShare& share : jobResult(bulk.distributeByFilter(AccountsQuery{}, kActor, targets),
                                                            "the distribution", kBulkDeadline))
                dealt += share.count;
        },
        3);
    const double distributionFloorMs = distributionFloor.measureMs();
    printRowWithFloor("distribution of every live account", distribution, {distributionFloorMs, distributionFloorMs},
                      10000);

    std::printf(
        "\ncalling list: %lld lines; import: %lld applied, %lld skipped per run; distribution: %lld accounts to "
        "%zu agents per run\n",
        static_cast<long long>(first.count), static_cast<long long>(imported.applied),
        static_cast<long long>(imported.skipped), static_cast<long long>(dealt), targets.size());
    std::printf("peak memory (max RSS): %ld MiB\n", peakMemoryMiB());
    return 0;
}
