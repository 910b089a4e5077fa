// Times single pieces of account work on a large collections database: logging a call and
// recording a payment, each one job with its activity, account update and audit entry in one
// transaction, with the performance indexes in place. Prints the figures and peak memory.
//
//   bench_collections_actions [accounts] [activities] [database file]
//
// Defaults: 200000 accounts, 2000000 activities, a temporary file. A database file that already
// holds accounts is measured as it is, without generating anything (the actions add rows to it).

#include "data/database/app_database.h"
#include "data/database/performance_indexes.h"
#include "data/repositories/collections_actions.h"
#include "data/repositories/collections_payments.h"
#include "support/bench_timing.h"
#include "support/collections_dataset.h"
#include "support/event_waits.h"
#include "tables/collection_accounts_table.h"

#include <QCoreApplication>

#include <cstdio>
#include <random>
#include <vector>

using namespace virav;
using namespace virav::bench;

namespace {

constexpr double kAimMs = 20;
constexpr int kSamples = 200;

// The accounts the acting agent works, picked at random: an agent's writes on anyone else's
// accounts are refused.
std::vector<CollectionAccount> sampleAccounts(AppDatabase& db, const QString& agentUuid)
{
    return runJob(db, [&agentUuid](SqlConnection& c) {
        const std::vector<CollectionAccount> own = c.selectRows<CollectionAccount>(
            QStringLiteral("SELECT * FROM collection_accounts WHERE assigned_to = ? AND deleted_at IS NULL"),
            {agentUuid});
        std::mt19937 random(11);
        std::vector<CollectionAccount> accounts;
        for (int i = 0; i < kSamples && !own.empty(); ++i)
            accounts.push_back(own[random() % own.size()]);
        return accounts;
    });
}

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    PortfolioDatabase portfolio(argc, argv);
    AppDatabase& db = portfolio.db();
    const Dataset data = portfolio.open(QDateTime::currentSecsSinceEpoch());
    runJob(db, [](SqlConnection& c) { createPerformanceIndexes(c); });

    const CollectionsActions actions(db);
    const CollectionsPayments payments(db);
    const Actor actor{data.agentUuids.front(), QStringLiteral("Agent 0")};
    const std::vector<CollectionAccount> sample = sampleAccounts(db, *actor.uuid);

    ActivityInput call;
    call.type = QStringLiteral("call");
    call.direction = QStringLiteral("out");
    call.disposition = QStringLiteral("ptp");
    call.notes = QStringLiteral("Promised to pay on Friday.");
    call.promisedCents = 250000;
    call.promisedDate = QDateTime::currentDateTime().addDays(3);

    std::printf("\n%d accounts each (aim: %.0f ms)\n", kSamples, kAimMs);
    std::printf("  %-52s %9s %9s\n", "action", "median ms", "max ms");
    printRow("log one call (+ account update, audit)",
             measureEach(sample, [&](const CollectionAccount& a) { waitForJob(actions.logActivity(a, actor, call)); }),
             kAimMs);
    printRow("record one payment (+ balance, activity, audit)",
             measureEach(sample,
                         [&](const CollectionAccount& a) {
                             waitForJob(payments.recordPayment(a, actor, 50000, QDateTime::currentDateTime(),
                                                               QStringLiteral("cash"), std::nullopt));
                         }),
             kAimMs);

    std::printf("\npeak memory (max RSS): %ld MiB\n", peakMemoryMiB());
    return 0;
}
