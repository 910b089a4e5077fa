// Times synchronisation against the stand-in hub on loopback: a PC pushing its pending accounts and
// activities, a second, empty PC pulling and writing them, and a synchronisation with nothing to
// move. Prints the figures and each step's peak memory, and beside push and pull the floor they are
// measured against in the same run: the same bytes over loopback (every pull page fetched raw from
// the hub, and posted back to it) plus, for the push, a plain SQLite insert of the same rows (uuid
// and row text into a fresh table, SQLite splitting the pages itself) and, for the pull, the rows it
// wrote copied by the sqlite3 shell into the application's own tables (its schema, indexes and
// triggers) on an empty file, one statement a table in one transaction.
//
//   bench_sync [accounts] [activities] [database file] [--sealed] [--pulls N]
//
// Defaults: 200000 accounts, 1000000 activities, a temporary file. --sealed sets a passphrase on
// both PCs, so every row is sealed on the way out and opened on the way in. --pulls N (3) pulls
// into N empty PCs, each pull followed by the shell's copy of its rows, and sets the medians side
// by side, and the floor's parts by their medians as well: on a shared machine one pull can take
// half as long again as the next.

#include "core/security/secure_store.h"
#include "core/sync/sync_crypto.h"
#include "data/database/app_database.h"
#include "data/database/bulk_write_cache.h"
#include "data/database/performance_indexes.h"
#include "data/repositories/sync_repository.h"
#include "data/repositories/sync_tables.h"
#include "support/bench_timing.h"
#include "support/collections_dataset.h"
#include "support/event_waits.h"
#include "support/memory_secure_store.h"
#include "support/process_memory.h"
#include "support/sqlite_shell.h"
#include "sync_hub/hub_process.h"

#include <QCoreApplication>
#include <QFile>
#include <QHash>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTemporaryDir>

#include <nlohmann/json.hpp>
#include <sqlite3.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

using namespace virav;
using namespace virav::bench;

namespace {

constexpr double kAimBulkSeconds = 60;
constexpr double kAimFloorTimes = 3;        // plain push and pull, against the floor
constexpr double kAimSealedFloorTimes = 4;  // sealed
constexpr double kAimPullTimes = 1.5;       // the pull, against its rows written by the shell
constexpr double kAimNothingMs = 10;
constexpr long kAimPeakMiB = 600;

template <class T>
T wait(QFuture<T> future)
{
    return jobResult(future, "a sync step", std::chrono::minutes(10));
}

struct Pc {
    Pc(AppDatabase& database, const QString& hubUrl, const QString& passphrase) : repository(database, secrets)
    {
        // The settings and the synchronisation need a stored administrator; one already synced
        // keeps the pushed rows the data set's own.
        wait(database.run([](SqlConnection& c) {
            c.execute(QStringLiteral("INSERT OR IGNORE INTO users (uuid, name, username, password_hash, role, "
                                     "sync_status) VALUES ('bench-sync', 'Bench', 'bench-sync', 'x', 'admin', "
                                     "'synced')"));
        }));
        wait(repository.setServerUrl(hubUrl, operatorActor));
        wait(repository.secrets().setPassphrase(passphrase, operatorActor));
    }

    const Actor operatorActor{QStringLiteral("bench-sync"), QStringLiteral("Bench")};
    MemorySecureStore secrets;
    SyncRepository repository;
};

SyncResult timedSync(Pc& pc, const char* what, double aimSeconds, double* elapsed = nullptr)
{
    resetPeakResident();
    const auto start = SteadyClock::now();
    const SyncResult result = wait(pc.repository.syncNow(pc.operatorActor));
    const double seconds = secondsSince(start);
    if (elapsed)
        *elapsed = seconds;
    const long peakMiB = peakResidentKiB() / 1024;
    if (!result.ok) {
        std::printf("  %-30s FAILED: %s\n", what, qPrintable(result.message));
        return result;
    }
    std::printf("  %-30s pushed %8d  pulled %8d  skipped %d  %7.1f s  peak %5ld MiB   %s\n", what, result.pushed,
                result.pulled, result.skipped, seconds, peakMiB,
                seconds <= aimSeconds && peakMiB <= kAimPeakMiB ? "ok" : "ABOVE AIM");
    return result;
}

// The floor of moving these rows: the bytes over loopback and a plain insert of the rows.
struct Floor {
    qint64 bytes = 0;
    qint64 rows = 0;
    double fetchSeconds = 0;
    double postSeconds = 0;
    double insertSeconds = 0;
};

QByteArray sendRaw(QNetworkAccessManager& network, const QString& url, const QByteArray* body)
{
    QNetworkRequest request{QUrl(url)};
    request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/json"));
    QNetworkReply* reply = body ? network.post(request, *body) : network.get(request);
    waitUntil([reply] { return reply->isFinished(); }, "the hub's answer", std::chrono::minutes(10));
    const QByteArray answer = reply->readAll();
    reply->deleteLater();
    return answer;
}

Floor measureFloor(const QString& hubUrl, const QString& scratchPath)
{
    Floor floor;
    QNetworkAccessManager network;
    std::vector<QByteArray> pages;
    auto start = SteadyClock::now();
    for (qint64 since = 0;;) {
        QByteArray page =
            sendRaw(network, hubUrl + QStringLiteral("/sync/pull?since=%1&device_id=floor").arg(since), nullptr);
        const auto head =
            nlohmann::json::parse(page.left(200).left(page.indexOf(",\"changes\"")) + "}", nullptr, false);
        floor.bytes += page.size();
        pages.push_back(std::move(page));
        if (!head.is_object() || !head.value("has_more", false))
            break;
        since = head.value("server_seq", since);
    }
    floor.fetchSeconds = secondsSince(start);

    start = SteadyClock::now();
    for (const QByteArray& page : pages)
        sendRaw(network, hubUrl + QStringLiteral("/health"), &page);
    floor.postSeconds = secondsSince(start);

    // The rows are split out of each page before the clock runs: the floor is SQLite's insert alone.
    sqlite3* db = nullptr;
    sqlite3_open(scratchPath.toUtf8().constData(), &db);
    sqlite3_exec(db, "PRAGMA journal_mode = WAL; CREATE TABLE rows (uuid TEXT NOT NULL, row TEXT NOT NULL)", nullptr,
                 nullptr, nullptr);
    sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
    sqlite3_stmt* insert = nullptr;
    sqlite3_prepare_v2(db, "INSERT INTO rows (uuid, row) VALUES (?, ?)", -1, &insert, nullptr);
    for (QByteArray& page : pages) {
        std::vector<std::pair<std::string, std::string>> rows;
        const auto parsed = nlohmann::json::parse(page.constData(), page.constData() + page.size(), nullptr, false);
        page = QByteArray();
        if (parsed.is_object() && parsed.contains("changes")) {
            for (const auto& [table, list] : parsed["changes"].items()) {
                for (const auto& row : list)
                    rows.emplace_back(row.value("uuid", std::string()), row.dump());
            }
        }
        start = SteadyClock::now();
        for (const auto& [uuid, text] : rows) {
            sqlite3_bind_text(insert, 1, uuid.data(), int(uuid.size()), SQLITE_STATIC);
            sqlite3_bind_text(insert, 2, text.data(), int(text.size()), SQLITE_STATIC);
            sqlite3_step(insert);
            sqlite3_reset(insert);
        }
        floor.insertSeconds += secondsSince(start);
        floor.rows += qint64(rows.size());
    }
    sqlite3_finalize(insert);
    start = SteadyClock::now();
    sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    floor.insertSeconds += secondsSince(start);
    sqlite3_close(db);
    return floor;
}

// The floor of writing the pulled rows: an empty file of the application's schema, with the
// performance indexes the pulling PC has, into which the sqlite3 shell copies every row the pull
// wrote, table by table in one transaction, with the page cache the pull writes with. Every index
// and trigger of the schema stays in place.
double pulledRowsFloorSeconds(AppDatabase& pulled, const QString& floorPath, qint64* rows)
{
    {
        AppDatabase empty(floorPath);
        runJob(empty, [](SqlConnection& c) { createPerformanceIndexes(c); });
    }
    const QByteArray quotedPath = pulled.filePath().toUtf8().replace("'", "''");
    QByteArray script = "PRAGMA cache_size = -" + QByteArray::number(BulkWriteCache::kDefaultKiB) + ";\nATTACH '" +
                        quotedPath + "' AS pulled;\nBEGIN;\n";
    *rows = 0;
    runJob(pulled, [&script, rows](SqlConnection& c) {
        for (const SyncTable* table : SyncTables::all()) {
            const QString name = quoteIdentifier(table->name());
            const qint64 count =
                c.selectFirst(QStringLiteral("SELECT COUNT(*) AS n FROM ") + name)->integer(u"n").value_or(0);
            if (count == 0)
                continue;
            *rows += count;
            script +=
                "INSERT INTO main." + name.toUtf8() + " SELECT * FROM pulled." + name.toUtf8() + " ORDER BY id;\n";
        }
    });
    script += "COMMIT;\n";
    return SqliteShell::timeScript(floorPath, script) / 1000;
}

void printAgainstFloor(const char* what, double seconds, double floorSeconds, double aimTimes)
{
    const double times = seconds / floorSeconds;
    std::printf("  %-30s %7.1f s  floor %6.1f s  %5.2f x the floor (aim %.1f x)   %s\n", what, seconds, floorSeconds,
                times, aimTimes, times <= aimTimes ? "ok" : "ABOVE AIM");
}

void nothingToMove(Pc& pc, const char* what)
{
    const Stats figures = measure([&pc] { wait(pc.repository.syncNow(pc.operatorActor)); }, 10);
    printRow(what, figures, kAimNothingMs);
}

// Exactly the accounts and activities are pending, as on a PC that has taken in a portfolio.
void markOnlyAccountsAndActivitiesPending(AppDatabase& database)
{
    runJob(database, [](SqlConnection& c) {
        Transaction transaction(c);
        for (const char* table :
             {"users", "roles", "collection_payments", "field_visits", "payment_arrangements", "message_templates"})
            c.execute(QStringLiteral("UPDATE %1 SET sync_status = 'synced' WHERE sync_status = 'pending'")
                          .arg(QLatin1String(table)));
        for (const char* table : {"collection_accounts", "collection_activities"})
            c.execute(QStringLiteral("UPDATE %1 SET sync_status = 'pending'").arg(QLatin1String(table)));
        c.execute(QStringLiteral("DELETE FROM sync_state"));
        // What an earlier run on this file learnt of its hub (the log's identity, the number of this
        // PC's last row there, the cursor's mark, rows kept aside, the sealing key) belongs to
        // another hub: every run starts from a PC that never synchronised.
        c.execute(QStringLiteral("DELETE FROM app_settings WHERE key LIKE 'sync\\_hub\\_%' ESCAPE '\\' "
                                 "OR key LIKE 'sync\\_held%' ESCAPE '\\' OR key = 'sync_key_fingerprint'"));
        transaction.commit();
    });
}

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    bool sealed = false;
    int pulls = 3;
    std::vector<char*> arguments;
    for (int i = 0; i < argc; ++i) {
        if (std::strcmp(argv[i], "--sealed") == 0)
            sealed = true;
        else if (std::strcmp(argv[i], "--pulls") == 0 && i + 1 < argc)
            pulls = std::max(1, std::atoi(argv[++i]));
        else
            arguments.push_back(argv[i]);
    }
    const QString passphrase = sealed ? QStringLiteral("benchmark passphrase") : QString();

    PortfolioDatabase portfolio(int(arguments.size()), arguments.data(), 200000, 1000000);
    AppDatabase& first = portfolio.db();
    portfolio.open(QDateTime::currentSecsSinceEpoch());
    runJob(first, [](SqlConnection& c) { createPerformanceIndexes(c); });
    markOnlyAccountsAndActivitiesPending(first);
    if (sealed) {
        // This PC has synchronised under the passphrase before: a new passphrase would send every
        // row of every pushed table again, and only the portfolio is to be measured.
        const std::string fingerprint = SyncCrypto::fromPassphrase(passphrase).fingerprint();
        runJob(first, [fingerprint](SqlConnection& c) {
            // A file that synchronised before, plain or sealed, holds a fingerprint already.
            c.execute(QStringLiteral("INSERT INTO app_settings (key, value) VALUES ('sync_key_fingerprint', ?) "
                                     "ON CONFLICT (key) DO UPDATE SET value = excluded.value"),
                      {QString::fromStdString(fingerprint)});
        });
    }

    QTemporaryDir dir;
    // Bodies as large as a pull page, for the floor's posts.
    const hub::HubProcess hub({QStringLiteral(VIRAV_SYNC_HUB),
                               dir.filePath(QStringLiteral("hub.db")),
                               {},
                               50000,
                               false,
                               {QStringLiteral("--max-body-mib"), QStringLiteral("512")}});
    Pc pushing(first, hub.url(), passphrase);

    std::printf("\nsynchronisation through the stand-in hub on loopback%s (aims: %.0f s and %ld MiB each; "
                "%.0f ms with nothing to move)\n",
                sealed ? ", sealed" : "", kAimBulkSeconds, kAimPeakMiB, kAimNothingMs);
    double pushSeconds = 0;
    timedSync(pushing, "push from the first PC", kAimBulkSeconds, &pushSeconds);

    // Each pull into a PC of its own, then the shell's copy of what it wrote: the two alternate.
    std::vector<double> pullTimes;
    std::vector<double> copyTimes;
    qint64 pulledRows = 0;
    std::unique_ptr<AppDatabase> second;
    std::unique_ptr<Pc> pulling;
    for (int i = 0; i < pulls; ++i) {
        pulling.reset();
        second = std::make_unique<AppDatabase>(dir.filePath(QStringLiteral("second-%1.db").arg(i)));
        runJob(*second, [](SqlConnection& c) { createPerformanceIndexes(c); });
        pulling = std::make_unique<Pc>(*second, hub.url(), passphrase);
        double seconds = 0;
        timedSync(*pulling, "pull into an empty PC", kAimBulkSeconds, &seconds);
        pullTimes.push_back(seconds);
        copyTimes.push_back(
            pulledRowsFloorSeconds(*second, dir.filePath(QStringLiteral("pulled-floor-%1.db").arg(i)), &pulledRows));
    }
    const double pullSeconds = stats(pullTimes).median;
    const double pulledFloorSeconds = stats(copyTimes).median;

    // The floor's parts, each the median of as many runs as there were pulls.
    Floor floor;
    std::vector<double> fetches;
    std::vector<double> posts;
    std::vector<double> inserts;
    for (int i = 0; i < pulls; ++i) {
        const QString path = dir.filePath(QStringLiteral("floor-%1.db").arg(i));
        floor = measureFloor(hub.url(), path);
        QFile::remove(path);
        fetches.push_back(floor.fetchSeconds);
        posts.push_back(floor.postSeconds);
        inserts.push_back(floor.insertSeconds);
    }
    floor.fetchSeconds = stats(fetches).median;
    floor.postSeconds = stats(posts).median;
    floor.insertSeconds = stats(inserts).median;
    std::printf("\n  the floor: %lld rows, %.1f MiB; fetched in %.1f s, posted in %.1f s, inserted plainly in %.1f s;"
                "\n  the %lld rows pulled copied into the application's tables by the sqlite3 shell in %.1f s "
                "(medians of %d)\n",
                floor.rows, double(floor.bytes) / (1 << 20), floor.fetchSeconds, floor.postSeconds, floor.insertSeconds,
                pulledRows, pulledFloorSeconds, pulls);
    const double aimTimes = sealed ? kAimSealedFloorTimes : kAimFloorTimes;
    printAgainstFloor("push from the first PC", pushSeconds, floor.postSeconds + floor.insertSeconds, aimTimes);
    printAgainstFloor(pulls > 1 ? "pull (median) into empty PCs" : "pull into the empty PC", pullSeconds,
                      floor.fetchSeconds + pulledFloorSeconds, kAimPullTimes);

    std::printf("\n  %-52s %9s %9s\n", "nothing to move (10 runs)", "median ms", "max ms");
    nothingToMove(pushing, "the first PC");
    nothingToMove(*pulling, "the second PC");
    std::printf("\npeak memory of the whole run: %ld MiB\n", peakMemoryMiB());
    return 0;
}
