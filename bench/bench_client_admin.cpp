// Times the clients administration below its screens: the clients list with its account counts
// for 500 clients over 100,000 accounts (aim 100 ms), and applying a column remap to the 100,000
// accounts of one client (aim 10 s), with its progress reports. Prints the figures.
//
//   bench_client_admin [accounts]
//
// Default: 100000 accounts, in a temporary database.

#include "data/database/app_database.h"
#include "data/database/bulk_write_cache.h"
#include "data/repositories/clients_repository.h"
#include "data/repositories/column_remap.h"
#include "support/bench_timing.h"
#include "support/event_waits.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>

using namespace virav;
using namespace virav::bench;

namespace {

constexpr int kClients = 500;
constexpr double kListAimMs = 100;
constexpr double kRemapAimMs = 10000;

// 500 clients, and the accounts, all of the first client, each with a masterlist row as an import
// stores it.
void generate(SqlConnection& c, int accounts)
{
    Transaction transaction(c);
    c.execute(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < ?)"
                             " INSERT INTO clients (uuid, name, code, target_leads, notes)"
                             " SELECT 'client-' || i, 'Client ' || i, 'C' || i, i * 100, 'notes ' || i FROM n"),
              {qint64(kClients)});
    c.execute(QStringLiteral(
                  "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < ?)"
                  " INSERT INTO collection_accounts (uuid, customer_name, client_id, raw_data, sync_status)"
                  " SELECT 'acc-' || i, 'Old ' || i, 1, json_object('Debtor', 'Customer ' || i, 'Acct', 'A' || i,"
                  " 'OS', printf('%d.%02d', i % 90000, i % 100), 'DPD', i % 200, 'Mobile', '0917' || (1000000 + i),"
                  " 'Address', i || ' Rizal St', 'Remarks', 'imported'), 'synced' FROM n"),
              {qint64(accounts)});
    transaction.commit();
}

double processCpuMs()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    const auto ms = [](const timeval& t) { return double(t.tv_sec) * 1000.0 + double(t.tv_usec) / 1000.0; };
    return ms(usage.ru_utime) + ms(usage.ru_stime);
}

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const int accounts = argc > 1 ? std::atoi(argv[1]) : 100000;
    QTemporaryDir dir;
    AppDatabase db(dir.filePath(QStringLiteral("virav.db")));
    const auto generating = SteadyClock::now();
    runJob(db, [accounts](SqlConnection& c) {
        generate(c, accounts);
        // The remap checks for a stored super administrator.
        c.execute(QStringLiteral("INSERT INTO users (uuid, name, username, password_hash, role)"
                                 " VALUES ('bench', 'Bench', 'bench', 'x', 'super_admin')"));
    });
    std::printf("generated %d clients and %d accounts in %.1f s\n", kClients, accounts, secondsSince(generating));

    const ClientsRepository clients(db);
    std::printf("\n  %-52s %9s %9s\n", "", "median ms", "max ms");
    printRow("clients list with account counts (500 clients)", measure([&] {
                 auto list = clients.list();
                 auto counts = clients.accountCounts();
                 waitForJob(list);
                 waitForJob(counts);
             }),
             kListAimMs);

    const ColumnRemap remap(db);
    waitForJob(remap.saveColumnMap(1,
                                   {{QStringLiteral("customerName"), QStringLiteral("Debtor")},
                                    {QStringLiteral("accountNo"), QStringLiteral("Acct")},
                                    {QStringLiteral("outstandingCents"), QStringLiteral("OS")},
                                    {QStringLiteral("agingDays"), QStringLiteral("DPD")},
                                    {QStringLiteral("mobile"), QStringLiteral("Mobile")},
                                    {QStringLiteral("address1"), QStringLiteral("Address")}},
                                   Actor{QStringLiteral("bench"), QStringLiteral("Bench")}),
               "the column map");
    const qint64 toReset = jobResult(remap.accountsToReset(1));
    qint64 reports = 0;
    qint64 lastDone = 0;
    const double cpuBefore = processCpuMs();
    const auto start = SteadyClock::now();
    QFuture<qint64> applying = remap.applyMappingToExisting(1, Actor{QStringLiteral("bench"), QStringLiteral("Bench")},
                                                            [&](qint64 done, qint64) {
                                                                ++reports;
                                                                lastDone = done;
                                                            });
    // The progress reports arrive through the event loop, as they would on the UI thread.
    waitUntil([&] { return applying.isFinished(); }, "the column remap", std::chrono::minutes(10));
    QCoreApplication::processEvents();
    const double ms = millisecondsSince(start);
    const double cpuMs = processCpuMs() - cpuBefore;
    std::printf("  column remap of %lld accounts (%lld counted ahead): %.0f ms, %lld progress reports, last at %lld"
                " (aim %.0f ms) %s\n",
                static_cast<long long>(applying.result()), static_cast<long long>(toReset), ms,
                static_cast<long long>(reports), static_cast<long long>(lastDone), kRemapAimMs,
                ms <= kRemapAimMs ? "ok" : "ABOVE AIM");
    // On a shared machine the wall time includes waiting for a core; the CPU time does not.
    std::printf("  CPU time of the remap (all threads): %.0f ms\n", cpuMs);

    // The floor: the same columns of the same accounts rewritten by one SQL statement that reads
    // the raw data inside SQLite, with no per-account round trip, under the same cache; rolled
    // back. What the remap costs above it is decoding, deriving and checking each account.
    const double floorMs = runJob(db, [](SqlConnection& c) {
        const BulkWriteCache cache(c);
        c.execute(QStringLiteral("PRAGMA temp_store = MEMORY"));
        const auto floorStart = SteadyClock::now();
        {
            Transaction transaction(c);
            c.execute(QStringLiteral(
                          "UPDATE collection_accounts SET customer_name = json_extract(raw_data, '$.Debtor'),"
                          " account_no = json_extract(raw_data, '$.Acct'),"
                          " outstanding_cents = CAST(ROUND(json_extract(raw_data, '$.OS') * 100) AS INTEGER),"
                          " aging_days = json_extract(raw_data, '$.DPD'), mobile = json_extract(raw_data, '$.Mobile'),"
                          " address = json_extract(raw_data, '$.Address'), updated_at = ?, sync_status = 'pending'"
                          " WHERE client_id = 1 AND deleted_at IS NULL"),
                      {QDateTime::currentSecsSinceEpoch()});
        }
        const double elapsed = millisecondsSince(floorStart);
        c.execute(QStringLiteral("PRAGMA temp_store = DEFAULT"));
        return elapsed;
    });
    std::printf("  floor: one UPDATE statement of the same columns, rolled back: %.0f ms (remap %.1fx it)\n", floorMs,
                floorMs > 0 ? ms / floorMs : 0.0);
    std::printf("\npeak memory (max RSS): %ld MiB\n", peakMemoryMiB());
    return 0;
}
