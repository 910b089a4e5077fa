// Times the bulk operations of the accounts workspace on a generated collections database: the
// dialer's calling list (5,000 lines, first with new tokens, then again), a 5,000-row dialer-result
// import, and dealing every account to 20 agents. Prints the figures and the peak memory.
//
//   bench_collections_bulk [accounts] [activities] [database file]
//
// Defaults: 50000 accounts and 500000 activities in a temporary file (a file that already holds
// accounts is measured as it is). Aims (each runs as one job on the database worker while the
// workspace waits): an export 1 s, an import 3 s, a distribution 10 s.

#include "core/collections/disposition.h"
#include "data/database/app_database.h"
#include "data/repositories/collections_bulk.h"
#include "support/bench_timing.h"
#include "support/collections_dataset.h"
#include "support/event_waits.h"

#include <QCoreApplication>
#include <QStringList>

#include <cstdio>
#include <cstdlib>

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

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    PortfolioDatabase portfolio(argc, argv, 50000, 500000);
    AppDatabase& db = portfolio.db();
    const Dataset data = portfolio.open(QDateTime::currentSecsSinceEpoch());
    // The operations check that the actor is a stored user who may assign accounts.
    runJob(db, [](SqlConnection& c) {
        c.execute(QStringLiteral("INSERT OR IGNORE INTO users (uuid, name, username, password_hash, role)"
                                 " VALUES (?, ?, 'bench-admin', 'x', 'admin')"),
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
